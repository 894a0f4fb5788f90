#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/json_fwd.h"
#include "server/protocol/received_request.h"

class TestTls;

// A player the server knows: its id and key, and the social id and token it signs in with.
struct TestServerPlayer {
  std::string server_id;
  std::string auth_key;
  std::string fbid;
  std::string token;
  std::string alias;
  std::string country;
};

// How a route answers instead of its scripted reply.
struct ScriptedAnswer {
  enum class Kind {
    Code,         // the usual reply with "code" replaced
    NotJson,      // a 200 answer whose body is not JSON
    JsonArray,    // a 200 answer whose body is a JSON array
    ServerError,  // status 500
    Status,       // an empty answer with the HTTP status `code`
    Delay,        // the usual reply after `delay` seconds
    Drop,         // the connection closes in the middle of the body
    Body,         // a 200 answer whose body is exactly `body`
  };
  Kind kind = Kind::Code;
  int code = 0;
  double delay = 0.0;
  std::string body;
};

// The game server (and the analytics "collect" path) on 127.0.0.1 at a port the system picks, inside
// the test process, over HTTPS when given a TestTls. It speaks every request of the protocol from
// scripted state, records each request, and checks the credentials each carries: a known
// "player_id" with its "auth_key" or "server_auth", a known "player_fbid" with its "fbt". Unknown
// credentials answer code 103. "tracks/published" lists what "track/publish" stored for the same
// "player_id".
class TestGameServer {
 public:
  explicit TestGameServer(const TestTls* tls = nullptr);
  ~TestGameServer();
  TestGameServer(const TestGameServer&) = delete;
  TestGameServer& operator=(const TestGameServer&) = delete;

  // "http://127.0.0.1:<port>/" or "https://...".
  std::string baseAddress() const;
  int port() const { return port_; }

  void addPlayer(const TestServerPlayer& player);
  // Keys merged into every code-0 reply of the path (lists, track data, times...).
  void setReplyFields(const std::string& path, const Json& fields);
  // "player/friends" answers these to a signed-in player (one who sends "fbt"); others get code 103.
  void setFriends(const Json& friends);
  // GET `path` answers the bytes as a JPEG picture.
  void servePicture(const std::string& path, const std::string& bytes);
  // The next "player/check_stats_and_rewards" answers these fields, the later ones none: the server
  // hands out what it keeps once.
  void setPendingRewards(const Json& fields);
  // A time on the track: "track/get_live_times" lists the track's times in the order added, up to
  // "limit"; "track/get_friends_times" those whose "fb_id" is among the "friends_fbids" asked for.
  void addTime(const std::string& trackId, const Json& entry);
  // From now on `method` `path` answers as scripted.
  void script(const std::string& method, const std::string& path, ScriptedAnswer answer);
  // Every route answers its usual reply again.
  void clearScripts();

  std::vector<ReceivedRequest> requests() const;
  // Requests of one path.
  std::vector<ReceivedRequest> requestsTo(const std::string& path) const;
  void clearRequests();

  // Stops answering; the port then refuses connections.
  void stop();

 private:
  struct State;
  std::unique_ptr<State> state_;
  int port_ = 0;
};

// A 127.0.0.1 port with nothing listening on it.
int test_closed_port();
