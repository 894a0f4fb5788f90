/*
 * Sends HTTP requests through one libcurl multi handle and hands their results to handlers from a
 * run loop timer. A request is queued by send, moved along by pump, turned into a completion by
 * finish, and taken off the queue before its handler is called. Refused requests take the same
 * path without a transfer, so they too fail on a later turn. The queue owns the requests, while
 * libcurl holds bare pointers to them, so a transfer has to leave the multi handle before its
 * request is freed.
 */
#include "platform/net/http_client.h"

#include <arpa/inet.h>
#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cctype>

#include "platform/foundation/key_value_store.h"
#include "platform/net/curl_setup.h"
#include "platform/net/http_form.h"

namespace {

// How often a client with pending requests lets libcurl move its transfers.
constexpr double kPumpInterval = 0.005;

// Requests of every client whose handlers are still to run.
std::atomic<size_t> requests_in_process{0};

// Adds a slash only where the base lacks one: "host/v1" and "host/v1/" both give "host/v1/login"
// for "login".
std::string join_address(const std::string& base, const std::string& path) {
  if (base.empty() || base.back() == '/') return base + path;
  return base + "/" + path;
}

std::string lower_case(std::string text) {
  // tolower is undefined for negative values, which a plain char above 127 may be, hence the cast
  // to unsigned char.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The host as the URL parser reads it (brackets kept around IPv6): what libcurl would connect to.
bool loopback_host(const std::string& host) {
  if (host == "localhost" || host == "[::1]") return true;
  in_addr address;
  return inet_pton(AF_INET, host.c_str(), &address) == 1 && (ntohl(address.s_addr) >> 24) == 127;
}

}  // namespace

bool http_address_allowed(const std::string& url) {
  CURLU* parsed = curl_url();
  char* scheme = nullptr;
  char* host = nullptr;
  bool allowed = false;
  // A failure at any step leaves `allowed` false, so an address that cannot be parsed is refused.
  if (parsed && curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
      curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
      curl_url_get(parsed, CURLUPART_HOST, &host, 0) == CURLUE_OK) {
    const std::string kind = lower_case(scheme);
    allowed = kind == "https" || (kind == "http" && loopback_host(lower_case(host)));
  }
  // The two texts are libcurl's allocations and still null if parsing stopped early, which these
  // calls accept.
  curl_free(scheme);
  curl_free(host);
  curl_url_cleanup(parsed);
  return allowed;
}

HttpClientConfig http_client_config_from_settings(const KeyValueStore& settings,
                                                  const std::string& address_key) {
  HttpClientConfig config;
  config.base_address = settings.stringForKey(address_key);
  config.ca_bundle = settings.stringForKey("kTorvandaCABundle");
  // A zero or negative limit is ignored and the default of the config stays.
  if (settings.hasKey("fTorvandaHttpTimeout") && settings.doubleForKey("fTorvandaHttpTimeout") > 0.0) {
    config.timeout = settings.doubleForKey("fTorvandaHttpTimeout");
  }
  if (!settings.stringForKey("kTorvandaHttpUserAgent").empty()) {
    config.user_agent = settings.stringForKey("kTorvandaHttpUserAgent");
  }
  if (settings.integerForKey("iTorvandaHttpReplyLimit") > 0) {
    config.max_reply_bytes = static_cast<size_t>(settings.integerForKey("iTorvandaHttpReplyLimit"));
  }
  return config;
}

const char* http_method_name(HttpMethod method) { return method == HttpMethod::Get ? "GET" : "POST"; }

struct HttpClient::Request {
  // The count follows the object's lifetime, so finishing, cancelling and destroying the client
  // all lower it without code of their own. Copying is ruled out below because a copy would lower
  // it without having raised it.
  Request() { ++requests_in_process; }
  ~Request() { --requests_in_process; }
  Request(const Request&) = delete;
  Request& operator=(const Request&) = delete;

  uint64_t id = 0;
  CURL* easy = nullptr;
  std::string url;
  std::string body;
  std::string reply;
  size_t max_reply_bytes = 0;
  bool over_limit = false;
  // Set when the request cannot start; it then fails on the next pump.
  std::string refusal;
  HttpSuccess success;
  HttpFailure failure;
};

// A finished request's handler call, made after the client's own bookkeeping is done.
struct HttpClient::Completion {
  uint64_t id = 0;
  HttpSuccess success;
  HttpFailure failure;
  HttpResponse response;
  HttpError error;
  bool ok = false;
};

size_t HttpClient::collectReply(char* data, size_t size, size_t count, void* user) {
  auto* request = static_cast<Request*>(user);
  size_t bytes = size * count;
  // A reply of exactly the limit passes: with a limit of 100 and 90 bytes held, 10 more are kept
  // and 11 stop the transfer.
  if (request->reply.size() + bytes > request->max_reply_bytes) {
    request->over_limit = true;
    // Returning fewer bytes than were offered makes libcurl abort with a write error; `over_limit`
    // lets finish give the real reason.
    return 0;
  }
  request->reply.append(data, bytes);
  return bytes;
}

HttpClient::HttpClient(HttpClientConfig config, RunLoop& loop) : config_(std::move(config)), loop_(loop) {}

HttpClient::~HttpClient() {
  pump_timer_.cancel();
  // The transfers are taken off and freed first, since the multi handle has to be cleaned up after
  // them.
  for (auto& request : requests_) remove(*request);
  requests_.clear();
  if (multi_) curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

HttpRequestHandle HttpClient::GET(const std::string& path, const Json& params, HttpSuccess success,
                                  HttpFailure failure) {
  return send(HttpMethod::Get, path, params, std::move(success), std::move(failure));
}

HttpRequestHandle HttpClient::POST(const std::string& path, const Json& params, HttpSuccess success,
                                   HttpFailure failure) {
  return send(HttpMethod::Post, path, params, std::move(success), std::move(failure));
}

HttpRequestHandle HttpClient::send(HttpMethod method, const std::string& path, const Json& params,
                                   HttpSuccess success, HttpFailure failure) {
  auto request = std::make_unique<Request>();
  // Ids start at 1, because 0 is the handle that names no request.
  request->id = ++last_id_;
  request->success = std::move(success);
  request->failure = std::move(failure);
  request->max_reply_bytes = config_.max_reply_bytes;
  std::string form = http_form_encode(params);

  const std::string url = join_address(config_.base_address, path);
  if (config_.base_address.empty()) {
    request->refusal = "no server address is set";
  } else if (!http_address_allowed(url)) {
    request->refusal = "the server address is neither https nor this machine";
  } else {
    request->url = url;
    // The address has to be complete before it is given to libcurl below, which takes its own copy
    // of the text.
    if (method == HttpMethod::Get && !form.empty()) request->url += "?" + form;
    if (method == HttpMethod::Post) request->body = std::move(form);

    // The library starts with the first request that goes out: a game with no server address
    // refuses every request and never loads it.
    if (!multi_) {
      net_curl_init();
      multi_ = curl_multi_init();
    }
    CURL* easy = curl_easy_init();
    request->easy = easy;
    net_curl_apply_config(easy, request->url, config_);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, config_.user_agent.c_str());
    // This refuses a reply whose announced length is too large before its body is read;
    // collectReply covers replies that announce none.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(config_.max_reply_bytes));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, collectReply);
    // The request is on the heap, so this pointer stays good when `requests_` grows or shifts its
    // elements.
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, request.get());
    curl_easy_setopt(easy, CURLOPT_PRIVATE, request.get());
    if (method == HttpMethod::Post) {
      curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(request->body.size()));
      // libcurl does not copy the body, so it must stay unchanged in the request until the
      // transfer is removed. Setting it also makes the transfer a POST; with no parameters the
      // size is 0 and an empty body is sent.
      curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request->body.c_str());
    }
    curl_multi_add_handle(static_cast<CURLM*>(multi_), easy);
  }
  const HttpRequestHandle handle(request->id);
  // Refused requests are queued and pumped as well, so the caller has its handle before the
  // failure handler runs.
  requests_.push_back(std::move(request));
  startPumping();
  return handle;
}

void HttpClient::cancel(HttpRequestHandle handle) {
  if (!handle.valid()) return;
  auto matches = [&](const std::unique_ptr<Request>& request) { return request->id == handle.id_; };
  for (auto& request : requests_) {
    // The transfer must be detached here, as erasing the request below does not free its libcurl
    // handle.
    if (matches(request)) remove(*request);
  }
  requests_.erase(std::remove_if(requests_.begin(), requests_.end(), matches), requests_.end());
  if (requests_.empty()) pump_timer_.cancel();
  // Finished in the same turn but not yet handled: these are dropped too.
  if (dispatching_) {
    for (auto& completion : *dispatching_) {
      if (completion.id == handle.id_) {
        // The entry is emptied instead of erased because pump is walking this vector by index.
        completion.success = nullptr;
        completion.failure = nullptr;
      }
    }
  }
}

size_t HttpClient::pendingCount() const { return requests_.size(); }

size_t HttpClient::pendingInProcess() { return requests_in_process; }

void HttpClient::startPumping() {
  // One timer serves the whole queue; it is started again by the first request after the queue ran
  // empty.
  if (pump_timer_.active()) return;
  pump_timer_ = loop_.every(kPumpInterval, alive_, [this] { pump(); });
}

void HttpClient::remove(Request& request) {
  // Refused requests have no transfer, and clearing the pointer below makes a second call do
  // nothing.
  if (!request.easy) return;
  curl_multi_remove_handle(static_cast<CURLM*>(multi_), request.easy);
  curl_easy_cleanup(request.easy);
  request.easy = nullptr;
}

void HttpClient::finish(Request& request, int curl_result, std::vector<Completion>& done) {
  Completion completion;
  completion.id = request.id;
  // The handlers move into the completion, so the request can be freed before they are called.
  completion.success = std::move(request.success);
  completion.failure = std::move(request.failure);
  auto result = static_cast<CURLcode>(curl_result);
  if (!request.refusal.empty()) {
    completion.error.reason = request.refusal;
  } else if (result == CURLE_OK) {
    long status = 0;
    // The status has to be read while the transfer still exists; remove frees it at the end.
    curl_easy_getinfo(request.easy, CURLINFO_RESPONSE_CODE, &status);
    // Redirects are not followed, so a 302 ends up as the failure "HTTP status 302", while a 204
    // is a success with an empty body.
    if (status >= 200 && status <= 299) {
      completion.ok = true;
      completion.response.status = status;
      completion.response.body = std::move(request.reply);
    } else {
      completion.error.status = status;
      completion.error.reason = "HTTP status " + std::to_string(status);
    }
  } else if (request.over_limit || result == CURLE_FILESIZE_EXCEEDED) {
    // Reached both when collectReply stopped the transfer and when the announced length was
    // already too large.
    completion.error.reason = "reply larger than " + std::to_string(request.max_reply_bytes) + " bytes";
  } else {
    // The library's fixed text for the code: its detailed message may name the address.
    completion.error.reason = curl_easy_strerror(result);
  }
  remove(request);
  done.push_back(std::move(completion));
}

void HttpClient::pump() {
  auto* multi = static_cast<CURLM*>(multi_);
  int running = 0;
  // Does what can be done without waiting and returns, so the loop is not held up by a slow
  // server.
  if (multi) curl_multi_perform(multi, &running);

  std::vector<Completion> done;
  std::vector<Request*> finished;
  for (auto& request : requests_) {
    if (!request->refusal.empty()) {
      // The code passed here does not matter, since finish looks at the refusal first.
      finish(*request, CURLE_OK, done);
      finished.push_back(request.get());
    }
  }
  int left = 0;
  while (CURLMsg* message = multi ? curl_multi_info_read(multi, &left) : nullptr) {
    if (message->msg != CURLMSG_DONE) continue;
    Request* request = nullptr;
    // Gives back the request pointer that send stored with the transfer.
    curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &request);
    if (!request) continue;
    // The result is passed by value because finish removes the transfer, after which libcurl's
    // message is no longer valid.
    finish(*request, message->data.result, done);
    finished.push_back(request);
  }
  // Erased before the handlers run, so a handler that asks for the pending count does not find its
  // own request in it.
  requests_.erase(std::remove_if(requests_.begin(), requests_.end(),
                                 [&](const std::unique_ptr<Request>& request) {
                                   return std::find(finished.begin(), finished.end(), request.get()) !=
                                          finished.end();
                                 }),
                  requests_.end());
  // This has to come before the handlers: a request sent by one of them starts a new timer, which
  // a later cancel would stop.
  if (requests_.empty()) pump_timer_.cancel();

  // Handlers may send, cancel or even destroy this client.
  std::weak_ptr<int> alive = alive_;
  dispatching_ = &done;
  for (size_t i = 0; i < done.size(); ++i) {
    // `done` is local and outlives the client, but the remaining handlers are dropped once the
    // client is gone.
    if (alive.expired()) return;
    // Moved out so that a handler cancelling its own request clears the emptied entry and not the
    // function that is running.
    Completion completion = std::move(done[i]);
    if (completion.ok) {
      if (completion.success) completion.success(completion.response);
    } else if (completion.failure) {
      completion.failure(completion.error);
    }
  }
  // After a handler has destroyed the client, writing this member would touch freed memory.
  if (!alive.expired()) dispatching_ = nullptr;
}
