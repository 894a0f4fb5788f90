#include "app/player/database.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/base/json.h"
#include "platform/base/log.h"
#include "platform/base/paths.h"
#include "platform/foundation/date.h"
#include "platform/foundation/user_defaults.h"

namespace {

constexpr const char* kCreateTrackCache =
    "CREATE TABLE IF NOT EXISTS track_cache (id TEXT PRIMARY KEY UNIQUE, title TEXT, author TEXT, data TEXT, "
    "last_access INTEGER)";

// The tables of "db.sqlite3" created before the migration of `transactions`.
constexpr const char* kCreateMainTables[] = {
    "CREATE TABLE IF NOT EXISTS local_records (id INTEGER PRIMARY KEY AUTOINCREMENT, track TEXT, time "
    "INTEGER, "
    "ghost TEXT, reversed INTEGER, uploaded INTEGER)",
    "CREATE TABLE IF NOT EXISTS construction (id INTEGER PRIMARY KEY AUTOINCREMENT, title TEXT, data TEXT, "
    "time REAL, ghost TEXT, latitude REAL, longitude REAL, country TEXT, city TEXT, difficulty INTEGER, "
    "type INTEGER, date_updated INTEGER, length REAL, published INTEGER)",
    "CREATE TABLE IF NOT EXISTS rating (id INTEGER PRIMARY KEY, track_id TEXT, rating INTEGER)",
    "CREATE TABLE IF NOT EXISTS favourites (id INTEGER PRIMARY KEY, track_id TEXT, title TEXT, author TEXT, "
    "date_created INTEGER)",
    "CREATE TABLE IF NOT EXISTS transactions (id INTEGER PRIMARY KEY, time INTEGER, coins INTEGER, "
    "cash INTEGER, tokens INTEGER, note TEXT, uploaded INTEGER)",
    "CREATE TABLE IF NOT EXISTS event (id INTEGER PRIMARY KEY, time INTEGER, event_key TEXT, event_data "
    "TEXT, "
    "uploaded INTEGER)",
};

// The tables created after it, whether or not the file could be opened.
constexpr const char* kCreateListTables[] = {
    "CREATE TABLE IF NOT EXISTS track_lists (id INTEGER PRIMARY KEY AUTOINCREMENT, title TEXT)",
    "CREATE TABLE IF NOT EXISTS track_list_items (id INTEGER PRIMARY KEY AUTOINCREMENT, track_list_id "
    "INTEGER, "
    "track_id TEXT, track_title TEXT)",
    "CREATE TABLE IF NOT EXISTS user_rallies (id INTEGER PRIMARY KEY AUTOINCREMENT, title TEXT, "
    "published INTEGER, date_updated INTEGER, data STRING)",
    "CREATE TABLE IF NOT EXISTS custom_rallies (id INTEGER PRIMARY KEY AUTOINCREMENT, rally_id TEXT, "
    "downloaded INTEGER)",
};

constexpr const char* kAddUploadedToTransactions = "ALTER TABLE transactions ADD COLUMN uploaded INTEGER";
constexpr const char* kSelectColumnOfTable = "SELECT 1 FROM pragma_table_info(?) WHERE name = ?";

// How long a statement waits for another instance of the game to finish its write before it fails.
constexpr int kBusyTimeoutMs = 5000;

// Opens (creating when missing) the file at `path`; null after a log line when it cannot.
sqlite3* open_file(const std::string& path) {
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) == SQLITE_OK) {
    // Two instances of the game share the files: without a wait, a statement meeting the other's
    // lock fails at once and its write or read is lost.
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    return db;
  }
  LOG("Error while opening database file. '%s'", db ? sqlite3_errmsg(db) : sqlite3_errstr(SQLITE_NOMEM));
  sqlite3_close(db);
  return nullptr;
}

// Why the file is no database or is damaged (cut short, pages overwritten), as its quick check finds;
// none when it checks sound or the check fails for another reason (a lock, a missing folder).
std::optional<std::string> store_file_damage(sqlite3* db) {
  sqlite3_stmt* statement = nullptr;
  int code = sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &statement, nullptr);
  if (code == SQLITE_OK) code = sqlite3_step(statement);
  std::string reason = sqlite3_errmsg(db);
  if (code == SQLITE_ROW) {
    const unsigned char* finding = sqlite3_column_text(statement, 0);
    reason = finding ? reinterpret_cast<const char*>(finding) : "";
  }
  sqlite3_finalize(statement);
  if (code == SQLITE_ROW) return reason == "ok" ? std::nullopt : std::optional<std::string>(reason);
  const int primary = code & 0xff;
  if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB) return reason;
  return std::nullopt;
}

// Renames the damaged file aside with its journals (a journal left beside it would be played into a
// fresh file); false after a log line when it cannot be moved.
bool set_aside_damaged(const std::string& path, const std::string& damage) {
  const std::optional<std::string> aside = path_set_aside(path);
  if (!aside) {
    LOG("Database file %s is damaged (%s) and cannot be set aside (%s)", path.c_str(), damage.c_str(),
        std::strerror(errno));
    return false;
  }
  for (const char* journal : {"-journal", "-wal", "-shm"}) {
    if (path_exists(path + journal)) std::rename((path + journal).c_str(), (*aside + journal).c_str());
  }
  LOG("Database file %s is damaged (%s); set aside as %s, starting afresh", path.c_str(), damage.c_str(),
      aside->c_str());
  return true;
}

// Whether something other than a regular file stands at the path (a link counts as what it points
// to): a folder no open takes, a pipe whose first read waits for ever, a device that SQLite takes for
// an empty file and that keeps none of its writes.
bool is_no_regular_file(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode);
}

// Opens (creating when missing) the file in `folder`; null after a log line when it cannot. A damaged
// file is set aside and a fresh one made, so the store works again.
sqlite3* open_store_file(const std::string& folder, const char* name) {
  // Missing folders would make every later write fail; 0700: the files are the player's alone.
  path_make_dirs(folder, 0700);
  const std::string path = path_join(folder, name);
  if (is_no_regular_file(path) && !set_aside_damaged(path, "not a regular file")) return nullptr;
  sqlite3* db = open_file(path);
  const std::optional<std::string> damage = db ? store_file_damage(db) : std::nullopt;
  if (!damage) return db;
  sqlite3_close(db);
  set_aside_damaged(path, *damage);
  return open_file(path);
}

// Runs one schema statement; a failure is logged with `message` and creation goes on.
void run_schema_statement(sqlite3* db, const char* sql, const char* message) {
  SqlStatement statement(db, sql);
  statement.step();
  if (!statement.done()) LOG("%s '%s'", message, statement.error());
}

void create_table(sqlite3* db, const char* sql) {
  run_schema_statement(db, sql, "Error while creating table.");
}

struct SharedStore {
  std::mutex mutex;
  std::unique_ptr<Database> store;
  KeyValueStore* settings = nullptr;
};

SharedStore& shared_store() {
  static SharedStore shared;
  return shared;
}

}  // namespace

Database& Database::sharedDatabase() {
  SharedStore& shared = shared_store();
  std::lock_guard lock(shared.mutex);
  if (!shared.store) shared.store = std::make_unique<Database>(shared.settings);
  return *shared.store;
}

void Database::resetSharedDatabase(KeyValueStore* settings) {
  SharedStore& shared = shared_store();
  std::lock_guard lock(shared.mutex);
  shared.store.reset();
  shared.settings = settings;
}

Database::Database(KeyValueStore* settings) : settings_(settings) {
  std::string cache_folder = path_cache_dir();
  LOG("cache_path: %s", path_join(cache_folder, "cache.sqlite3").c_str());

  trackCache_ = open_store_file(cache_folder, "cache.sqlite3");
  if (trackCache_) create_table(trackCache_, kCreateTrackCache);

  database_ = open_store_file(path_data_dir(), "db.sqlite3");
  if (database_) {
    for (const char* sql : kCreateMainTables) create_table(database_, sql);
  }
  // A journal made before the column existed gains it; its rows read as not sent.
  if (!checkColumn("uploaded", "transactions")) {
    run_schema_statement(database_, kAddUploadedToTransactions, "Error while altering table.");
  }
  for (const char* sql : kCreateListTables) create_table(database_, sql);
}

Database::~Database() {
  sqlite3_close(database_);
  sqlite3_close(trackCache_);
}

bool Database::execUpdateQuery(const SqlQuery& query, sqlite3* db) {
  SqlStatement statement(db, query.sql);
  if (!statement.prepared()) {
    LOG("Error while creating update statement. '%s'", statement.error());
    return false;
  }
  if (statement.bind(query.values)) statement.step();
  if (!statement.done()) {
    LOG("Error while updating record. '%s'", statement.error());
    return false;
  }
  return true;
}

int64_t Database::execInsertQuery(const SqlQuery& query, sqlite3* db) {
  SqlStatement statement(db, query.sql);
  if (!statement.prepared()) {
    LOG("Error while creating insert statement. '%s'", statement.error());
    return -1;
  }
  if (statement.bind(query.values)) statement.step();
  if (!statement.done()) {
    // The statement text only: the bound values may be the player's own texts.
    LOG("Error while inserting record. '%s' %s", statement.error(), query.sql);
    return -1;
  }
  return sqlite3_last_insert_rowid(db);
}

bool Database::checkColumn(const std::string& column, const std::string& table) const {
  return sql_row_exists(database_, {kSelectColumnOfTable, {table, column}});
}

std::string Database::journalMode(StoreFile file) const {
  std::string mode;
  sql_select(connection(file), {"PRAGMA journal_mode", {}}, SqlSelectLog::Never,
             [&](const SqlStatement& row) { mode = row.columnText(0); });
  return mode;
}

int64_t Database::now() { return static_cast<int32_t>(date_now()); }

KeyValueStore& Database::settings() const {
  return settings_ ? *settings_ : UserDefaults::standardUserDefaults();
}

Json Database::getStatsForPlayer() const { return settings().objectForKey("playerStats"); }

bool Database::updateLocalPlayerStats(const Json& stats) {
  settings().setObject(stats, "playerStats");
  return true;
}

bool Database::updateLocalPlayerAvatar(int32_t avatar) {
  settings().setInteger(avatar, "playerAvatar");
  return true;
}

bool Database::updateLocalPlayerElo(int32_t elo) {
  // A key of its own: sharing "playerAvatar" would overwrite the avatar with the rating.
  settings().setInteger(elo, "playerElo");
  return true;
}
