/*
 * Checks how Database creates, upgrades, reopens and recovers its two files, the main database and
 * the track cache. The tests work on a TempPlayerStore of their own: the disk is prepared first,
 * the next database() call opens the files, and restart() closes them so that a later call opens
 * them again. SqliteFile looks at the files through a separate connection, without going through
 * the store's readers. LogCapture has to exist before the call whose log lines are checked.
 * Trouble with one file is expected to leave the tables of the other working.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/player/database.h"
#include "platform/base/paths.h"
#include "tests/support/log_capture.h"
#include "tests/support/sqlite_file.h"
#include "tests/support/temp_player_store.h"

namespace {

// "name TYPE" of every column of the table, in declared order.
std::string columns_of(SqliteFile& file, const std::string& table) {
  std::string text;
  // The separator goes in front of each column but the first, giving for example "id INTEGER,
  // title TEXT". A table that does not exist yields no rows and so an empty string, which fails
  // the comparison. The table name is spliced into the SQL, so pass plain names only.
  for (const auto& row :
       file.rows("SELECT name, type FROM pragma_table_info('" + table + "') ORDER BY cid")) {
    text += (text.empty() ? "" : ", ") + row[0] + " " + row[1];
  }
  return text;
}

unsigned folder_mode(const std::string& path) {
  // Zeroed first, so a failed stat returns mode 0 and the caller's comparison fails as well.
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  // The mask drops the file type bits: a folder's 040700 becomes 0700.
  return info.st_mode & 0777;
}

TEST(DatabaseFiles, FreshInstallCreatesBothFilesWithEveryTableAndItsColumnsInOrder) {
  TempPlayerStore store;
  LogCapture log;
  store.database();
  // The message after << is evaluated only when the check fails, so back() is not called on an
  // empty log when nothing was logged.
  EXPECT_FALSE(log.contains("Error")) << log.lines().back();
  // The folders did not exist: both are made private to the player.
  EXPECT_EQ(folder_mode(path_data_dir()), 0700u);
  EXPECT_EQ(folder_mode(path_cache_dir()), 0700u);

  struct Case {
    // Picks the file the table must be in: true for the cache, false for the main database.
    bool cache;
    const char* table;
    const char* columns;
  };
  const Case cases[] = {
      {true, "track_cache", "id TEXT, title TEXT, author TEXT, data TEXT, last_access INTEGER"},
      {false, "local_records",
       "id INTEGER, track TEXT, time INTEGER, ghost TEXT, reversed INTEGER, uploaded INTEGER"},
      {false, "construction",
       "id INTEGER, title TEXT, data TEXT, time REAL, ghost TEXT, latitude REAL, longitude REAL, country "
       "TEXT, "
       "city TEXT, difficulty INTEGER, type INTEGER, date_updated INTEGER, length REAL, published INTEGER"},
      {false, "rating", "id INTEGER, track_id TEXT, rating INTEGER"},
      {false, "favourites", "id INTEGER, track_id TEXT, title TEXT, author TEXT, date_created INTEGER"},
      {false, "transactions",
       "id INTEGER, time INTEGER, coins INTEGER, cash INTEGER, tokens INTEGER, note TEXT, uploaded INTEGER"},
      {false, "event", "id INTEGER, time INTEGER, event_key TEXT, event_data TEXT, uploaded INTEGER"},
      {false, "track_lists", "id INTEGER, title TEXT"},
      {false, "track_list_items", "id INTEGER, track_list_id INTEGER, track_id TEXT, track_title TEXT"},
      {false, "user_rallies", "id INTEGER, title TEXT, published INTEGER, date_updated INTEGER, data STRING"},
      {false, "custom_rallies", "id INTEGER, rally_id TEXT, downloaded INTEGER"},
  };
  SqliteFile cache(store.cachePath());
  SqliteFile main(store.databasePath());
  // The column lists are compared as whole strings, so a column added, dropped, reordered or given
  // another type fails here. A deliberate schema change has to update the table of cases too.
  for (const Case& c : cases) {
    EXPECT_EQ(columns_of(c.cache ? cache : main, c.table), c.columns) << c.table;
  }
  EXPECT_EQ(cache.value("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table'"), "1");
  // sqlite_sequence comes with the AUTOINCREMENT tables.
  EXPECT_EQ(
      main.value("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name != 'sqlite_sequence'"),
      "10");
  // SQLite makes its own indexes for UNIQUE and for non-integer primary keys, and these have a
  // null sql. The condition leaves them out and counts just those made by CREATE INDEX.
  EXPECT_EQ(cache.value("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL"), "0");
}

TEST(DatabaseFiles, SecondStartChangesNothing) {
  TempPlayerStore store;
  // A row in each file, so a second start that recreated a table would be noticed by the counts at
  // the end as well as by the schema.
  store.database().insertCachedTrackWithId("t1", "{}", "author", "title");
  store.database().addTransactionCoins(1, 2, 3, "note");
  store.restart();
  std::string main_before = SqliteFile(store.databasePath()).schema();
  std::string cache_before = SqliteFile(store.cachePath()).schema();

  // Starts after the restart, so it holds the lines of the second opening alone.
  LogCapture log;
  store.database();
  EXPECT_FALSE(log.contains("Error"));
  EXPECT_EQ(SqliteFile(store.databasePath()).schema(), main_before);
  EXPECT_EQ(SqliteFile(store.cachePath()).schema(), cache_before);
  EXPECT_EQ(store.database().getCachedTracks().size(), 1u);
  EXPECT_EQ(store.database().getTransactions().size(), 1u);
}

TEST(DatabaseFiles, OldTransactionsTableGainsUploadedAndKeepsItsRowsAsNotSent) {
  TempPlayerStore store;
  // The store has not been opened yet, so the folder must be made by hand before SqliteFile can
  // create a file in it.
  ASSERT_TRUE(path_make_dirs(path_data_dir()));
  {
    // The enclosing block closes this connection before the store opens the same file.
    SqliteFile old(store.databasePath());
    old.exec(
        "CREATE TABLE transactions (id INTEGER PRIMARY KEY, time INTEGER, coins INTEGER, cash INTEGER, "
        "tokens INTEGER, note TEXT);"
        "INSERT INTO transactions VALUES (1, 100, 5, 0, 0, 'first'), (2, 200, 0, 7, 0, 'second');");
  }
  LogCapture log;
  Database& db = store.database();
  EXPECT_FALSE(log.contains("Error"));
  EXPECT_TRUE(db.checkColumn("uploaded", "transactions"));
  Json unsent = db.getUnsentTransactions();
  // The old rows never had a value for the new column, yet both must count as unsent; otherwise
  // transactions made before the upgrade would not be offered for sending.
  ASSERT_EQ(unsent.size(), 2u);
  EXPECT_EQ(unsent[0]["note"], "first");
  EXPECT_EQ(unsent[1]["cash"], 7);
  EXPECT_EQ(db.getTransactions().size(), 2u);
  // The added column lands at the end, which gives an upgraded table the same column order as a
  // fresh install.
  SqliteFile file(store.databasePath());
  EXPECT_EQ(
      columns_of(file, "transactions"),
      "id INTEGER, time INTEGER, coins INTEGER, cash INTEGER, tokens INTEGER, note TEXT, uploaded INTEGER");
}

// Each way the cache file can be out of reach leaves the other ten tables working.
TEST(DatabaseFiles, UnopenableCacheAnswersNullFalseOrMinusOneAndTheOtherTablesWork) {
  struct Case {
    const char* name;
    const char* log_line;
    // Prepares the disk so that the cache cannot be opened; it gets the store before anything has
    // opened its files.
    std::function<void(const TempPlayerStore&)> spoil;
  };
  const Case cases[] = {
      {"a file in place of the cache folder",
       "Error while opening database file. 'unable to open database file'",
       [](const TempPlayerStore&) {
         // Only the parent is created, and then an ordinary file takes the path of the cache
         // folder itself. The folder can then not be made, and no database file can be opened
         // below it.
         std::filesystem::create_directories(std::filesystem::path(path_cache_dir()).parent_path());
         std::ofstream(path_cache_dir()) << "not a folder";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempPlayerStore store;
    // Has to come before the first database() call, which is the one that opens the files.
    c.spoil(store);
    LogCapture log;
    Database& db = store.database();
    EXPECT_TRUE(log.contains(c.log_line)) << log.lines().back();

    // The failure value follows the return type: -1 for a row id, false for a success flag, null
    // for JSON.
    EXPECT_EQ(db.insertCachedTrackWithId("t1", "{}", "a", "b"), -1);
    EXPECT_FALSE(db.updateCachedTrackAccessForId("t1"));
    EXPECT_TRUE(db.getCachedTrackForId("t1").is_null());
    EXPECT_TRUE(db.getCachedTracks().is_null());

    // One write goes to each of the ten tables of the main file, and the readers below then expect
    // exactly that one row.
    EXPECT_GT(db.setRecordOnTrack("t1", 100, "{}", 1, false), 0);
    EXPECT_GT(db.insertConstructionTrack({{"title", "mine"}}), 0);
    EXPECT_GT(db.insertRatingForTrack("t1", 4), 0);
    EXPECT_GT(db.insertFavouriteTrackWithId("t1", "a", "b"), 0);
    EXPECT_TRUE(db.addTransactionCoins(1, 0, 0, "n"));
    EXPECT_TRUE(db.addEvent("e", nullptr));
    EXPECT_TRUE(db.insertTrackList("list"));
    // The 1 is the id of the list inserted just above, the first in a new file; the item is read
    // back under that list further down.
    EXPECT_TRUE(db.insertTrackListItem("t1", "b", 1));
    EXPECT_TRUE(db.insertRally("rally", "{}"));
    EXPECT_TRUE(db.insertCustomRally("r1"));
    EXPECT_EQ(db.getRecordsCount(), 1);
    EXPECT_EQ(db.getConstructionTracks().size(), 1u);
    EXPECT_TRUE(db.checkRatingForTrack("t1"));
    EXPECT_TRUE(db.checkFavouriteTrackForId("t1"));
    EXPECT_EQ(db.getUnsentTransactions().size(), 1u);
    EXPECT_EQ(db.getUnsentEvents().size(), 1u);
    EXPECT_EQ(db.getTrackLists()[0]["tracks"].size(), 1u);
    EXPECT_EQ(db.getUnpublishedRallies().size(), 1u);
    EXPECT_TRUE(db.getCustomRally("r1"));
  }
}

// The names in the file's folder that begin with the file's own name.
std::vector<std::string> names_beside(const std::string& path) {
  std::vector<std::string> names;
  const std::filesystem::path file(path);
  for (const auto& entry : std::filesystem::directory_iterator(file.parent_path())) {
    const std::string name = entry.path().filename().string();
    // Matching by prefix also picks up journals and further copies, so a caller that expects two
    // names rules those out too.
    if (name.starts_with(file.filename().string())) names.push_back(name);
  }
  // The directory iterator gives no fixed order. After sorting, the bare file name stands before
  // any longer name that starts with it, so callers can take names[1] as the file set aside.
  std::sort(names.begin(), names.end());
  return names;
}

TEST(DatabaseFiles, ADamagedFileIsSetAsideWithALogLineAndAFreshOneWorks) {
  enum class Damage { kGarbage, kCutShort, kGarbagePageInside };
  struct Case {
    const char* what;
    bool cache;
    // The three kinds differ in how far a reader gets: no valid header at all, a valid header with
    // pages missing, and a readable start with a broken page further in.
    Damage damage;
  };
  const Case cases[] = {{"a garbage cache", true, Damage::kGarbage},
                        {"a cut-short cache", true, Damage::kCutShort},
                        {"a cache with a garbage page inside", true, Damage::kGarbagePageInside},
                        {"a garbage database", false, Damage::kGarbage},
                        {"a cut-short database", false, Damage::kCutShort},
                        {"a database with a garbage page inside", false, Damage::kGarbagePageInside}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempPlayerStore store;
    const std::string path = c.cache ? store.cachePath() : store.databasePath();
    // Enough rows for many pages, then the file damaged while closed.
    const std::string filler(3000, 'y');
    for (int i = 0; i < 100; ++i) {
      ASSERT_GT(store.database().insertCachedTrackWithId("t" + std::to_string(i), filler, "a", "b"), 0);
      ASSERT_GT(store.database().insertConstructionTrack({{"title", "mine"}, {"data", filler}}), 0);
    }
    // Closes both files, so no open connection can write over the damage or hold on to the old
    // contents.
    store.restart();
    std::string damaged;
    switch (c.damage) {
      case Damage::kGarbage:
        // Truncates the file and leaves 4,096 bytes that do not begin with SQLite's header. The
        // temporary stream is closed at the end of the statement, so the bytes are on disk before
        // the file is read below.
        std::ofstream(path, std::ios::trunc) << std::string(4096, 'x');
        break;
      case Damage::kCutShort:
        // The header survives but describes twice as many pages as the file still has.
        std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2);
        break;
      case Damage::kGarbagePageInside: {
        // The schema on the first page reads; a table's page past it does not.
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        // Opening for both reading and writing keeps the contents, so this overwrites in place and
        // the size stays the same. In a file of 400,000 bytes, the garbage would cover bytes
        // 200,000 to 204,095.
        file.seekp(static_cast<std::streamoff>(std::filesystem::file_size(path) / 2));
        file << std::string(4096, 'x');
        break;
      }
    }
    // Taken after the damage and before the store opens the file, as the reference for the
    // comparison with the copy set aside.
    ASSERT_TRUE(path_read_file(path, &damaged));

    LogCapture log;
    Database& db = store.database();
    // Recovery is reported in its own words; a line with "Error" would mean that opening or
    // creating tables failed on the way.
    EXPECT_FALSE(log.contains("Error")) << log.lines().back();
    const std::vector<std::string> names = names_beside(path);
    // Must stop the test on failure, because names[1] is read next.
    ASSERT_EQ(names.size(), 2u) << "the fresh file and the damaged one";
    const std::string aside = (std::filesystem::path(path).parent_path() / names[1]).string();
    EXPECT_TRUE(names[1].starts_with(std::filesystem::path(path).filename().string() + ".damaged-"))
        << names[1];
    EXPECT_TRUE(log.contains("Database file " + path + " is damaged")) << log.lines().front();
    EXPECT_TRUE(log.contains("set aside as " + aside + ", starting afresh"));
    std::string kept;
    ASSERT_TRUE(path_read_file(aside, &kept));
    EXPECT_EQ(kept, damaged) << "the damaged bytes are kept as they were";

    // The fresh file takes writes, and a restart finds it sound and leaves it alone.
    EXPECT_GT(db.insertCachedTrackWithId("new", "{}", "a", "b"), 0);
    EXPECT_GT(db.insertConstructionTrack({{"title", "new"}}), 0);
    store.restart();
    // A new capture, because the first one already holds the line about the damage.
    LogCapture again;
    EXPECT_EQ(store.database().getCachedTrackForId("new")["title"], "b");
    EXPECT_FALSE(again.contains("damaged"));
    // Still two names: the second start set nothing more aside and did not remove the damaged
    // copy.
    EXPECT_EQ(names_beside(path).size(), 2u);
  }
}

// A store file that is no regular file is judged by what it is: a link to /dev/zero (an empty file to
// SQLite, which took every write and kept none), a pipe (whose first read waited for ever) or a
// folder (which no open could take) is set aside as it is, and a fresh file keeps what is written.
TEST(DatabaseFiles, AStoreFileThatIsNoRegularFileIsSetAsideAndAFreshOneKeepsItsRows) {
  namespace fs = std::filesystem;
  struct Kind {
    const char* name;
    // Puts the odd entry at the exact path where the store will look for its file.
    std::function<void(const std::string& path)> put;
  };
  const Kind kinds[] = {
      {"a link to /dev/zero", [](const std::string& path) { fs::create_symlink("/dev/zero", path); }},
      {"a pipe", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
      {"a folder", [](const std::string& path) { fs::create_directories(path + "/inside"); }},
  };
  for (const Kind& kind : kinds) {
    // Each kind is tried in place of either file, six cases in all, each with a new store.
    for (const bool cache : {false, true}) {
      SCOPED_TRACE(std::string(kind.name) + (cache ? " as the cache" : " as the database"));
      TempPlayerStore store;
      const std::string path = cache ? store.cachePath() : store.databasePath();
      // Nothing has opened the store yet, so the folder that is to hold the entry must be made
      // first.
      fs::create_directories(fs::path(path).parent_path());
      kind.put(path);

      LogCapture log;
      if (cache) {
        // The database() call inside this line opens the files and does the setting aside; the
        // insert then goes to the fresh file.
        EXPECT_GT(store.database().insertCachedTrackWithId("t1", "{}", "a", "kept"), 0);
      } else {
        EXPECT_GT(store.database().insertConstructionTrack({{"title", "kept"}}), 0);
      }
      EXPECT_TRUE(log.contains("Database file " + path + " is damaged (not a regular file)"));
      const std::vector<std::string> names = names_beside(path);
      ASSERT_EQ(names.size(), 2u) << "the fresh file and the one set aside";
      // symlink_status does not follow links, so a link left at this path would be seen as a link
      // and fail, whatever it points to.
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path)));

      // Reading after a restart shows that the row reached the disk and was not merely held by the
      // open connection.
      store.restart();
      if (cache) {
        EXPECT_EQ(store.database().getCachedTrackForId("t1")["title"], "kept");
      } else {
        EXPECT_EQ(store.database().getConstructionTracks().size(), 1u);
      }
    }
  }
}

TEST(DatabaseFiles, UnopenableDatabaseFileAnswersFailuresAndTheCacheWorks) {
  TempPlayerStore store;
  std::filesystem::create_directories(std::filesystem::path(path_data_dir()).parent_path());
  // An ordinary file stands where the data folder should be, so the main file cannot be opened,
  // while the cache folder has its own path and stays usable.
  std::ofstream(path_data_dir()) << "not a folder";
  LogCapture log;
  Database& db = store.database();
  // All three lines are expected because a failed open does not stop the start: altering and
  // creating tables are still tried, and each logs its own failure.
  EXPECT_TRUE(log.contains("Error while opening database file. 'unable to open database file'"));
  EXPECT_TRUE(log.contains("Error while altering table. 'unable to open database file'"));
  EXPECT_TRUE(log.contains("Error while creating table. 'unable to open database file'"));

  // Callers get a plain answer in place of a crash: 0 for a count or a time, null for JSON, -1 for
  // a new row id and false for a flag.
  EXPECT_EQ(db.getRecordsCount(), 0);
  EXPECT_EQ(db.getRecordTimeOnTrack("t1", 1), 0);
  EXPECT_TRUE(db.getRecordOnTrack("t1", 1).is_null());
  EXPECT_EQ(db.setRecordOnTrack("t1", 100, "{}", 1, false), -1);
  EXPECT_TRUE(db.getUnsentRecords().is_null());
  EXPECT_EQ(db.insertConstructionTrack({{"title", "lost"}}), -1);
  EXPECT_FALSE(db.updateConstructionTrackWithId(1, Json::object()));
  EXPECT_TRUE(db.getConstructionTracks().is_null());
  EXPECT_TRUE(db.getConstructionRecordForTrack(1).is_null());
  EXPECT_FALSE(db.checkFavouriteTrackForId("t1"));
  EXPECT_FALSE(db.addTransactionCoins(1, 0, 0, "n"));
  EXPECT_TRUE(db.getUnsentEvents().is_null());
  EXPECT_FALSE(db.deleteTrackList(1));
  EXPECT_TRUE(db.getTrackLists().is_null());
  EXPECT_TRUE(db.getRally(1).is_null());
  EXPECT_FALSE(db.getCustomRally("r1"));

  // The first row of a new cache gets row id 1, so the insert really took place.
  EXPECT_EQ(db.insertCachedTrackWithId("t1", "{}", "a", "b"), 1);
  EXPECT_EQ(db.getCachedTracks().size(), 1u);
}

TEST(DatabaseFiles, DuplicateCacheIdAnswersMinusOneLogsTheStatementAndKeepsTheStoredRow) {
  TempPlayerStore store;
  Database& db = store.database();
  ASSERT_EQ(db.insertCachedTrackWithId("t1", "{\"first\":1}", "first author", "First"), 1);
  LogCapture log;
  EXPECT_EQ(db.insertCachedTrackWithId("t1", "{\"second\":2}", "second author", "Second"), -1);
  // A refused insert logs exactly one line, so the checks on its text below cover all that was
  // logged.
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_TRUE(
      log.contains("Error while inserting record. 'UNIQUE constraint failed: track_cache.id' "
                   "INSERT INTO track_cache (id, title, author, data, last_access) VALUES (?, ?, ?, ?, ?)"));
  // The statement is logged with its placeholders, never with the player's values.
  EXPECT_FALSE(log.contains("second author"));
  EXPECT_FALSE(log.contains("Second"));
  // The first row must be whole: an insert that replaced on conflict would show the second title,
  // author and data here.
  Json kept = db.getCachedTrackForId("t1");
  EXPECT_EQ(kept["title"], "First");
  EXPECT_EQ(kept["author"], "first author");
  EXPECT_EQ(kept["data"], "{\"first\":1}");
}

TEST(DatabaseFiles, BothConnectionsKeepAJournalOnDisk) {
  TempPlayerStore store;
  for (StoreFile file : {StoreFile::Database, StoreFile::TrackCache}) {
    std::string mode = store.database().journalMode(file);
    // SQLite's other two modes, "memory" and "off", keep no journal on disk, and a process that
    // dies in the middle of a write can then leave a corrupt file.
    EXPECT_TRUE(mode == "delete" || mode == "truncate" || mode == "persist" || mode == "wal") << mode;
  }
}

// Every table written, the store closed and opened again, every reader answers the same.
TEST(DatabaseFiles, DataSurvivesARestart) {
  TempPlayerStore store;
  Database& db = store.database();
  // Nested values, an array and an object, are stored along with the time, so the comparison also
  // covers how they are turned into text and back.
  ASSERT_GT(db.setRecordOnTrack("t1",
                                {{"time", 1234},
                                 {"checkpoints", {500, 900}},
                                 {"replay", "[4,2,\"eJw=\"]"},
                                 {"car_data", {{"car", 3}}}},
                                1, false),
            0);
  ASSERT_GT(db.insertConstructionTrack({{"title", "Own"},
                                        {"data", "{\"road\":[]}"},
                                        {"latitude", 49.5},
                                        {"longitude", 14.25},
                                        {"country", "CZ"},
                                        {"city", "Tábor"},
                                        {"difficulty", 2},
                                        {"type", 1},
                                        {"length", 1500.5}}),
            0);
  ASSERT_GT(db.insertCachedTrackWithId("s1", "{\"data\":1}", "someone", "Downloaded"), 0);
  ASSERT_GT(db.insertRatingForTrack("s1", 5), 0);
  ASSERT_GT(db.insertFavouriteTrackWithId("s1", "someone", "Downloaded"), 0);
  ASSERT_TRUE(db.addTransactionCoins(10, 20, 30, "bought"));
  ASSERT_TRUE(db.addEvent("race", {{"track", "s1"}}));
  ASSERT_TRUE(db.insertTrackList("Favourite dirt"));
  // Belongs to list 1, the one inserted just before; the lists are read back together with their
  // items.
  ASSERT_TRUE(db.insertTrackListItem("s1", "Downloaded", 1));
  ASSERT_TRUE(db.insertRally("Rally", "{\"stages\":[1,2]}"));
  ASSERT_TRUE(db.insertCustomRally("r9"));
  db.updateLocalPlayerStats({{"races", 3}});

  auto snapshot = [&store] {
    // Asks the store anew on each call, because restart() closes the Database that the reference
    // above was taken from.
    Database& d = store.database();
    return Json{{"record", d.getRecordOnTrack("t1", 1)},
                {"unsent_records", d.getUnsentRecords()},
                {"construction", d.getConstructionTrackForId(1)},
                {"construction_list", d.getConstructionTracks()},
                {"cache", d.getCachedTracks()},
                {"cached", d.getCachedTrackForId("s1")},
                {"rated", d.checkRatingForTrack("s1")},
                {"favourites", d.getFavouriteTracks()},
                {"transactions", d.getTransactions()},
                {"events", d.getUnsentEvents()},
                {"lists", d.getTrackLists()},
                {"rallies", d.getUnpublishedRallies()},
                {"rally", d.getRally(1)},
                {"custom", d.getCustomRally("r9")},
                {"stats", d.getStatsForPlayer()}};
  };
  Json before = snapshot();
  // Without this check a reader that answered null, false or an empty list both times would pass
  // the comparison below and prove nothing.
  for (const auto& [name, value] : before.items()) {
    EXPECT_FALSE(value.is_null() || value == false || value.empty()) << name;
  }
  store.restart();
  // The whole JSON objects are compared, so a changed value, type or row order in any reader's
  // answer fails.
  EXPECT_EQ(snapshot(), before);
}

}  // namespace
