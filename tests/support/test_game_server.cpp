#include "tests/support/test_game_server.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>

#include "tests/support/test_tls.h"

namespace {

constexpr int kCodeBadCredentials = 103;
constexpr int kCodeNotRegistered = 104;

std::string answer_key(const std::string& method, const std::string& path) { return method + " " + path; }

double number_or_zero(const std::string& text) {
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  return end && *end == '\0' ? value : 0.0;
}

// A published track as the server lists it: the listing of the publish request, the author from
// the package's metadata and the roads of its track document as JSON text.
Json published_entry(const ReceivedRequest& request, int trackId) {
  const Json package = Json::parse(request.value("data"), nullptr, false);
  const Json* metadata = package.is_object() && package.contains("metadata") ? &package["metadata"] : nullptr;
  const Json* document =
      package.is_object() && package.contains("track_data") ? &package["track_data"] : nullptr;
  return {{"id", trackId},
          {"title", request.value("title")},
          {"author", metadata ? metadata->value("author_alias", "") : ""},
          {"city", request.value("city")},
          {"country", request.value("country")},
          {"length", number_or_zero(request.value("length"))},
          {"theme", static_cast<int>(number_or_zero(request.value("theme")))},
          {"road_data", document && document->contains("road") ? (*document)["road"].dump() : "[]"},
          {"rating", 0}};
}

}  // namespace

std::string ReceivedRequest::value(const std::string& key) const {
  auto found = params.find(key);
  return found == params.end() ? std::string() : found->second;
}

std::vector<std::string> ReceivedRequest::values(const std::string& key) const {
  std::vector<std::string> out;
  auto [begin, end] = params.equal_range(key);
  for (auto it = begin; it != end; ++it) out.push_back(it->second);
  return out;
}

std::vector<std::string> ReceivedRequest::keys() const {
  std::set<std::string> unique;
  for (const auto& [key, value] : params) unique.insert(key);
  return {unique.begin(), unique.end()};
}

struct TestGameServer::State {
  std::unique_ptr<httplib::Server> server;
  std::thread thread;
  bool https = false;

  mutable std::mutex mutex;
  std::condition_variable stopping_condition;
  bool stopping = false;
  std::vector<ReceivedRequest> received;
  std::vector<TestServerPlayer> players;
  std::map<std::string, Json> reply_fields;
  std::map<std::string, ScriptedAnswer> answers;
  Json friends;
  std::map<std::string, std::string> pictures;
  Json pending_rewards;
  std::map<std::string, std::vector<Json>> times;
  int next_server_id = 5000;
  int next_track_id = 700;
  // The tracks each player ("player_id") published, as "tracks/published" lists them.
  std::map<std::string, Json> published;

  void handle(const httplib::Request& request, httplib::Response& response);
  bool credentialsKnown(const ReceivedRequest& request) const;
  Json reply(const ReceivedRequest& request);
  // Sleeps `seconds` unless the server stops first.
  void pause(double seconds);
};

bool TestGameServer::State::credentialsKnown(const ReceivedRequest& request) const {
  const std::string auth = request.has("auth_key") ? request.value("auth_key") : request.value("server_auth");
  if (request.has("auth_key") || request.has("server_auth")) {
    bool found = false;
    for (const auto& player : players) {
      found = found || (player.server_id == request.value("player_id") && player.auth_key == auth);
    }
    if (!found) return false;
  }
  if (request.has("fbt")) {
    bool found = false;
    for (const auto& player : players) {
      found = found || (player.fbid == request.value("player_fbid") && player.token == request.value("fbt"));
    }
    if (!found) return false;
  }
  return true;
}

Json TestGameServer::State::reply(const ReceivedRequest& request) {
  Json out = {{"code", 0}, {"message", "ok"}};
  if (!request.credentials_ok) return {{"code", kCodeBadCredentials}, {"message", "unknown credentials"}};

  if (request.path == "player/add_player") {
    TestServerPlayer player;
    player.server_id = std::to_string(next_server_id++);
    player.auth_key = "issued-key-" + player.server_id;
    players.push_back(player);
    out["server_id"] = std::stoi(player.server_id);
    out["auth_key"] = player.auth_key;
  } else if (request.path == "player/register") {
    out["server_id"] =
        request.has("player_id") ? request.value("player_id") : std::to_string(next_server_id++);
  } else if (request.path == "player/check_player") {
    out = {{"code", kCodeNotRegistered}, {"message", "player not registered"}};
    for (const auto& player : players) {
      if (player.fbid != request.value("player_fbid")) continue;
      out = {{"code", 0},
             {"message", "ok"},
             {"result",
              {{"fb_id", player.fbid},
               {"alias", player.alias},
               {"country", player.country},
               {"server_id", player.server_id},
               {"auth_key", player.auth_key}}}};
    }
  } else if (request.path == "track/publish") {
    out["result"] = {{"track_id", next_track_id}};
    Json& listed = published[request.value("player_id")];
    if (!listed.is_array()) listed = Json::array();
    listed.push_back(published_entry(request, next_track_id++));
  } else if (request.path == "tracks/published") {
    auto found = published.find(request.value("player_id"));
    out["tracks"] = found == published.end() ? Json::array() : found->second;
  } else if (request.path == "player/friends") {
    if (!request.has("fbt")) return {{"code", kCodeBadCredentials}, {"message", "not signed in"}};
    out["friends"] = friends.is_object() ? friends : Json::object();
  } else if (request.path == "player/check_stats_and_rewards") {
    if (pending_rewards.is_object()) out.update(pending_rewards);
    pending_rewards = nullptr;
  } else if (request.path == "track/get_live_times") {
    Json list = Json::array();
    const size_t limit = static_cast<size_t>(std::max(0, std::atoi(request.value("limit").c_str())));
    for (const Json& entry : times[request.value("track_id")]) {
      if (list.size() < limit) list.push_back(entry);
    }
    out["times"] = list;
  } else if (request.path == "track/get_friends_times") {
    const std::vector<std::string> asked = request.values("friends_fbids[]");
    Json by_track = Json::object();
    for (const std::string& track : request.values("track_ids[]")) {
      Json list = Json::array();
      for (const Json& entry : times[track]) {
        if (std::find(asked.begin(), asked.end(), entry.value("fb_id", "")) != asked.end())
          list.push_back(entry);
      }
      by_track[track] = list;
    }
    out["times"] = by_track;
  }
  if (out["code"] == 0) {
    auto fields = reply_fields.find(request.path);
    if (fields != reply_fields.end()) out.update(fields->second);
  }
  return out;
}

void TestGameServer::State::pause(double seconds) {
  std::unique_lock<std::mutex> lock(mutex);
  stopping_condition.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return stopping; });
}

void TestGameServer::State::handle(const httplib::Request& request, httplib::Response& response) {
  ReceivedRequest received;
  received.method = request.method;
  received.path = request.path.substr(request.path.empty() ? 0 : 1);
  for (const auto& [key, value] : request.params) received.params.emplace(key, value);
  received.user_agent = request.get_header_value("User-Agent");

  ScriptedAnswer answer;
  bool scripted = false;
  Json body;
  {
    std::lock_guard<std::mutex> lock(mutex);
    received.credentials_ok = credentialsKnown(received);
    this->received.push_back(received);
    auto found = answers.find(answer_key(received.method, received.path));
    if (found != answers.end()) {
      answer = found->second;
      scripted = true;
    }
    body = reply(received);
  }

  if (scripted) {
    switch (answer.kind) {
      case ScriptedAnswer::Kind::Code:
        body["code"] = answer.code;
        break;
      case ScriptedAnswer::Kind::NotJson:
        response.set_content("<html>not json</html>", "text/html");
        return;
      case ScriptedAnswer::Kind::JsonArray:
        response.set_content("[0, {\"code\": 0}]", "application/json");
        return;
      case ScriptedAnswer::Kind::ServerError:
        response.status = 500;
        response.set_content("{\"code\": 0}", "application/json");
        return;
      case ScriptedAnswer::Kind::Body:
        response.set_content(answer.body, "application/json");
        return;
      case ScriptedAnswer::Kind::Delay:
        pause(answer.delay);
        break;
      case ScriptedAnswer::Kind::Drop:
        // Promises more than it sends, then gives up: the peer sees the connection close early.
        response.set_content_provider(4096, "application/json", [](size_t, size_t, httplib::DataSink& sink) {
          sink.write("{\"code\": 0", 10);
          return false;
        });
        return;
    }
  }
  if (received.path == "collect") return;
  std::string picture;
  {
    std::lock_guard<std::mutex> lock(mutex);
    auto found = pictures.find(received.path);
    if (found != pictures.end()) picture = found->second;
  }
  if (!picture.empty()) {
    response.set_content(picture, "image/jpeg");
    return;
  }
  response.set_content(body.dump(), "application/json");
}

TestGameServer::TestGameServer(const TestTls* tls) : state_(std::make_unique<State>()) {
  if (tls) {
    state_->server = std::make_unique<httplib::SSLServer>(tls->serverCertificate(), tls->serverKey());
    state_->https = true;
  } else {
    state_->server = std::make_unique<httplib::Server>();
  }
  auto handler = [state = state_.get()](const httplib::Request& request, httplib::Response& response) {
    state->handle(request, response);
  };
  state_->server->Get(".*", handler);
  state_->server->Post(".*", handler);
  state_->server->set_keep_alive_timeout(1);
  port_ = state_->server->bind_to_any_port("127.0.0.1");
  EXPECT_GT(port_, 0);
  state_->thread = std::thread([server = state_->server.get()] { server->listen_after_bind(); });
  for (int i = 0; i < 5000 && !state_->server->is_running(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(state_->server->is_running());
}

TestGameServer::~TestGameServer() { stop(); }

void TestGameServer::stop() {
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->stopping = true;
  }
  state_->stopping_condition.notify_all();
  state_->server->stop();
  if (state_->thread.joinable()) state_->thread.join();
}

std::string TestGameServer::baseAddress() const {
  return std::string(state_->https ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + "/";
}

void TestGameServer::addPlayer(const TestServerPlayer& player) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->players.push_back(player);
}

void TestGameServer::setReplyFields(const std::string& path, const Json& fields) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->reply_fields[path] = fields;
}

void TestGameServer::setFriends(const Json& friends) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->friends = friends;
}

void TestGameServer::servePicture(const std::string& path, const std::string& bytes) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->pictures[path] = bytes;
}

void TestGameServer::setPendingRewards(const Json& fields) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->pending_rewards = fields;
}

void TestGameServer::addTime(const std::string& trackId, const Json& entry) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->times[trackId].push_back(entry);
}

void TestGameServer::script(const std::string& method, const std::string& path, ScriptedAnswer answer) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->answers[answer_key(method, path)] = answer;
}

void TestGameServer::clearScripts() {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->answers.clear();
}

std::vector<ReceivedRequest> TestGameServer::requests() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->received;
}

std::vector<ReceivedRequest> TestGameServer::requestsTo(const std::string& path) const {
  std::vector<ReceivedRequest> out;
  for (auto& request : requests()) {
    if (request.path == path) out.push_back(request);
  }
  return out;
}

void TestGameServer::clearRequests() {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->received.clear();
}

int test_closed_port() {
  int sock = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(address);
  bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof(address));
  getsockname(sock, reinterpret_cast<sockaddr*>(&address), &length);
  close(sock);
  return ntohs(address.sin_port);
}
