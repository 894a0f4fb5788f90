/*
 * Keeps players, social accounts, tracks, records, ratings, problem reports, played games and a
 * small key-value table in one SQLite database. Writes go through run, which reports success as a
 * bool; reads turn columns into values by position, so each column list and its row function must
 * change together. Statements with variable conditions are put together as text with question
 * marks, and their values are collected in the same left-to-right order. There is no mutex here:
 * the object holds one connection, and inTransaction covers whatever the same object runs
 * meanwhile.
 */
#include "server/game/game_store.h"

#include <sqlite3.h>

#include "common/sqlite/sql_statement.h"
#include "platform/base/log.h"
#include "platform/foundation/date.h"

namespace {

constexpr int kBusyTimeoutMs = 5000;

// Run at every open; IF NOT EXISTS leaves existing tables alone, so a column added here reaches
// new databases only. The UNIQUE list of records has to match the ON CONFLICT list in storeRecord.
// social_id is UNIQUE yet may be NULL, and SQLite lets any number of rows hold NULL there, so
// players without an account do not collide.
constexpr const char* kSchema[] = {
    "CREATE TABLE IF NOT EXISTS players (id INTEGER PRIMARY KEY AUTOINCREMENT, auth_key TEXT NOT NULL, "
    "vendor_id TEXT NOT NULL DEFAULT '', alias TEXT NOT NULL DEFAULT '', country TEXT NOT NULL DEFAULT '', "
    "social_id TEXT UNIQUE, gc_id TEXT NOT NULL DEFAULT '', created REAL NOT NULL)",
    "CREATE TABLE IF NOT EXISTS social_accounts (social_id TEXT PRIMARY KEY, token_digest TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS tracks (id INTEGER PRIMARY KEY AUTOINCREMENT, player_id INTEGER NOT NULL, "
    "author TEXT NOT NULL, title TEXT NOT NULL, city TEXT NOT NULL, country TEXT NOT NULL, latitude REAL NOT "
    "NULL, "
    "longitude REAL NOT NULL, difficulty INTEGER NOT NULL, type INTEGER NOT NULL, length REAL NOT NULL, "
    "theme INTEGER NOT NULL, road_data TEXT NOT NULL, data TEXT NOT NULL, featured INTEGER NOT NULL, "
    "published REAL NOT NULL)",
    "CREATE TABLE IF NOT EXISTS records (id INTEGER PRIMARY KEY AUTOINCREMENT, player_id INTEGER NOT NULL, "
    "track_id INTEGER NOT NULL, stage_key TEXT NOT NULL, direction INTEGER NOT NULL, time INTEGER NOT NULL, "
    "ghost TEXT NOT NULL, car TEXT NOT NULL, car_rating REAL NOT NULL, author_run INTEGER NOT NULL, "
    "recorded REAL NOT NULL, UNIQUE (player_id, track_id, stage_key, direction))",
    "CREATE INDEX IF NOT EXISTS records_by_track ON records (track_id, stage_key, direction, time)",
    "CREATE TABLE IF NOT EXISTS ratings (track_id INTEGER NOT NULL, player_id INTEGER NOT NULL, "
    "rating INTEGER NOT NULL, PRIMARY KEY (track_id, player_id))",
    "CREATE TABLE IF NOT EXISTS problems (id INTEGER PRIMARY KEY AUTOINCREMENT, track_id INTEGER NOT NULL, "
    "player_id INTEGER NOT NULL, problem_type INTEGER NOT NULL, reported REAL NOT NULL)",
    "CREATE TABLE IF NOT EXISTS games (id INTEGER PRIMARY KEY AUTOINCREMENT, track_id INTEGER NOT NULL, "
    "social_id TEXT NOT NULL, alias TEXT NOT NULL, played REAL NOT NULL)",
    "CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT NOT NULL)",
};

constexpr const char* kPlayerColumns =
    "SELECT id, auth_key, alias, country, COALESCE(social_id, '') FROM players ";

// Ends before FROM, so that GameStore::track can add the data column as number 14 after columns 0
// to 13. An unrated track reads as 0.
constexpr const char* kTrackColumns =
    "SELECT t.id, t.player_id, t.author, t.title, t.city, t.country, t.latitude, t.longitude, t.difficulty, "
    "t.type, t.length, t.theme, t.road_data, "
    "COALESCE((SELECT AVG(rating) FROM ratings WHERE track_id = t.id), 0) ";

// Alias and country come from the player's row at reading time, so an alias changed later shows on
// older records too.
constexpr const char* kTimeColumns =
    "SELECT r.id, r.player_id, r.time, r.ghost, p.alias, p.country, COALESCE(p.social_id, '') "
    "FROM records r JOIN players p ON p.id = r.player_id ";

// Runs a statement that answers no rows; false, logged, when it fails.
bool run(sqlite3* db, const SqlQuery& query) {
  SqlStatement statement(db, query.sql);
  if (statement.prepared() && statement.bind(query.values)) statement.step();
  if (!statement.done()) LOG("game store: '%s' failed: %s", query.sql, statement.error());
  return statement.done();
}

StoredPlayer player_row(const SqlStatement& row) {
  return {row.columnInt(0), row.columnText(1), row.columnText(2), row.columnText(3), row.columnText(4)};
}

// listing.data is not filled in here; only GameStore::track reads it, which keeps the whole
// packages out of list queries.
StoredTrack track_row(const SqlStatement& row) {
  StoredTrack track;
  track.id = row.columnInt(0);
  track.playerId = row.columnInt(1);
  TrackPublicationRequest& listing = track.listing;
  listing.authorAlias = row.columnText(2);
  listing.title = row.columnText(3);
  listing.city = row.columnText(4);
  listing.country = row.columnText(5);
  listing.latitude = row.columnDouble(6);
  listing.longitude = row.columnDouble(7);
  listing.difficulty = static_cast<int>(row.columnInt(8));
  listing.type = static_cast<int>(row.columnInt(9));
  listing.length = row.columnDouble(10);
  listing.theme = static_cast<int>(row.columnInt(11));
  listing.roadData = row.columnText(12);
  track.rating = row.columnDouble(13);
  return track;
}

StoredTime time_row(const SqlStatement& row) {
  return {row.columnInt(0),  row.columnInt(1),  row.columnInt(2), row.columnText(3),
          row.columnText(4), row.columnText(5), row.columnText(6)};
}

// Reads each row through `make`. A query that fails is logged and leaves the rows read up to then,
// if there were some, so callers cannot tell a failure from an empty result.
template <typename Row>
std::vector<Row> rows(sqlite3* db, const SqlQuery& query, Row (*make)(const SqlStatement&)) {
  std::vector<Row> out;
  sql_select(db, query, SqlSelectLog::OnFailure, [&](const SqlStatement& row) { out.push_back(make(row)); });
  return out;
}

// The condition and values that pick a track's forward times.
std::string time_track_condition(const TimeTrack& track, std::vector<SqlValue>& values) {
  // A stage is found by its key alone. Without one, the stage_key test is needed because a stage's
  // records also carry a track_id, the stage's server id, and could mix with a track's. The value
  // is appended here, so a caller has to add its later values after this call.
  if (!track.stageKey.empty()) {
    values.emplace_back(track.stageKey);
    return "WHERE r.stage_key = ? AND r.direction = 1 ";
  }
  values.emplace_back(track.trackId);
  return "WHERE r.track_id = ? AND r.stage_key = '' AND r.direction = 1 ";
}

// "?, ?, ?" for `count` values.
std::string placeholders(size_t count) {
  std::string out;
  for (size_t i = 0; i < count; ++i) out += i ? ", ?" : "?";
  return out;
}

const char* track_order(TrackListQuery::Order order) {
  switch (order) {
    // Marked games and stored records count alike: 4 games and 3 records make 7. Records that
    // carry a stage key are not counted.
    case TrackListQuery::Order::Popular:
      return "ORDER BY (SELECT COUNT(*) FROM games g WHERE g.track_id = t.id) + "
             "(SELECT COUNT(*) FROM records r WHERE r.track_id = t.id AND r.stage_key = '') DESC, t.id DESC ";
    case TrackListQuery::Order::TopRated:
      // Takes the average without COALESCE, so unrated tracks are NULL here and NULLS LAST puts
      // them at the end.
      return "ORDER BY (SELECT AVG(rating) FROM ratings WHERE track_id = t.id) DESC NULLS LAST, t.id DESC ";
    case TrackListQuery::Order::Nearest:
      // The comparison gives 1 or 0, so descending order puts tracks of the wanted country first.
      return "ORDER BY t.country = ? DESC, t.id DESC ";
    case TrackListQuery::Order::Featured:
      return "ORDER BY t.id ";
    case TrackListQuery::Order::Newest:
      break;
  }
  return "ORDER BY t.published DESC, t.id DESC ";
}

}  // namespace

GameStore::GameStore(const std::string& file) {
  // SQLite usually hands out a connection even when opening fails; it is needed for the message
  // and must be closed after it.
  if (sqlite3_open(file.c_str(), &db_) != SQLITE_OK) {
    LOG("game store: cannot open %s: %s", file.c_str(), db_ ? sqlite3_errmsg(db_) : "out of memory");
    sqlite3_close(db_);
    db_ = nullptr;
    return;
  }
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  // Readers never wait for the writer; the answer (the mode now in force) is not needed.
  sql_select(db_, {"PRAGMA journal_mode = WAL", {}}, SqlSelectLog::OnFailure, [](const SqlStatement&) {});
  bool made = true;
  // The first failure stops the rest, and a store without its full schema is closed, leaving db_
  // null as after a failed open.
  for (const char* statement : kSchema) made = made && run(db_, {statement, {}});
  if (!made) {
    sqlite3_close(db_);
    db_ = nullptr;
  }
}

GameStore::~GameStore() { sqlite3_close(db_); }

bool GameStore::inTransaction(const std::function<bool()>& body) {
  // IMMEDIATE takes the write lock at once, so the body does not fail halfway for want of it.
  // SQLite does not nest transactions: called inside another one, BEGIN fails, the body is not run
  // and the answer is false.
  if (!run(db_, {"BEGIN IMMEDIATE", {}})) return false;
  const bool done = body();
  run(db_, {done ? "COMMIT" : "ROLLBACK", {}});
  return done;
}

std::optional<StoredPlayer> GameStore::addPlayer(const std::string& authKey) {
  if (!run(db_, {"INSERT INTO players (auth_key, created) VALUES (?, ?)", {authKey, date_now()}}))
    return std::nullopt;
  return player(sqlite3_last_insert_rowid(db_));
}

std::optional<StoredPlayer> GameStore::player(int64_t id) const {
  std::vector<StoredPlayer> found =
      rows(db_, {(std::string(kPlayerColumns) + "WHERE id = ?").c_str(), {id}}, player_row);
  return found.empty() ? std::nullopt : std::optional(found.front());
}

std::optional<StoredPlayer> GameStore::playerWithSocialId(const std::string& socialId) const {
  std::vector<StoredPlayer> found =
      rows(db_, {(std::string(kPlayerColumns) + "WHERE social_id = ?").c_str(), {socialId}}, player_row);
  return found.empty() ? std::nullopt : std::optional(found.front());
}

bool GameStore::registerPlayer(int64_t id, const PlayerRegistration& registration) {
  // An empty social id is bound as NULL, which COALESCE replaces with the id already stored, so
  // registering without an account does not untie one. An account tied to another player breaks
  // the UNIQUE rule and gives false. An id that matches no player changes nothing and still gives
  // true.
  SqlValue socialId = registration.socialId.empty() ? SqlValue(nullptr) : SqlValue(registration.socialId);
  return run(db_, {"UPDATE players SET alias = ?, country = ?, vendor_id = ?, gc_id = ?, "
                   "social_id = COALESCE(?, social_id) WHERE id = ?",
                   {registration.alias, registration.country, registration.vendorId,
                    registration.gameCenterId, socialId, id}});
}

std::optional<std::string> GameStore::socialTokenDigest(const std::string& socialId) const {
  std::optional<std::string> digest;
  sql_select(db_, {"SELECT token_digest FROM social_accounts WHERE social_id = ?", {socialId}},
             SqlSelectLog::OnFailure, [&](const SqlStatement& row) { digest = row.columnText(0); });
  return digest;
}

bool GameStore::addSocialAccount(const std::string& socialId, const std::string& tokenDigest) {
  // A plain insert: for an account that already has a digest it fails on the primary key, so a
  // stored digest cannot be replaced this way.
  return run(
      db_, {"INSERT INTO social_accounts (social_id, token_digest) VALUES (?, ?)", {socialId, tokenDigest}});
}

std::optional<int64_t> GameStore::publishTrack(const TrackPublicationRequest& track, int64_t playerId,
                                               const std::string& author, bool featured) {
  const bool stored = run(
      db_,
      {"INSERT INTO tracks (player_id, author, title, city, country, latitude, longitude, difficulty, type, "
       "length, theme, road_data, data, featured, published) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
       "?, ?)",
       {playerId, author, track.title, track.city, track.country, track.latitude, track.longitude,
        int64_t{track.difficulty}, int64_t{track.type}, track.length, int64_t{track.theme}, track.roadData,
        track.data, int64_t{featured ? 1 : 0}, date_now()}});
  return stored ? std::optional<int64_t>(sqlite3_last_insert_rowid(db_)) : std::nullopt;
}

bool GameStore::playerHasTrackTitled(int64_t playerId, const std::string& title) const {
  // NOCASE folds the letters A to Z only, so "Loop" equals "loop" but "Ä" and "ä" stay different.
  return sql_row_exists(
      db_, {"SELECT 1 FROM tracks WHERE player_id = ? AND title = ? COLLATE NOCASE", {playerId, title}});
}

std::vector<StoredTrack> GameStore::tracks(const TrackListQuery& query) const {
  // WHERE 1 holds for each row and lets the conditions below all start with AND. The LEFT JOIN
  // keeps tracks whose author has no player row, such as the game's own tracks with player 0; a
  // plain join would drop them from the lists.
  std::string sql =
      std::string(kTrackColumns) + "FROM tracks t LEFT JOIN players p ON p.id = t.player_id WHERE 1 ";
  std::vector<SqlValue> values;
  auto where = [&](const char* condition, SqlValue value) {
    sql += condition;
    values.push_back(std::move(value));
  };
  if (query.lengthMin) where("AND t.length >= ? ", *query.lengthMin);
  if (query.lengthMax) where("AND t.length <= ? ", *query.lengthMax);
  if (query.type) where("AND t.type = ? ", *query.type);
  if (query.difficulty) where("AND t.difficulty = ? ", *query.difficulty);
  if (query.theme) where("AND t.theme = ? ", *query.theme);
  if (query.authorId) where("AND t.player_id = ? ", *query.authorId);
  if (query.order == TrackListQuery::Order::Featured) sql += "AND t.featured = 1 ";
  if (query.onlyBySocialIds) {
    // With no ids this becomes IN (), which SQLite accepts and which matches nothing.
    sql += "AND p.social_id IN (" + placeholders(query.authorSocialIds.size()) + ") ";
    values.insert(values.end(), query.authorSocialIds.begin(), query.authorSocialIds.end());
  }
  sql += track_order(query.order);
  // Has to come after the conditions' values and before the limit, which is the place of its
  // question mark in the text.
  if (query.order == TrackListQuery::Order::Nearest) values.emplace_back(query.nearCountry);
  sql += "LIMIT ?";
  values.emplace_back(int64_t{query.limit});
  return rows(db_, {sql.c_str(), values}, track_row);
}

std::optional<StoredTrack> GameStore::track(int64_t id) const {
  std::optional<StoredTrack> found;
  const std::string sql = std::string(kTrackColumns) + ", t.data FROM tracks t WHERE t.id = ?";
  sql_select(db_, {sql.c_str(), {id}}, SqlSelectLog::OnFailure, [&](const SqlStatement& row) {
    found = track_row(row);
    found->listing.data = row.columnText(14);
  });
  return found;
}

bool GameStore::storeRecord(const RecordUploadRow& record) {
  // Keeps one row per player, track, stage and direction, with the best time: over a stored 61000
  // an upload of 60500 replaces time, ghost and car, while 61000 or 62000 changes nothing. The
  // statement succeeds in each of these cases, so true does not mean a new best. A replaced row
  // keeps its id.
  return run(
      db_,
      {"INSERT INTO records (player_id, track_id, stage_key, direction, time, ghost, car, car_rating, "
       "author_run, recorded) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
       "ON CONFLICT (player_id, track_id, stage_key, direction) DO UPDATE SET time = excluded.time, "
       "ghost = excluded.ghost, car = excluded.car, car_rating = excluded.car_rating, "
       "author_run = excluded.author_run, recorded = excluded.recorded WHERE excluded.time < records.time",
       {record.playerId, record.track.trackId, record.track.stageKey, record.direction, record.time,
        record.ghost, record.car, record.carRating, int64_t{record.authorRun ? 1 : 0}, date_now()}});
}

std::vector<StoredTime> GameStore::leaderboard(const TimeTrack& track, int limit) const {
  std::vector<SqlValue> values;
  std::string sql =
      std::string(kTimeColumns) + time_track_condition(track, values) + "ORDER BY r.time, r.id LIMIT ?";
  values.emplace_back(int64_t{limit});
  return rows(db_, {sql.c_str(), values}, time_row);
}

int64_t GameStore::timesBelow(const TimeTrack& track, int64_t time) const {
  std::vector<SqlValue> values;
  std::string sql =
      "SELECT COUNT(*) FROM records r " + time_track_condition(track, values) + "AND r.time < ?";
  values.emplace_back(time);
  int64_t count = 0;
  sql_select(db_, {sql.c_str(), values}, SqlSelectLog::OnFailure,
             [&](const SqlStatement& row) { count = row.columnInt(0); });
  return count;
}

std::optional<StoredTime> GameStore::recordOf(int64_t playerId, int64_t trackId) const {
  std::vector<SqlValue> values;
  std::string sql =
      std::string(kTimeColumns) + time_track_condition({trackId, ""}, values) + "AND r.player_id = ?";
  values.emplace_back(playerId);
  std::vector<StoredTime> found = rows(db_, {sql.c_str(), values}, time_row);
  return found.empty() ? std::nullopt : std::optional(found.front());
}

std::vector<StoredTime> GameStore::timesAround(int64_t trackId, int64_t time, int64_t excludedPlayer,
                                               bool faster, int limit) const {
  // There is no test on stage_key, since a stage's records are found here by its server id. Equal
  // times count as slower, so the two directions never return the same record. Descending order
  // makes the limit keep the nearest faster times: for 60000 and a limit of 2, out of 55000, 58000
  // and 59000 come 59000 and 58000. Author runs are left out.
  const std::string sql =
      std::string(kTimeColumns) +
      "WHERE r.track_id = ? AND r.direction = 1 AND r.author_run = 0 AND r.player_id <> ? AND " +
      (faster ? "r.time < ? ORDER BY r.time DESC" : "r.time >= ? ORDER BY r.time") + ", r.id LIMIT ?";
  return rows(db_, {sql.c_str(), {trackId, excludedPlayer, time, int64_t{limit}}}, time_row);
}

std::vector<StoredTime> GameStore::timesOfSocialIds(int64_t trackId,
                                                    const std::vector<std::string>& socialIds,
                                                    int limit) const {
  const std::string sql = std::string(kTimeColumns) +
                          "WHERE r.track_id = ? AND r.direction = 1 AND p.social_id IN (" +
                          placeholders(socialIds.size()) + ") ORDER BY r.time, r.id LIMIT ?";
  // Track id, social ids, limit: the order of the question marks above.
  std::vector<SqlValue> values{trackId};
  values.insert(values.end(), socialIds.begin(), socialIds.end());
  values.emplace_back(int64_t{limit});
  return rows(db_, {sql.c_str(), values}, time_row);
}

bool GameStore::rateTrack(int64_t trackId, int64_t playerId, int64_t rating) {
  // One rating per player and track: a second one replaces the first, so nobody weighs twice in
  // the average.
  return run(db_, {"INSERT INTO ratings (track_id, player_id, rating) VALUES (?, ?, ?) "
                   "ON CONFLICT (track_id, player_id) DO UPDATE SET rating = excluded.rating",
                   {trackId, playerId, rating}});
}

bool GameStore::reportProblem(int64_t trackId, int64_t playerId, int64_t problemType) {
  return run(db_, {"INSERT INTO problems (track_id, player_id, problem_type, reported) VALUES (?, ?, ?, ?)",
                   {trackId, playerId, problemType, date_now()}});
}

bool GameStore::markGame(int64_t trackId, const std::string& socialId, const std::string& alias) {
  // Each call adds a row, so a track marked twice by one player counts 2 towards the popular
  // order.
  return run(db_, {"INSERT INTO games (track_id, social_id, alias, played) VALUES (?, ?, ?, ?)",
                   {trackId, socialId, alias, date_now()}});
}

std::optional<std::string> GameStore::meta(const std::string& key) const {
  std::optional<std::string> value;
  sql_select(db_, {"SELECT value FROM meta WHERE key = ?", {key}}, SqlSelectLog::OnFailure,
             [&](const SqlStatement& row) { value = row.columnText(0); });
  return value;
}

bool GameStore::setMeta(const std::string& key, const std::string& value) {
  return run(db_, {"INSERT INTO meta (key, value) VALUES (?, ?) ON CONFLICT (key) DO UPDATE SET value = "
                   "excluded.value",
                   {key, value}});
}
