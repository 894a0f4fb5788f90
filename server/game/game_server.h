#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "platform/foundation/json_fwd.h"
#include "server/protocol/loopback_server.h"

class GameStore;
struct StoredPlayer;

// The game server's own facts: the name it publishes its tracks under, the career stages' server ids
// by stage key (a stage's records are also the live times of its server id) and the game's themes'
// server ids by name (a track of another theme cannot be raced).
struct GameServerConfig {
  std::string gameName;
  std::map<std::string, int> themeServerIds;
  std::map<std::string, int64_t> stageServerIds;
};

// The game's server: answers every request of the game's protocol from the store. Players get an
// id and a random key; a social account is known by its hashed id and, from its first request on,
// by the digest of its token (no social network stands behind it to ask). A request that acts for
// a player must prove it: with the player's key, or with the token of the social account tied to
// that player. Requests are answered one at a time.
class GameServer {
 public:
  GameServer(GameStore& store, GameServerConfig config);

  // The reply to one request as JSON text, or a 404 answer for a path the protocol lacks.
  ServerAnswer answer(const ReceivedRequest& request);
  // The reply object of a request of the protocol; none for a path the protocol lacks.
  std::optional<Json> reply(const ReceivedRequest& request);

 private:
  using Route = Json (GameServer::*)(const ReceivedRequest& request);

  bool credentialsKnown(const ReceivedRequest& request);
  // The player the request acts for: the one tied to its social account when it carries a token
  // (and names that player's id, when it names one), else the one whose key it carries.
  std::optional<StoredPlayer> actingPlayer(const ReceivedRequest& request) const;
  std::optional<StoredPlayer> socialPlayer(const ReceivedRequest& request) const;

  Json addPlayer(const ReceivedRequest& request);
  Json registerPlayer(const ReceivedRequest& request);
  Json checkPlayer(const ReceivedRequest& request);
  Json checkStatsAndRewards(const ReceivedRequest& request);
  Json friends(const ReceivedRequest& request);
  Json markGame(const ReceivedRequest& request);
  Json trackList(const ReceivedRequest& request);
  Json publishedTracks(const ReceivedRequest& request);
  Json trackGet(const ReceivedRequest& request);
  Json trackPublish(const ReceivedRequest& request);
  Json trackLeaderboard(const ReceivedRequest& request);
  Json rating(const ReceivedRequest& request);
  Json problem(const ReceivedRequest& request);
  Json record(const ReceivedRequest& request);
  Json liveTimes(const ReceivedRequest& request);
  Json friendsTimes(const ReceivedRequest& request);

  GameStore& store_;
  GameServerConfig config_;
  std::mutex mutex_;
};

// A new random key (32 hexadecimal digits) from the system's secure generator.
std::string game_server_random_key();
