/*
 * Answers requests on a loopback port from data the test sets, and keeps the requests for the test
 * to inspect. LoopbackServer hands a request to State::handle, which checks its credentials,
 * records it and builds the regular reply; a scripted answer may then alter, delay or replace that
 * reply. The test's setters and the request handling share the State under one mutex. A delayed
 * answer waits on a condition variable that stop() signals, so stopping does not sit out the
 * delay.
 */
#include "tests/support/test_game_server.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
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

#include "server/protocol/credentials.h"
#include "server/protocol/loopback_server.h"
#include "server/protocol/reply_codes.h"
#include "server/protocol/track_publication.h"
#include "tests/support/test_tls.h"

namespace {

// Scripts are kept by method and path together, so one for "GET collect" leaves "POST collect"
// alone.
std::string answer_key(const std::string& method, const std::string& path) { return method + " " + path; }

}  // namespace

struct TestGameServer::State {
  std::unique_ptr<LoopbackServer> server;

  // Guards the fields below. credentialsKnown() and reply() do not lock it themselves and expect
  // the caller to hold it.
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

  ServerAnswer handle(ReceivedRequest received);
  bool credentialsKnown(const ReceivedRequest& request) const;
  Json reply(const ReceivedRequest& request);
  // Sleeps `seconds` unless the server stops first.
  void pause(double seconds);
};

// Both halves of a pair must match the same player: one player's id with another's key is not
// known.
bool TestGameServer::State::credentialsKnown(const ReceivedRequest& request) const {
  auto known = [this](auto matches) { return std::any_of(players.begin(), players.end(), matches); };
  return request_credentials_known(
      request,
      {.serverKey =
           [&](const std::string& id, const std::string& key) {
             return known([&](const TestServerPlayer& p) { return p.server_id == id && p.auth_key == key; });
           },
       .socialToken =
           [&](const std::string& fbid, const std::string& token) {
             return known([&](const TestServerPlayer& p) { return p.fbid == fbid && p.token == token; });
           }});
}

// Builds the regular answer and applies the request's effects, such as a new player or a published
// track. A path without a branch here gets code 0 and "ok". Unknown credentials return early,
// before any effect and without the extra reply fields.
Json TestGameServer::State::reply(const ReceivedRequest& request) {
  Json out = {{"code", 0}, {"message", "ok"}};
  if (!request.credentials_ok)
    return {{"code", kReplyUnknownCredentials}, {"message", "unknown credentials"}};

  if (request.path == "player/add_player") {
    TestServerPlayer player;
    player.server_id = std::to_string(next_server_id++);
    player.auth_key = "issued-key-" + player.server_id;
    players.push_back(player);
    // Sent as a number but stored as text, the form in which credentials are compared.
    out["server_id"] = std::stoi(player.server_id);
    out["auth_key"] = player.auth_key;
  } else if (request.path == "player/register") {
    // Echoes an id the request brings and otherwise issues the next one; unlike add_player, it
    // adds nobody to `players`.
    out["server_id"] =
        request.has("player_id") ? request.value("player_id") : std::to_string(next_server_id++);
  } else if (request.path == "player/check_player") {
    out = {{"code", kReplyNotRegistered}, {"message", "player not registered"}};
    // The loop runs on after a match, so among players with the same fbid the last one added is
    // returned.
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
    // The counter rises only in the summary below, so the reply and the listing carry the same id:
    // 700 for the first track, 701 for the second.
    out["result"] = {{"track_id", next_track_id}};
    Json& listed = published[request.value("player_id")];
    if (!listed.is_array()) listed = Json::array();
    // With exceptions turned off, malformed track data parses to a discarded value and does not
    // throw.
    listed.push_back(track_summary(
        track_publication_from_request(request, Json::parse(request.value("data"), nullptr, false)),
        next_track_id++, 0));
  } else if (request.path == "tracks/published") {
    auto found = published.find(request.value("player_id"));
    out["tracks"] = found == published.end() ? Json::array() : found->second;
  } else if (request.path == "player/friends") {
    if (!request.has("fbt")) return {{"code", kReplyUnknownCredentials}, {"message", "not signed in"}};
    out["friends"] = friends.is_object() ? friends : Json::object();
  } else if (request.path == "player/check_stats_and_rewards") {
    // Handed out once: the rewards are cleared after this reply, and the next request gets a plain
    // "ok" until the test sets new ones.
    if (pending_rewards.is_object()) out.update(pending_rewards);
    pending_rewards = nullptr;
  } else if (request.path == "track/get_live_times") {
    Json list = Json::array();
    // Negative limits are raised to 0 before the cast, which would turn -1 into a huge number. A
    // limit of 2 over three times returns the first two in the order they were added.
    const size_t limit = static_cast<size_t>(std::max(0, std::atoi(request.value("limit").c_str())));
    for (const Json& entry : times[request.value("track_id")]) {
      if (list.size() < limit) list.push_back(entry);
    }
    out["times"] = list;
  } else if (request.path == "track/get_friends_times") {
    const std::vector<std::string> asked = request.values("friends_fbids[]");
    Json by_track = Json::object();
    // A requested track gets an entry even when no friend has a time on it; its list is then
    // empty.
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
  // The test's fields go only into successful replies, and they override regular fields of the
  // same name.
  if (out["code"] == 0) {
    auto fields = reply_fields.find(request.path);
    if (fields != reply_fields.end()) out.update(fields->second);
  }
  return out;
}

// The wait releases the mutex, so other requests are answered during a delay. It returns at once
// when the server is already stopping.
void TestGameServer::State::pause(double seconds) {
  std::unique_lock<std::mutex> lock(mutex);
  stopping_condition.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return stopping; });
}

ServerAnswer TestGameServer::State::handle(ReceivedRequest received) {
  ScriptedAnswer answer;
  bool scripted = false;
  Json body;
  {
    // Recording and replying under one lock keeps ids unique between simultaneous requests. The
    // block ends before the script is applied, because pause() locks the same non-recursive mutex.
    std::lock_guard<std::mutex> lock(mutex);
    received.credentials_ok = credentialsKnown(received);
    this->received.push_back(received);
    auto found = answers.find(answer_key(received.method, received.path));
    if (found != answers.end()) {
      answer = found->second;
      scripted = true;
    }
    // Built even when a script replaces it, so a track whose publishing answer is cut short is
    // still listed as published afterwards.
    body = reply(received);
  }

  if (scripted) {
    switch (answer.kind) {
      case ScriptedAnswer::Kind::Code:
        // Only the code changes; the other fields of the regular reply stay.
        body["code"] = answer.code;
        break;
      case ScriptedAnswer::Kind::NotJson:
        return {.body = "<html>not json</html>", .contentType = "text/html"};
      case ScriptedAnswer::Kind::JsonArray:
        return {.body = "[0, {\"code\": 0}]"};
      case ScriptedAnswer::Kind::ServerError:
        // The body claims success, so only the status tells the client of the error.
        return {.status = 500, .body = "{\"code\": 0}"};
      case ScriptedAnswer::Kind::Status:
        return {.status = answer.code, .contentType = "text/plain"};
      case ScriptedAnswer::Kind::Body:
        return {.body = answer.body};
      case ScriptedAnswer::Kind::Delay:
        pause(answer.delay);
        // After the pause the regular answer goes out.
        break;
      case ScriptedAnswer::Kind::Drop:
        return {.body = "{\"code\": 0", .cutShort = true};
    }
  }
  // Comes after the scripts, so a scripted replacement still applies here, while a scripted code
  // has no effect because the JSON body is not sent.
  if (received.path == "collect") return {};
  {
    std::lock_guard<std::mutex> lock(mutex);
    // Pictures are found by path alone, whatever the method, and are served without regard to the
    // credentials.
    auto found = pictures.find(received.path);
    if (found != pictures.end()) return {.body = found->second, .contentType = "image/jpeg"};
  }
  return {.body = body.dump()};
}

TestGameServer::TestGameServer(const TestTls* tls) : state_(std::make_unique<State>()) {
  // The handler holds a plain pointer to the State, whose address stays fixed because it lives on
  // the heap.
  state_->server = std::make_unique<LoopbackServer>(
      [state = state_.get()](const ReceivedRequest& request) { return state->handle(request); },
      tls ? &tls->serverCredential() : nullptr);
  // Port 0 lets the system choose a free port, which is known only after binding.
  EXPECT_TRUE(state_->server->bind("127.0.0.1", 0));
  port_ = state_->server->port();
  EXPECT_GT(port_, 0);
  state_->server->start();
}

TestGameServer::~TestGameServer() { stop(); }

// The flag is set under the mutex so that a pause about to start waiting cannot miss the signal.
// Paused requests are woken before the server itself is stopped. The destructor calls this again
// after an explicit stop.
void TestGameServer::stop() {
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->stopping = true;
  }
  state_->stopping_condition.notify_all();
  state_->server->stop();
}

std::string TestGameServer::baseAddress() const {
  return std::string(state_->server->https() ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) +
         "/";
}
void TestGameServer::addPlayer(const TestServerPlayer& player) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->players.push_back(player);
}

// Replaces the fields set earlier for the path; the two sets are not merged.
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

// The script answers each matching request until it is replaced or clearScripts() is called.
void TestGameServer::script(const std::string& method, const std::string& path, ScriptedAnswer answer) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->answers[answer_key(method, path)] = answer;
}

void TestGameServer::clearScripts() {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->answers.clear();
}

// Returns a copy, so the caller can go through it while new requests arrive.
std::vector<ReceivedRequest> TestGameServer::requests() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->received;
}

std::vector<ReceivedRequest> TestGameServer::requestsTo(const std::string& path) const {
  std::vector<ReceivedRequest> out;
  // Filters the copy from requests(), which takes the lock itself; holding the mutex here would
  // deadlock.
  for (auto& request : requests()) {
    if (request.path == path) out.push_back(request);
  }
  return out;
}

void TestGameServer::clearRequests() {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->received.clear();
}

// Binds to port 0, reads back the number the system chose and closes the socket without listening.
// Connections to that port are refused as long as no other program takes it.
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
