#pragma once

#include <cstdint>
#include <string>

#include "common/sqlite/sql_statement.h"
#include "common/utils/json_fwd.h"

class KeyValueStore;

// Definite refusals by the game server after which a local record is set aside and never sent again
// (until a new time on its row makes it unsent afresh).
inline constexpr int kRecordRefusalsToSetAside = 3;

// Which of the store's two files.
enum class StoreFile { Database, TrackCache };

// The player's local store: two SQLite files and one operation per statement.
//   "db.sqlite3" in path_data_dir(): own tracks, records, ratings, favourites, the journals, track
//   lists and rallies. They are the player's own data, so they do not live in the cache folder.
//   "cache.sqlite3" in path_cache_dir(): the downloaded tracks (`track_cache`).
// A file that cannot be opened is logged; its operations then answer null, false, 0 or -1.
// Every outside value is bound as a parameter. Used on the main thread only; takes no lock.
//
// Values dictionaries: a missing text is stored as empty text, a missing number as 0, so no reader
// meets a NULL text. Results are Json dictionaries and arrays with fixed keys; null means "none".
class Database {
 public:
  // The one store of the run, opened on the first call (thread-safe).
  static Database& sharedDatabase();
  // Tests only: closes the shared store, so that the next sharedDatabase() opens the files again
  // (from the XDG folders of that moment). Player statistics then go to `settings`, or to the
  // settings store when null.
  static void resetSharedDatabase(KeyValueStore* settings = nullptr);

  // Opens both files (creating their folders, mode 0700), creates the tables and brings an older
  // `transactions` table up to date. Always yields a store, also when a file cannot be opened.
  explicit Database(KeyValueStore* settings = nullptr);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Runs an update or delete; true only when its step completes.
  static bool execUpdateQuery(const SqlQuery& query, sqlite3* db);
  // Runs an insert: the new row id, or -1 on any failure.
  static int64_t execInsertQuery(const SqlQuery& query, sqlite3* db);
  // Whether `table` of "db.sqlite3" has the column.
  bool checkColumn(const std::string& column, const std::string& table) const;
  // The connection's journal mode ("delete"), empty when the file is not open.
  std::string journalMode(StoreFile file) const;

  // Local records on downloaded tracks; a direction is 1 (forward) or 2 (reversed).
  int64_t getRecordsCount() const;
  // The time of the first record on the track and direction; 0 when there is none.
  int64_t getRecordTimeOnTrack(const std::string& track, int32_t direction) const;
  // {"id", "time" (real), "checkpoints", "car_data", "replay" (text)}, the last three only when the
  // ghost holds them; null when there is no record.
  Json getRecordOnTrack(const std::string& track, int32_t direction) const;
  // Inserts a record whose ghost is built from values {"time", "checkpoints", "replay" (replay
  // text), "car_data"}; the new row id or -1.
  int64_t setRecordOnTrack(const std::string& track, const Json& values, int32_t direction, bool uploaded);
  int64_t setRecordOnTrack(const std::string& track, int32_t time, const std::string& ghost,
                           int32_t direction, bool uploaded);
  // Sets time, ghost (built as above) and uploaded ("uploaded" of the values).
  bool updateRecordWithId(int32_t id, const Json& values);
  bool updateRecordWithId(int32_t id, int32_t time, const std::string& ghost, bool uploaded);
  bool updateRecordWithId(int32_t id, bool uploaded);
  // [{"record_id", "track_id", "time", "ghost", "reversed"}] of the records not yet uploaded and not
  // set aside.
  Json getUnsentRecords() const;
  // Counts one definite refusal of a record not uploaded: the refusals so far, -1 on failure. The
  // `uploaded` column holds them as a negative count, so a row refused n times reads -n and is set
  // aside at -kRecordRefusalsToSetAside; it never reads as uploaded.
  int addRecordRefusal(int32_t id);
  // Sets a record not uploaded aside at once, as kRecordRefusalsToSetAside refusals would; false when
  // the row is uploaded, missing or cannot be written.
  bool setRecordAside(int32_t id);

  // Own tracks. [{"id", "title", "date_updated"}] of the unpublished ones, newest first.
  Json getConstructionTracks() const;
  int64_t getConstructionTracksCount() const;
  // Every column but `published`; null when there is no such track.
  Json getConstructionTrackForId(int32_t id) const;
  // values {"title", "data", "latitude", "longitude", "country", "city", "difficulty", "type",
  // "length"}; no time and an empty ghost yet.
  int64_t insertConstructionTrack(const Json& values);
  // Sets the columns whose keys are in the values (other keys are ignored) and date_updated.
  bool updateConstructionTrackWithId(int32_t id, const Json& values);
  bool deleteConstructionTrackWithId(int32_t id);
  // {"time", "checkpoints", "replay", "car_data"} of the best test run; null before the first one.
  Json getConstructionRecordForTrack(int32_t id) const;

  // Downloaded tracks, by their server id. A second insert of an id fails (-1).
  int64_t insertCachedTrackWithId(const std::string& id, const std::string& data, const std::string& author,
                                  const std::string& title);
  bool updateCachedTrackAccessForId(const std::string& id);
  // {"title", "author", "data", "track_id", "id"}; null when not cached.
  Json getCachedTrackForId(const std::string& id) const;
  // [{"url", "id", "title", "author", "date"}], most recently used first.
  Json getCachedTracks() const;

  int64_t insertRatingForTrack(const std::string& track, int32_t rating);
  bool checkRatingForTrack(const std::string& track) const;
  int64_t insertFavouriteTrackWithId(const std::string& track, const std::string& author,
                                     const std::string& title);
  // Removes every favourite row of the track.
  bool deleteFavouriteTrackWithId(const std::string& track);
  bool checkFavouriteTrackForId(const std::string& track) const;
  // [{"url", "id", "title", "author"}], newest first.
  Json getFavouriteTracks() const;

  // Currency and event journals. The unsent lists hold at most 20 rows, oldest first.
  bool addTransactionCoins(int32_t coins, int32_t cash, int32_t tokens, const std::string& note);
  Json getTransactions() const;
  Json getUnsentTransactions() const;
  bool setUploadedTransaction(int32_t id);
  // The dictionary is stored as JSON text, null as empty text.
  bool addEvent(const std::string& key, const Json& dict);
  Json getUnsentEvents() const;
  bool setUploadedEvent(int32_t id);

  // Track lists, highest id first, each with its items under "tracks".
  Json getTrackLists() const;
  bool insertTrackList(const std::string& title);
  // Removes the list's items and then, only when that worked, the list.
  bool deleteTrackList(int32_t id);
  bool editTrackList(int32_t id, const std::string& title);
  // [{"id" (track id), "item_id", "title"}], highest item id first.
  Json getTrackListItems(int32_t listId) const;
  bool insertTrackListItem(const std::string& trackId, const std::string& title, int32_t listId);
  bool deleteTrackListItem(int32_t itemId);

  bool insertRally(const std::string& title, const std::string& data);
  bool deleteRally(int32_t id);
  bool editRally(int32_t id, const std::string& title, const std::string& data);
  bool setRally(int32_t id, bool published);
  Json getUnpublishedRallies() const;
  // {"id", "title", "data" (parsed)}; null when there is no such rally.
  Json getRally(int32_t id) const;
  bool getCustomRally(const std::string& rallyId) const;
  bool insertCustomRally(const std::string& rallyId);

  // Player statistics live in the settings store.
  Json getStatsForPlayer() const;
  bool updateLocalPlayerStats(const Json& stats);
  bool updateLocalPlayerAvatar(int32_t avatar);
  bool updateLocalPlayerElo(int32_t elo);

 private:
  // Whole seconds since 1970 as the tables keep them.
  static int64_t now();
  KeyValueStore& settings() const;
  sqlite3* connection(StoreFile file) const { return file == StoreFile::Database ? database_ : trackCache_; }

  KeyValueStore* settings_;
  sqlite3* database_ = nullptr;
  sqlite3* trackCache_ = nullptr;
};
