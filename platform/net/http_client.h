#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/json_fwd.h"
#include "platform/foundation/run_loop.h"
#include "platform/net/http_request_handle.h"

class KeyValueStore;

// How one HTTP client reaches its server. TLS certificates are always verified; `ca_bundle` only
// chooses which authorities are trusted.
struct HttpClientConfig {
  // Base address the request paths are relative to; empty: every request fails as a transport failure.
  std::string base_address;
  // PEM file of trusted authorities; empty: the system's store.
  std::string ca_bundle;
  // Whole-request time limit in seconds.
  double timeout = 20.0;
  std::string user_agent = "Dustrek";
  // Replies longer than this fail instead of being read.
  size_t max_reply_bytes = 8u << 20;
};

// The client settings: the address under `address_key`, and the shared keys "kTorvandaCABundle",
// "fTorvandaHttpTimeout", "kTorvandaHttpUserAgent" and "iTorvandaHttpReplyLimit" where set.
HttpClientConfig http_client_config_from_settings(const KeyValueStore& settings,
                                                  const std::string& address_key);

// Whether requests may go to `url`: https to any host, plain http only to this machine (127.0.0.0/8,
// "localhost", [::1]) where the tests' servers listen, since it would carry the auth key in clear.
bool http_address_allowed(const std::string& url);

enum class HttpMethod { Get, Post };
const char* http_method_name(HttpMethod method);

struct HttpResponse {
  long status = 0;
  std::string body;
};

// A transport failure: no connection, a time-out, an oversized reply, or a status outside 200 to 299
// (then `status` holds it). `reason` never holds the address or the parameters.
struct HttpError {
  long status = 0;
  std::string reason;
};

using HttpSuccess = std::function<void(const HttpResponse&)>;
using HttpFailure = std::function<void(const HttpError&)>;

// An HTTP client on libcurl's multi interface. Transfers advance on `loop`'s turns (a timer runs while
// any request is pending), so every handler runs on the loop's thread, never inside the call that
// sent the request. A client that is destroyed drops its requests without calling their handlers.
class HttpClient {
 public:
  HttpClient(HttpClientConfig config, RunLoop& loop);
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // GET with the parameters in the query, POST with them as a form body.
  HttpRequestHandle send(HttpMethod method, const std::string& path, const Json& params, HttpSuccess success,
                         HttpFailure failure);
  HttpRequestHandle GET(const std::string& path, const Json& params, HttpSuccess success,
                        HttpFailure failure);
  HttpRequestHandle POST(const std::string& path, const Json& params, HttpSuccess success,
                         HttpFailure failure);

  // Drops that one request, queued, running or finished but not yet handled: its handlers never run.
  // A handle whose request has ended, or of no request, changes nothing.
  void cancel(HttpRequestHandle handle);
  // Requests whose handlers are still to run.
  size_t pendingCount() const;
  // The same for every client of the process.
  static size_t pendingInProcess();

  const HttpClientConfig& config() const { return config_; }
  // Applies to requests sent from now on.
  void setConfig(HttpClientConfig config) { config_ = std::move(config); }

 private:
  struct Request;
  struct Completion;

  // Keeps the reply, or stops the transfer once it would pass the request's size limit.
  static size_t collectReply(char* data, size_t size, size_t count, void* request);
  void startPumping();
  void pump();
  void finish(Request& request, int curl_result, std::vector<Completion>& done);
  void remove(Request& request);

  HttpClientConfig config_;
  RunLoop& loop_;
  void* multi_ = nullptr;
  std::vector<std::unique_ptr<Request>> requests_;
  uint64_t last_id_ = 0;
  RunLoopHandle pump_timer_;
  // The completions being handed out in this turn, so that a handler's cancel reaches them.
  std::vector<Completion>* dispatching_ = nullptr;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
