/*
 * Runs the operations of a Database on a temporary store and checks both what they return and what
 * they leave in the SQLite files. The usual path is to write through db(), overwrite dates or
 * flags through raw() or rawCache(), and read back through db(); planting the dates by hand makes
 * the expected order of a list definite. Expected ids such as 1, 2 and 3 count on a store that
 * starts empty, so the order of inserts within a test matters. Player avatar and rating are looked
 * up in the store's settings, not in a table.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <nlohmann/json.hpp>

#include "app/player/database.h"
#include "platform/foundation/date.h"
#include "tests/support/log_capture.h"
#include "tests/support/sqlite_file.h"
#include "tests/support/temp_player_store.h"

namespace {

// GoogleTest builds a new fixture object for each test, so store_ is new as well. Tests rely on
// this when they expect the first insert to get id 1.
class DatabaseStatements : public testing::Test {
 protected:
  Database& db() { return store_.database(); }
  // A direct connection to "db.sqlite3", to set up rows the operations cannot make.
  SqliteFile raw() { return SqliteFile(store_.databasePath()); }
  SqliteFile rawCache() { return SqliteFile(store_.cachePath()); }
  // The cast drops any fraction, so the result compares with a stored whole number. Both may fall
  // in the same unit, hence >= and <= in the tests.
  static int64_t now() { return static_cast<int64_t>(date_now()); }

  TempPlayerStore store_;
};

// JSON text for an array of two numbers and one string. A replay goes in and comes out as text
// like this, but is stored as a nested array.
const char* const kReplay = "[4,120,\"eJzLSM3JyQcABiwCFQ==\"]";

TEST_F(DatabaseStatements, LocalRecords) {
  Json run = {{"time", 6543},
              {"checkpoints", {1200, 2400.5, 3600}},
              {"replay", kReplay},
              {"car_data", {{"car", 7}, {"paint", {0.5, 0.25, 1}}}}};
  int64_t forward = db().setRecordOnTrack("track-a", run, 1, false);
  int64_t reversed = db().setRecordOnTrack("track-a", 7000, "{}", 2, true);
  ASSERT_GT(forward, 0);
  ASSERT_GT(reversed, forward);
  EXPECT_EQ(db().getRecordsCount(), 2);

  // The two directions of a track are separate records.
  struct TimeCase {
    const char* track;
    int32_t direction;
    int64_t time;
  };
  for (const TimeCase& c : {TimeCase{"track-a", 1, 6543}, TimeCase{"track-a", 2, 7000},
                            TimeCase{"track-b", 1, 0}, TimeCase{"track-b", 2, 0}}) {
    EXPECT_EQ(db().getRecordTimeOnTrack(c.track, c.direction), c.time) << c.track << " " << c.direction;
  }
  EXPECT_TRUE(db().getRecordOnTrack("track-b", 1).is_null());

  // Written and read back: the same checkpoints and car, a replay text that parses to the same array.
  Json record = db().getRecordOnTrack("track-a", 1);
  EXPECT_EQ(record["id"], forward);
  // The type needs its own check, since nlohmann compares numbers by value and an integer 6543
  // would equal 6543.0 too.
  EXPECT_TRUE(record["time"].is_number_float());
  EXPECT_EQ(record["time"], 6543.0);
  EXPECT_EQ(record["checkpoints"], run["checkpoints"]);
  EXPECT_EQ(record["car_data"], run["car_data"]);
  EXPECT_EQ(Json::parse(record["replay"].get<std::string>()), Json::parse(kReplay));
  // The stored ghost nests the parsed replay rather than quoting its text.
  Json stored = Json::parse(raw().value("SELECT ghost FROM local_records WHERE id = 1"));
  EXPECT_EQ(stored["replay"], Json::parse(kReplay));

  // A ghost without parts, or one that does not parse, gives a record with only its id and time.
  struct GhostCase {
    const char* name;
    Json values;
    // When null, the case goes through the JSON overload with values; otherwise this text is
    // stored with time 10 and values is not used.
    const char* ghost_text;
  };
  const GhostCase ghosts[] = {
      {"no parts", {{"time", 10}}, nullptr},
      {"a replay that does not parse", {{"time", 10}, {"replay", "[4, broken"}}, nullptr},
      {"a ghost text that does not parse", nullptr, "{not json"},
  };
  for (const GhostCase& c : ghosts) {
    SCOPED_TRACE(c.name);
    int64_t id = c.ghost_text ? db().setRecordOnTrack("ghosts", 10, c.ghost_text, 1, false)
                              : db().setRecordOnTrack("ghosts", c.values, 1, false);
    ASSERT_GT(id, 0);
    Json read = db().getRecordOnTrack("ghosts", 1);
    EXPECT_EQ(read, (Json{{"id", id}, {"time", 10.0}}));
    // The row has to go before the next case, which must read its own record, and before the
    // unsent list below, where these rows with uploaded false would raise the expected count of 2.
    raw().exec("DELETE FROM local_records WHERE track = 'ghosts'");
  }

  // Updates and the unsent list (uploaded 0, in table order).
  EXPECT_TRUE(db().updateRecordWithId(static_cast<int32_t>(reversed), false));
  Json unsent = db().getUnsentRecords();
  ASSERT_EQ(unsent.size(), 2u);
  // The list hands out the ghost as the stored text, not parsed, and reversed holds the direction
  // number: 1 for the forward record here, not a true or false.
  EXPECT_EQ(unsent[0], (Json{{"record_id", forward},
                             {"track_id", "track-a"},
                             {"time", 6543},
                             {"ghost", raw().value("SELECT ghost FROM local_records WHERE id = 1")},
                             {"reversed", 1}}));
  EXPECT_EQ(unsent[1]["record_id"], reversed);
  // Without car_data, this value shows that an update replaces the whole ghost instead of merging
  // its parts. The uploaded key sets the flag, so the row leaves the unsent list.
  Json better = {{"time", 6000}, {"checkpoints", {1000}}, {"replay", "[4,1,\"\"]"}, {"uploaded", true}};
  EXPECT_TRUE(db().updateRecordWithId(static_cast<int32_t>(forward), better));
  EXPECT_TRUE(db().updateRecordWithId(static_cast<int32_t>(reversed), 6900, "{\"checkpoints\":[1]}", true));
  EXPECT_TRUE(db().getUnsentRecords().empty());
  record = db().getRecordOnTrack("track-a", 1);
  EXPECT_EQ(record["time"], 6000.0);
  EXPECT_EQ(record["checkpoints"], better["checkpoints"]);
  EXPECT_FALSE(record.contains("car_data"));
  EXPECT_EQ(db().getRecordOnTrack("track-a", 2)["checkpoints"], Json::array({1}));
}

TEST_F(DatabaseStatements, ConstructionTracks) {
  Json values = {
      {"title", "Hill climb"}, {"data", "{\"road\":[]}"}, {"latitude", 49.25}, {"longitude", -14.5},
      {"country", "CZ"},       {"city", "Písek"},         {"difficulty", 2},   {"type", 3},
      {"length", 1234.5}};
  int64_t before = now();
  int64_t id = db().insertConstructionTrack(values);
  ASSERT_GT(id, 0);
  Json track = db().getConstructionTrackForId(static_cast<int32_t>(id));
  EXPECT_GE(track["date_updated"].get<int64_t>(), before);
  EXPECT_LE(track["date_updated"].get<int64_t>(), now());
  // The date differs from run to run, so once its range is checked it is removed and the remaining
  // keys can be compared exactly.
  track.erase("date_updated");
  // time and ghost were not among the inserted values: a new track starts with 0 and an empty
  // object, written as text.
  EXPECT_EQ(track, (Json{{"id", id},
                         {"title", "Hill climb"},
                         {"data", "{\"road\":[]}"},
                         {"time", 0},
                         {"ghost", "{}"},
                         {"latitude", 49.25},
                         {"longitude", -14.5},
                         {"country", "CZ"},
                         {"city", "Písek"},
                         {"difficulty", 2},
                         {"type", 3},
                         {"length", 1234.5}}));
  EXPECT_TRUE(db().getConstructionTrackForId(999).is_null());

  // A fresh track has no test-run record; later ghosts decide by their time and their three parts.
  struct RecordCase {
    const char* name;
    Json values;
    bool has_record;
  };
  const char* full_ghost = "{\"car_data\":{\"car\":1},\"checkpoints\":[5],\"replay\":\"[4,1,\\\"\\\"]\"}";
  // The cases run in order on one row and build on each other. The second leaves time at 4200, so
  // in the third and fourth it is the ghost alone that makes the record null; the fifth restores
  // the full ghost and sets time to 0, so there it is the time.
  const RecordCase records[] = {
      {"fresh track", Json::object(), false},
      {"time and a full ghost", {{"time", 4200}, {"ghost", full_ghost}}, true},
      {"ghost without car data", {{"ghost", "{\"checkpoints\":[5],\"replay\":\"x\"}"}}, false},
      {"ghost that does not parse", {{"ghost", "{broken"}}, false},
      {"full ghost but no time", {{"time", 0}, {"ghost", full_ghost}}, false},
  };
  for (const RecordCase& c : records) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(db().updateConstructionTrackWithId(static_cast<int32_t>(id), c.values));
    Json record = db().getConstructionRecordForTrack(static_cast<int32_t>(id));
    if (c.has_record) {
      EXPECT_EQ(
          record,
          (Json{
              {"time", 4200.0}, {"checkpoints", {5}}, {"replay", "[4,1,\"\"]"}, {"car_data", {{"car", 1}}}}));
    } else {
      EXPECT_TRUE(record.is_null()) << record;
    }
  }
  EXPECT_TRUE(db().getConstructionRecordForTrack(999).is_null());

  // Each key of the fixed list sets its column; unknown keys are ignored; date_updated always moves.
  struct UpdateCase {
    Json values;
    const char* column;
    const char* stored;
  };
  // The first case sets the title and the later ones must leave it, which the last case and the
  // check after the loop confirm. The case with id 77 also has a key that reads like part of an
  // SQL assignment; had it reached the statement, the title would become x.
  const UpdateCase updates[] = {
      {{{"title", "Renamed"}}, "title", "Renamed"},
      {{{"data", "{\"road\":[1]}"}}, "data", "{\"road\":[1]}"},
      {{{"length", 99.5}}, "length", "99.5"},
      {{{"country", "AT"}}, "country", "AT"},
      {{{"city", "Wien"}}, "city", "Wien"},
      {{{"time", 3100}}, "time", "3100.0"},
      {{{"ghost", "{\"a\":1}"}}, "ghost", "{\"a\":1}"},
      {{{"latitude", 10.5}}, "latitude", "10.5"},
      {{{"longitude", 20.25}}, "longitude", "20.25"},
      {{{"difficulty", 4}}, "difficulty", "4"},
      {{{"type", 5}}, "type", "5"},
      {{{"published", 1}}, "published", "1"},
      {{{"id", 77}, {"title = 'x', id", 1}, {"date_updated", 5}}, "id", "1"},
      {Json::object(), "title", "Renamed"},
  };
  for (const UpdateCase& c : updates) {
    SCOPED_TRACE(c.values.dump());
    // An old date is planted first, so a date at or after before can come only from the update
    // under test, even when the values are empty.
    raw().exec("UPDATE construction SET date_updated = 5");
    ASSERT_TRUE(db().updateConstructionTrackWithId(static_cast<int32_t>(id), c.values));
    EXPECT_EQ(raw().value(std::string("SELECT ") + c.column + " FROM construction WHERE id = 1"), c.stored);
    EXPECT_GE(std::stoll(raw().value("SELECT date_updated FROM construction WHERE id = 1")), before);
  }
  EXPECT_EQ(raw().value("SELECT title FROM construction"), "Renamed");

  // Published tracks are left out of the list and still counted; the newest comes first.
  ASSERT_EQ(db().insertConstructionTrack({{"title", "Second"}}), 2);
  ASSERT_EQ(db().insertConstructionTrack({{"title", "Third"}}), 3);
  // Gives the dates 101, 120 and 103 for ids 1, 2 and 3. Id 2 becomes newer than id 3, so sorting
  // by id cannot pass for sorting by date. Track 1 had published set to 1 above and drops out of
  // the list, while the count stays 3.
  raw().exec("UPDATE construction SET date_updated = 100 + id * (CASE id WHEN 2 THEN 10 ELSE 1 END)");
  EXPECT_EQ(db().getConstructionTracks(), (Json{{{"id", 2}, {"title", "Second"}, {"date_updated", 120}},
                                                {{"id", 3}, {"title", "Third"}, {"date_updated", 103}}}));
  EXPECT_EQ(db().getConstructionTracksCount(), 3);

  EXPECT_TRUE(db().deleteConstructionTrackWithId(2));
  EXPECT_TRUE(db().getConstructionTrackForId(2).is_null());
  EXPECT_EQ(db().getConstructionTracksCount(), 2);
}

// Covers absent keys as well as values of the wrong type: null or a number for text, text for an
// integer. Both rows must end up with the same empty text and zeros, hence the count of 2.
TEST_F(DatabaseStatements, MissingValuesAreStoredAsEmptyTextOrZero) {
  int64_t id = db().insertConstructionTrack(Json::object());
  ASSERT_GT(id, 0);
  ASSERT_GT(db().insertConstructionTrack({{"title", nullptr}, {"city", 5}, {"difficulty", "high"}}), 0);
  ASSERT_GT(db().setRecordOnTrack("t", Json::object(), 1, false), 0);
  SqliteFile file = raw();
  EXPECT_EQ(
      file.value(
          "SELECT COUNT(*) FROM construction WHERE title = '' AND data = '' AND country = '' AND "
          "city = '' AND latitude = 0 AND longitude = 0 AND difficulty = 0 AND type = 0 AND length = 0"),
      "2");
  EXPECT_EQ(file.value("SELECT time || ' ' || ghost FROM local_records"), "0 {}");
  Json track = db().getConstructionTrackForId(static_cast<int32_t>(id));
  for (const char* key : {"title", "data", "ghost", "country", "city"})
    EXPECT_TRUE(track[key].is_string()) << key;
}

TEST_F(DatabaseStatements, NumbersOfAValuesDictionaryAreReadAsThirtyTwoBitIntegersAndFloats) {
  struct Case {
    Json value;
    const char* difficulty;  // an integer column
    const char* length;      // a float column
  };
  // Both columns get the same value, read in two ways. As an integer, 2.9 is cut towards zero to
  // 2, and a value out of range stops at the nearest limit, so 1e12 gives 2147483647. As a float,
  // 1e12 becomes the closest 32-bit value, 999999995904, and 1e300 stops at the largest finite
  // float. true counts as 1 for the integer but 0 for the float; the string is not parsed, and NaN
  // gives 0 in both.
  const Case cases[] = {
      {2.9, "2", "2.90000009536743"},
      {-2.9, "-2", "-2.90000009536743"},
      {true, "1", "0.0"},
      {"3", "0", "0.0"},
      {1e12, "2147483647", "999999995904.0"},
      {-1e12, "-2147483648", "-999999995904.0"},
      {uint64_t{18000000000000000000u}, "2147483647", "1.80000004047163e+19"},
      {1e300, "2147483647", "3.40282346638529e+38"},
      {std::nan(""), "0", "0.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value.dump());
    int64_t id = db().insertConstructionTrack({{"difficulty", c.value}, {"length", c.value}});
    ASSERT_GT(id, 0);
    auto row = raw().rows("SELECT difficulty, length FROM construction WHERE id = " + std::to_string(id));
    EXPECT_EQ(row[0][0], c.difficulty);
    EXPECT_EQ(row[0][1], c.length);
  }
}

TEST_F(DatabaseStatements, TrackCache) {
  ASSERT_EQ(db().insertCachedTrackWithId("s1", "{\"v\":1}", "Ann", "First"), 1);
  ASSERT_EQ(db().insertCachedTrackWithId("s2", "{\"v\":2}", "Bob", "Second"), 2);
  EXPECT_EQ(
      db().getCachedTrackForId("s2"),
      (Json{
          {"title", "Second"}, {"author", "Bob"}, {"data", "{\"v\":2}"}, {"track_id", "s2"}, {"id", "s2"}}));
  EXPECT_TRUE(db().getCachedTrackForId("s3").is_null());

  rawCache().exec("UPDATE track_cache SET last_access = 10");
  int64_t before = now();
  EXPECT_TRUE(db().updateCachedTrackAccessForId("s1"));
  EXPECT_GE(std::stoll(rawCache().value("SELECT last_access FROM track_cache WHERE id = 's1'")), before);
  // The clock value is replaced with 20 so the list can be compared exactly: s1 with 20 comes
  // before s2 with 10.
  rawCache().exec("UPDATE track_cache SET last_access = 20 WHERE id = 's1'");
  EXPECT_EQ(db().getCachedTracks(),
            (Json{{{"url", "s1"}, {"id", "s1"}, {"title", "First"}, {"author", "Ann"}, {"date", 20}},
                  {{"url", "s2"}, {"id", "s2"}, {"title", "Second"}, {"author", "Bob"}, {"date", 10}}}));
}

TEST_F(DatabaseStatements, RatingsAndFavourites) {
  EXPECT_FALSE(db().checkRatingForTrack("s1"));
  EXPECT_EQ(db().insertRatingForTrack("s1", 4), 1);
  EXPECT_TRUE(db().checkRatingForTrack("s1"));
  EXPECT_FALSE(db().checkRatingForTrack("s2"));

  // Favourites take duplicates: s1 goes in three times, giving four rows with ids 1 to 4 for s1,
  // s2, s1, s1.
  for (const char* track : {"s1", "s2", "s1", "s1"})
    ASSERT_GT(db().insertFavouriteTrackWithId(track, "Ann", track), 0);
  // With the dates equal to the ids, index 1 tells the direction of the sort. Newest first it is
  // row 3, which is s1; oldest first it would be row 2, which is s2.
  raw().exec("UPDATE favourites SET date_created = id");
  EXPECT_EQ(db().getFavouriteTracks().size(), 4u);
  EXPECT_EQ(db().getFavouriteTracks()[1],
            (Json{{"url", "s1"}, {"id", "s1"}, {"title", "s1"}, {"author", "Ann"}}));
  // Every duplicate goes.
  EXPECT_TRUE(db().deleteFavouriteTrackWithId("s1"));
  EXPECT_FALSE(db().checkFavouriteTrackForId("s1"));
  EXPECT_TRUE(db().checkFavouriteTrackForId("s2"));
  EXPECT_EQ(db().getFavouriteTracks(),
            (Json{{{"url", "s2"}, {"id", "s2"}, {"title", "s2"}, {"author", "Ann"}}}));
}

TEST_F(DatabaseStatements, TransactionsAndEventsSendTwentyOldestFirst) {
  // Rows get id i + 1, so row 25 holds coins 24 and cash -24. Odd i carries event data; even i
  // passes a null Json, which is stored as empty text.
  for (int i = 0; i < 25; ++i) {
    ASSERT_TRUE(db().addTransactionCoins(i, -i, 0, "t" + std::to_string(i)));
    ASSERT_TRUE(db().addEvent("e" + std::to_string(i), i % 2 ? Json{{"n", i}} : Json()));
  }
  // Times run backwards to the ids: the oldest rows are the last ones inserted. Row 25 was written
  // before the column existed (NULL), row 24 is sent.
  for (const char* table : {"transactions", "event"}) {
    // One exec call runs three statements per table. Id 25 gets time 975 and is the oldest, id 1
    // gets 999, so oldest first means falling ids.
    raw().exec(std::string("UPDATE ") + table + " SET time = 1000 - id;" + "UPDATE " + table +
               " SET uploaded = NULL WHERE id = 25; UPDATE " + table + " SET uploaded = 1 WHERE id = 24");
  }
  struct Case {
    const char* name;
    std::function<Json()> unsent;
    std::function<bool(int32_t)> mark_sent;
  };
  const Case cases[] = {
      {"transactions", [this] { return db().getUnsentTransactions(); },
       [this](int32_t id) { return db().setUploadedTransaction(id); }},
      {"events", [this] { return db().getUnsentEvents(); },
       [this](int32_t id) { return db().setUploadedEvent(id); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Json unsent = c.unsent();
    // 24 rows are unsent, since NULL counts as unsent, and the list stops at 20. With 24 skipped
    // it runs 25, 23, 22 and on, so index 19 is id 5.
    ASSERT_EQ(unsent.size(), 20u);
    EXPECT_EQ(unsent[0]["id"], 25);
    EXPECT_EQ(unsent[1]["id"], 23);
    EXPECT_EQ(unsent[19]["id"], 5);
    EXPECT_TRUE(c.mark_sent(25));
    EXPECT_EQ(c.unsent()[0]["id"], 23);
    // Marking 25 leaves 23 unsent rows, so the list moves on to ids 23 to 4 and is still full.
    EXPECT_EQ(c.unsent().size(), 20u);
  }
  EXPECT_EQ(db().getUnsentTransactions()[0],
            (Json{{"id", 23}, {"time", 977}, {"coins", 22}, {"cash", -22}, {"tokens", 0}, {"note", "t22"}}));
  EXPECT_EQ(db().getUnsentEvents()[0],
            (Json{{"id", 23}, {"time", 977}, {"event_key", "e22"}, {"event_data", ""}}));
  EXPECT_EQ(db().getUnsentEvents()[1]["event_data"], "{\"n\":21}");
  Json all = db().getTransactions();
  ASSERT_EQ(all.size(), 25u);
  EXPECT_EQ(all[0], (Json{{"time", 975}, {"coins", 24}, {"cash", -24}, {"tokens", 0}, {"note", "t24"}}));
}

TEST_F(DatabaseStatements, TrackLists) {
  ASSERT_TRUE(db().insertTrackList("Gravel"));
  ASSERT_TRUE(db().insertTrackList("Snow"));
  ASSERT_TRUE(db().insertTrackListItem("s1", "One", 1));
  ASSERT_TRUE(db().insertTrackListItem("s2", "Two", 1));
  ASSERT_TRUE(db().insertTrackListItem("s3", "Three", 2));
  EXPECT_TRUE(db().editTrackList(2, "Ice"));
  // Lists and the items inside them both come in falling id order. Item ids run on across lists,
  // which is why the single item of list 2 has item_id 3.
  EXPECT_EQ(
      db().getTrackLists(),
      (Json{{{"id", 2}, {"title", "Ice"}, {"tracks", {{{"id", "s3"}, {"item_id", 3}, {"title", "Three"}}}}},
            {{"id", 1},
             {"title", "Gravel"},
             {"tracks",
              {{{"id", "s2"}, {"item_id", 2}, {"title", "Two"}},
               {{"id", "s1"}, {"item_id", 1}, {"title", "One"}}}}}}));
  EXPECT_TRUE(db().deleteTrackListItem(2));
  EXPECT_EQ(db().getTrackListItems(1).size(), 1u);

  // Items that cannot be removed keep their list.
  raw().exec(
      "CREATE TRIGGER keep_items BEFORE DELETE ON track_list_items BEGIN SELECT RAISE(ABORT, 'kept'); END");
  {
    // Captures the log just around the call that has to fail. The trigger aborts the removal of
    // the items, so deleteTrackList returns false and the list row must stay too, or its items
    // would be left without a list.
    LogCapture log;
    EXPECT_FALSE(db().deleteTrackList(1));
    EXPECT_TRUE(log.contains("Error while updating record. 'kept'"));
  }
  EXPECT_EQ(db().getTrackLists().size(), 2u);
  raw().exec("DROP TRIGGER keep_items");
  EXPECT_TRUE(db().deleteTrackList(1));
  EXPECT_EQ(db().getTrackLists().size(), 1u);
  EXPECT_EQ(raw().value("SELECT COUNT(*) FROM track_list_items WHERE track_list_id = 1"), "0");
}

TEST_F(DatabaseStatements, UserAndCustomRallies) {
  ASSERT_TRUE(db().insertRally("Spring", "{\"stages\":[1]}"));
  ASSERT_TRUE(db().insertRally("Autumn", "{\"stages\":[2]}"));
  raw().exec("UPDATE user_rallies SET date_updated = 10 * id");
  EXPECT_EQ(db().getUnpublishedRallies(), (Json{{{"id", 2}, {"title", "Autumn"}, {"date_updated", 20}},
                                                {{"id", 1}, {"title", "Spring"}, {"date_updated", 10}}}));
  EXPECT_TRUE(db().setRally(2, true));
  EXPECT_EQ(db().getUnpublishedRallies().size(), 1u);
  EXPECT_TRUE(db().editRally(1, "Early spring", "{\"stages\":[3]}"));
  // data was given as text and comes back parsed, unlike the data of a construction track, which
  // stays text.
  EXPECT_EQ(db().getRally(1), (Json{{"id", 1}, {"title", "Early spring"}, {"data", {{"stages", {3}}}}}));
  EXPECT_TRUE(db().deleteRally(1));
  EXPECT_TRUE(db().getRally(1).is_null());

  EXPECT_FALSE(db().getCustomRally("r1"));
  EXPECT_TRUE(db().insertCustomRally("r1"));
  EXPECT_TRUE(db().getCustomRally("r1"));
  EXPECT_EQ(raw().value("SELECT downloaded FROM custom_rallies"), "1");
}

TEST_F(DatabaseStatements, PlayerStatisticsLiveInTheSettingsUnderTheirOwnKeys) {
  // Before the first update the statistics are null, not an empty object.
  EXPECT_TRUE(db().getStatsForPlayer().is_null());
  EXPECT_TRUE(db().updateLocalPlayerStats({{"wins", 3}}));
  EXPECT_TRUE(db().updateLocalPlayerAvatar(7));
  EXPECT_TRUE(db().updateLocalPlayerElo(1500));
  EXPECT_EQ(db().getStatsForPlayer(), (Json{{"wins", 3}}));
  // The rating does not overwrite the avatar.
  EXPECT_EQ(store_.settings().integerForKey("playerAvatar"), 7);
  EXPECT_EQ(store_.settings().integerForKey("playerElo"), 1500);
}

}  // namespace
