/*
 * Feeds awkward texts through the text-taking operations of one Database and reads them back
 * through the matching readers, so a value that leaked into the SQL or was cut while being bound
 * shows up as a mismatch. One store serves the whole list of texts, so rows pile up from pass to
 * pass and the pass number doubles as the expected row id. The schemas of both files are taken
 * before the first write and compared after the last, which catches a text that ran as a
 * statement.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/player/database.h"
#include "tests/support/sqlite_file.h"
#include "tests/support/temp_player_store.h"

namespace {

// Texts that would change a statement spliced from them, or that a careless binding would cut.
std::vector<std::string> hostile_texts() {
  // The size is tested before each append, so the text ends at or just past 1,048,576 bytes, after
  // a whole copy of the line and not inside a multi-byte character.
  std::string megabyte;
  while (megabyte.size() < (1u << 20)) megabyte += "it's a \"long\" one; -- ' OR 1=1; Žluťoučký kůň 🏁\n";
  return {
      "O'Brien's \"track\"",
      "x'); DROP TABLE construction; --",
      "'; DELETE FROM favourites WHERE '1'='1",
      "-- only a comment",
      "semi;colons;;",
      "Ελληνικά, 日本語, Čeština, emoji 🏎️",
      "?, ?2, :name, @p, $v",
      megabyte,
  };
}

TEST(DatabaseBinding, HostileTextsRoundTripUnchangedAndLeaveTheSchemaIntact) {
  TempPlayerStore store;
  Database& db = store.database();
  // Read after database() has opened the store, so the schema already holds the created tables.
  std::string main_schema = SqliteFile(store.databasePath()).schema();
  std::string cache_schema = SqliteFile(store.cachePath()).schema();

  int32_t n = 0;
  for (const std::string& text : hostile_texts()) {
    SCOPED_TRACE(text.substr(0, 40));
    // Each pass adds one track list and one rally, so n is also the id of the newest of each: 1
    // for the first text, 8 for the last.
    ++n;
    // Every operation that takes a text, read back through its reader.
    int64_t track =
        db.insertConstructionTrack({{"title", text}, {"data", text}, {"country", text}, {"city", text}});
    ASSERT_GT(track, 0);
    Json own = db.getConstructionTrackForId(static_cast<int32_t>(track));
    for (const char* key : {"title", "data", "country", "city"}) EXPECT_EQ(own[key], text) << key;
    // The city gets a different text from the one inserted, so reading it back proves the update
    // and not the insert.
    ASSERT_TRUE(db.updateConstructionTrackWithId(static_cast<int32_t>(track),
                                                 {{"ghost", text}, {"city", text + "!"}}));
    own = db.getConstructionTrackForId(static_cast<int32_t>(track));
    EXPECT_EQ(own["ghost"], text);
    EXPECT_EQ(own["city"], text + "!");

    ASSERT_GT(db.setRecordOnTrack(text, 100 + n, text, 1, false), 0);
    EXPECT_EQ(db.getRecordTimeOnTrack(text, 1), 100 + n);
    EXPECT_EQ(db.getUnsentRecords().back()["ghost"], text);
    EXPECT_EQ(db.getUnsentRecords().back()["track_id"], text);

    ASSERT_GT(db.insertCachedTrackWithId(text, text, text, text), 0);
    EXPECT_EQ(db.getCachedTrackForId(text),
              (Json{{"title", text}, {"author", text}, {"data", text}, {"track_id", text}, {"id", text}}));
    EXPECT_TRUE(db.updateCachedTrackAccessForId(text));

    ASSERT_GT(db.insertRatingForTrack(text, n), 0);
    EXPECT_TRUE(db.checkRatingForTrack(text));
    ASSERT_GT(db.insertFavouriteTrackWithId(text, text, text), 0);
    EXPECT_TRUE(db.checkFavouriteTrackForId(text));

    ASSERT_TRUE(db.addTransactionCoins(n, 0, 0, text));
    EXPECT_EQ(db.getTransactions().back()["note"], text);
    ASSERT_TRUE(db.addEvent(text, {{"text", text}}));
    EXPECT_EQ(db.getUnsentEvents().back()["event_key"], text);
    // The event data comes back as JSON text, so the value has to survive both JSON escaping and
    // binding.
    EXPECT_EQ(Json::parse(db.getUnsentEvents().back()["event_data"].get<std::string>())["text"], text);

    ASSERT_TRUE(db.insertTrackList(text));
    ASSERT_TRUE(db.editTrackList(n, text + "?"));
    ASSERT_TRUE(db.insertTrackListItem(text, text, n));
    // Lists come back newest first, so index 0 is the list of this pass.
    Json list = db.getTrackLists()[0];
    EXPECT_EQ(list["title"], text + "?");
    EXPECT_EQ(list["tracks"][0]["id"], text);
    EXPECT_EQ(list["tracks"][0]["title"], text);

    std::string rally_data = Json{{"name", text}}.dump();
    ASSERT_TRUE(db.insertRally(text, rally_data));
    EXPECT_EQ(db.getRally(n), (Json{{"id", n}, {"title", text}, {"data", {{"name", text}}}}));
    ASSERT_TRUE(db.editRally(n, text + ";", rally_data));
    EXPECT_EQ(db.getRally(n)["title"], text + ";");
    ASSERT_TRUE(db.insertCustomRally(text));
    EXPECT_TRUE(db.getCustomRally(text));

    // Deleting by such an id removes that row only.
    ASSERT_TRUE(db.deleteFavouriteTrackWithId(text));
    EXPECT_FALSE(db.checkFavouriteTrackForId(text));
  }
  // One row per pass must remain in these tables; a DELETE or DROP that ran from a text would
  // lower a count.
  EXPECT_EQ(db.getConstructionTracksCount(), n);
  EXPECT_EQ(db.getRecordsCount(), n);
  EXPECT_EQ(db.getCachedTracks().size(), static_cast<size_t>(n));
  EXPECT_EQ(db.getTransactions().size(), static_cast<size_t>(n));
  EXPECT_EQ(SqliteFile(store.databasePath()).schema(), main_schema);
  EXPECT_EQ(SqliteFile(store.cachePath()).schema(), cache_schema);
}

}  // namespace
