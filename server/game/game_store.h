#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "server/protocol/track_publication.h"

struct sqlite3;

// A player as the server keeps one: the id and key it handed out, the name and country the player
// registered and the social account the player is tied to (empty while none).
struct StoredPlayer {
  int64_t id = 0;
  std::string authKey;
  std::string alias;
  std::string country;
  std::string socialId;
};

// What a registration changes on a player.
struct PlayerRegistration {
  std::string alias;
  std::string country;
  std::string vendorId;
  std::string gameCenterId;
  std::string socialId;  // empty: the player's social account stays as it is
};

// A published track as the lists and the download show it.
struct StoredTrack {
  int64_t id = 0;
  int64_t playerId = 0;  // 0: published by the game itself
  TrackPublicationRequest listing;
  double rating = 0.0;  // the mean of the ratings, 0 without one
};

// Which tracks a list shows, in which order.
struct TrackListQuery {
  enum class Order { Newest, Popular, TopRated, Nearest, Featured };
  Order order = Order::Newest;
  std::optional<double> lengthMin, lengthMax;
  std::optional<int64_t> type, difficulty, theme;
  std::optional<int64_t> authorId;           // only this player's tracks
  std::vector<std::string> authorSocialIds;  // only tracks of players tied to one of these accounts
  bool onlyBySocialIds = false;
  std::string nearCountry;  // Nearest: tracks of this country first
  int limit = 50;
};

// Where a time was driven: a published track (by id) or a career stage (by key, with the stage's
// server id as its track id when the career knows it).
struct TimeTrack {
  int64_t trackId = 0;
  std::string stageKey;
};

// A run to keep as the player's record on a track.
struct RecordUploadRow {
  int64_t playerId = 0;
  TimeTrack track;
  int64_t time = 0;
  std::string ghost;
  int64_t direction = 1;
  std::string car;
  double carRating = 0.0;
  // The run the author published with the track, which the track itself carries to its racers.
  bool authorRun = false;
};

// A player's best time on a track, with who drove it.
struct StoredTime {
  int64_t recordId = 0;
  int64_t playerId = 0;
  int64_t time = 0;
  std::string ghost;
  std::string alias;
  std::string country;
  std::string socialId;
};

// The game server's state in one SQLite file: players and the social accounts seen, published
// tracks, each player's best run per track and direction, ratings, problem reports and games
// played. Every statement binds its values as parameters. Not thread-safe: one caller at a time.
class GameStore {
 public:
  // Opens the file, creating it and its tables when missing; check ok().
  explicit GameStore(const std::string& file);
  ~GameStore();
  GameStore(const GameStore&) = delete;
  GameStore& operator=(const GameStore&) = delete;

  bool ok() const { return db_ != nullptr; }

  // Runs `body` in one transaction, rolled back when it answers false; answers what it answered.
  bool inTransaction(const std::function<bool()>& body);

  // Players.
  std::optional<StoredPlayer> addPlayer(const std::string& authKey);
  std::optional<StoredPlayer> player(int64_t id) const;
  std::optional<StoredPlayer> playerWithSocialId(const std::string& socialId) const;
  bool registerPlayer(int64_t id, const PlayerRegistration& registration);

  // The digest of a social account's token; none for an account never seen.
  std::optional<std::string> socialTokenDigest(const std::string& socialId) const;
  bool addSocialAccount(const std::string& socialId, const std::string& tokenDigest);

  // Tracks. `playerId` 0 publishes in the game's own name; the author is `author`.
  std::optional<int64_t> publishTrack(const TrackPublicationRequest& track, int64_t playerId,
                                      const std::string& author, bool featured);
  bool playerHasTrackTitled(int64_t playerId, const std::string& title) const;
  std::vector<StoredTrack> tracks(const TrackListQuery& query) const;
  // The track with its published text; none when there is no such track.
  std::optional<StoredTrack> track(int64_t id) const;

  // Records: a run replaces the player's record on the track and direction only when faster.
  bool storeRecord(const RecordUploadRow& record);
  // The players' best forward times on the track, fastest first (equal times by age).
  std::vector<StoredTime> leaderboard(const TimeTrack& track, int limit) const;
  // How many players' best forward times on the track are below `time`.
  int64_t timesBelow(const TimeTrack& track, int64_t time) const;
  // The player's best forward time on a published track; none without one.
  std::optional<StoredTime> recordOf(int64_t playerId, int64_t trackId) const;
  // Forward times on the track id other than `excludedPlayer`'s and the author's published run (the
  // track carries it): below `time`, the slowest of them first (`faster`), or at or above it, the
  // fastest first.
  std::vector<StoredTime> timesAround(int64_t trackId, int64_t time, int64_t excludedPlayer, bool faster,
                                      int limit) const;
  // Forward times on the track id of players tied to one of the social accounts, fastest first.
  std::vector<StoredTime> timesOfSocialIds(int64_t trackId, const std::vector<std::string>& socialIds,
                                           int limit) const;

  // A rating replaces the player's earlier one of the track.
  bool rateTrack(int64_t trackId, int64_t playerId, int64_t rating);
  bool reportProblem(int64_t trackId, int64_t playerId, int64_t problemType);
  bool markGame(int64_t trackId, const std::string& socialId, const std::string& alias);

  // Values the server keeps about itself.
  std::optional<std::string> meta(const std::string& key) const;
  bool setMeta(const std::string& key, const std::string& value);

 private:
  sqlite3* db_ = nullptr;
};
