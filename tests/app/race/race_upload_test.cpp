// What a finish and a race's creation send to the game server, against the test game server: the
// record request of a new record by the track's kind, its ghost text, the row the answer marks, the
// game report of a downloaded track, and no traffic at all for a player who is not signed in.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/player/database.h"
#include "app/player/td_fleet.h"
#include "app/player/td_player.h"
#include "app/race/race_view_controller.h"
#include "platform/base/paths.h"
#include "tests/support/online_player.h"
#include "tests/support/sqlite_file.h"
#include "tests/support/theme_fixture.h"
#include "ui/ui_run_loop.h"

namespace {
namespace race_upload {

// The replay is passed to raceFinished as text but has to reach the server as a nested JSON array,
// which the ghost checks below rely on.
constexpr const char* kReplay = R"([4,120,"eJwDAAAAAAE="])";
constexpr const char* kTrackText = R"({"track_data":{"theme":"theme1"},"metadata":{"length":1500}})";

// Track 314 is the row cached in SetUp. The direction is 2, so its records have to be looked up
// with direction 2; stage_race uses 1.
Json user_track(int raceType = 2) {
  return {{"race_type", raceType}, {"track_type", 2}, {"track_id", "314"}, {"race_direction", 2}};
}

Json stage_race() {
  return {{"race_type", 2},        {"track_type", 1},
          {"track_id", "7100101"}, {"data_file", "stage_e1s1.json"},
          {"race_direction", 1},   {"career_stage", {{"stage_key", "E1S1"}, {"event_key", "E1"}}}};
}

class RaceUploadTest : public OnlinePlayerTest {
 protected:
  void SetUp() override {
    OnlinePlayerTest::SetUp();
    // The app's code reaches the run loop through a global, so it is pointed at the test's loop
    // here and cleared in TearDown before the base is torn down.
    ui_set_run_loop(&loop);
    // The id that record requests must carry as player_id.
    player->setServerID("5001");
    TDFleet::resetFleetForTesting();
    // The track text must be in the cache before a race on 314 is created; a failed insert stops
    // the test here instead of in a later check.
    ASSERT_GE(Database::sharedDatabase().insertCachedTrackWithId("314", kTrackText, "Al", "Dune Run"), 0);
  }
  void TearDown() override {
    ui_set_run_loop(nullptr);
    OnlinePlayerTest::TearDown();
  }
  // Kept out of SetUp so that the last test can race with a player who is not signed in.
  void signInPlayer() {
    signIn("1001");
    addSecret(test_hashed_social_id("1001"));
  }
  // A race of the options driven to a finish in `time`; the requests it caused have settled.
  std::shared_ptr<RaceViewController> finishRace(const Json& options, int time) {
    auto race = RaceViewController::create(options);
    // Calls the finish directly, without driving. The single checkpoint is half the time, so a
    // finish in 5000 sends the checkpoint 2500.
    race->raceFinished(time, Json::array({time / 2}), kReplay, 110.0f, 0, 0, true);
    settleRequests();
    return race;
  }
  // A record counts as uploaded when it exists and its id is not among the unsent ones. A track
  // without a record gives false, so a finish that stored nothing cannot pass as sent.
  static bool uploaded(const std::string& track, int direction) {
    const Json record = Database::sharedDatabase().getRecordOnTrack(track, direction);
    for (const Json& row : Database::sharedDatabase().getUnsentRecords()) {
      if (row["record_id"] == record["id"]) return false;
    }
    return !record.is_null();
  }

  // Built with the fixture, before SetUp runs, so that the career and stage files come from the
  // test bundle.
  ScopedBundle bundle{DUSTREK_TEST_BUNDLE_DIR};
};

TEST_F(RaceUploadTest, ANewRecordGoesToTheServerByTheTracksKind) {
  signInPlayer();
  const int64_t testTrack = Database::sharedDatabase().insertConstructionTrack(
      {{"title", "Mine"}, {"data", R"({"theme":"theme1"})"}});
  struct Case {
    const char* what;
    Json options;
    const char* idKey;  // null: no request
    const char* idValue;
    const char* official;
    const char* otherKey;
  };
  // A request names its track by stage_key or by track_id, never by both; otherKey is the one that
  // must be missing.
  const Case cases[] = {
      {"a career stage", stage_race(), "stage_key", "E1S1", "1", "track_id"},
      {"a downloaded track", user_track(), "track_id", "314", "0", "stage_key"},
      {"a test race", {{"race_type", 1}, {"id", testTrack}}, nullptr, nullptr, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    server.clearRequests();
    auto race = finishRace(c.options, 5000);
    // The test race beats its record too, so its lack of a request comes from the kind of track
    // and not from a slow time.
    ASSERT_TRUE(race->didBeatRecord());
    const std::vector<ReceivedRequest> sent = server.requestsTo("record");
    if (!c.idKey) {
      EXPECT_TRUE(sent.empty());
      continue;
    }
    ASSERT_EQ(sent.size(), 1u);
    const ReceivedRequest& request = sent[0];
    EXPECT_EQ(request.method, "POST");
    // The exact number of keys makes a field added to the request show up here.
    EXPECT_EQ(request.keys().size(), 10u);
    EXPECT_EQ(request.value(c.idKey), c.idValue);
    EXPECT_EQ(request.value("official"), c.official);
    EXPECT_FALSE(request.has(c.otherKey));
    EXPECT_EQ(request.value("time"), "5000");
    EXPECT_EQ(request.value("direction"), std::to_string(race->getRaceDirection()));
    EXPECT_EQ(request.value("car"), race->getActiveCar()["car_key"]);
    EXPECT_EQ(request.value("player_id"), "5001");
    EXPECT_EQ(request.value("player_fbid"), test_hashed_social_id("1001"));
    EXPECT_EQ(request.value("fbt"), "tok-SECRET-1");
    // The ghost: sorted keys, the replay nested as an array.
    const std::string ghost = request.value("ghost");
    // The order is checked on the raw text, because a parsed object no longer tells how its keys
    // were written.
    const size_t car = ghost.find("\"car_data\""), checkpoints = ghost.find("\"checkpoints\""),
                 replay = ghost.find("\"replay\""), time = ghost.find("\"time\"");
    EXPECT_TRUE(car < checkpoints && checkpoints < replay && replay < time) << ghost;
    const Json parsed = Json::parse(ghost);
    // Holds only if the replay was nested as an array; sent as a quoted string it would not be
    // equal.
    EXPECT_EQ(parsed["replay"], Json::parse(kReplay));
    EXPECT_EQ(parsed["time"], 5000);
    EXPECT_EQ(parsed["car_data"]["model"], race->getActiveCar()["car_key"]);
    EXPECT_EQ(parsed["checkpoints"], Json::array({2500}));
  }
  EXPECT_TRUE(uploaded("314", 2));
  EXPECT_TRUE(uploaded("7100101", 1));
}

TEST_F(RaceUploadTest, OnlyAStoredAnswerMarksTheRowThisFinishStored) {
  signInPlayer();
  // An earlier run's record on another track, not sent yet.
  const int64_t earlier = Database::sharedDatabase().setRecordOnTrack("77", 3000, "{}", 1, false);
  // Three ways to fail: an answer with a code other than the stored one, a body that is not JSON,
  // and a server error. None may mark the row.
  const ScriptedAnswer refusals[] = {
      {ScriptedAnswer::Kind::Code, 5}, {ScriptedAnswer::Kind::NotJson}, {ScriptedAnswer::Kind::ServerError}};
  int time = 9000;
  for (const ScriptedAnswer& answer : refusals) {
    server.script("POST", "record", answer);
    // Each finish is 100 faster than the last, 8900, 8800 and so on, because only a new record is
    // sent at all.
    finishRace(user_track(), time -= 100);
    EXPECT_FALSE(uploaded("314", 2)) << time;
  }
  server.script("POST", "record", {ScriptedAnswer::Kind::Code, -1});
  finishRace(user_track(), time -= 100);
  EXPECT_TRUE(uploaded("314", 2));
  // One request for each finish: the refused ones are not repeated in between, and the earlier
  // record on track 77 is not sent along.
  EXPECT_EQ(server.requestsTo("record").size(), 4u);
  // Only this finish's row; the earlier one stays for the resend.
  const Json unsent = Database::sharedDatabase().getUnsentRecords();
  ASSERT_EQ(unsent.size(), 1u);
  EXPECT_EQ(unsent[0]["record_id"], earlier);
}

// A server that answers it will never take the record as sent (too large, malformed) ends its
// retries at once, with a log line; one that may take it later keeps it for the resend.
TEST_F(RaceUploadTest, ARecordTheServerWillNeverTakeIsSetAsideAndOneThatMayPassLaterIsKept) {
  signInPlayer();
  // The first two statuses end the retries; the rest, among them 403 and 404, keep the record for
  // a later try.
  const struct {
    int status;
    bool kept;
  } cases[] = {{413, false}, {400, false}, {503, true}, {429, true}, {408, true}, {403, true}, {404, true}};
  int time = 9000;
  // The rounds share one record row. The update at the end of each round makes it unsent again, so
  // a status that set it aside does not affect the next one.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    server.script("POST", "record", {ScriptedAnswer::Kind::Status, c.status});
    finishRace(user_track(), time -= 100);
    const Json record = Database::sharedDatabase().getRecordOnTrack("314", 2);
    // Read straight from the table because the unsent list only tells whether a row is waiting. A
    // row set aside holds a negative count, which keeps it out of that list without passing for
    // uploaded.
    EXPECT_EQ(SqliteFile(path_data_dir() + "/db.sqlite3")
                  .value("SELECT uploaded FROM local_records WHERE id = " + record["id"].dump()),
              c.kept ? "0" : std::to_string(-kRecordRefusalsToSetAside))
        << "never marked uploaded";
    // A kept record is the only one waiting, since every round writes to the same track and
    // direction.
    EXPECT_EQ(Database::sharedDatabase().getUnsentRecords().size(), c.kept ? 1u : 0u);
    EXPECT_EQ(log.contains("record " + record["id"].dump() + " refused for good by the server (HTTP status " +
                           std::to_string(c.status) + "); set aside, it is not sent again"),
              !c.kept);
    // A better time on the row makes it unsent afresh.
    ASSERT_TRUE(
        Database::sharedDatabase().updateRecordWithId(record["id"].get<int32_t>(), time, "{}", false));
  }
}

TEST_F(RaceUploadTest, ASingleRaceOnADownloadedTrackIsReportedAsAGame) {
  signInPlayer();
  player->setAlias("Dusty");
  const struct {
    const char* what;
    Json options;
    bool reported;
  } cases[] = {
      {"a single race on a downloaded track", user_track(), true},
      {"a duel on it", user_track(3), false},
      {"a single race on a career stage", stage_race(), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    server.clearRequests();
    // The race is only created, never finished: the game report belongs to the creation.
    auto race = RaceViewController::create(c.options);
    settleRequests();
    const std::vector<ReceivedRequest> sent = server.requestsTo("player/mark_game");
    ASSERT_EQ(sent.size(), c.reported ? 1u : 0u);
    if (!c.reported) continue;
    EXPECT_EQ(sent[0].method, "POST");
    // The full key list is compared, so the report carries these three fields and nothing else.
    EXPECT_EQ(sent[0].keys(), (std::vector<std::string>{"player_alias", "player_fbid", "track_id"}));
    EXPECT_EQ(sent[0].value("player_fbid"), test_hashed_social_id("1001"));
    EXPECT_EQ(sent[0].value("player_alias"), "Dusty");
    EXPECT_EQ(sent[0].value("track_id"), "314");
  }
}

TEST_F(RaceUploadTest, APlayerWhoIsNotSignedInRacesWithoutServerTraffic) {
  // Both finishes run without signInPlayer, one on each kind of track that would otherwise send a
  // record.
  finishRace(user_track(), 5000);
  finishRace(stage_race(), 5000);
  EXPECT_TRUE(server.requests().empty());
  EXPECT_FALSE(uploaded("314", 2));
  // The two records are still stored on the device and wait as unsent, so racing while signed out
  // loses nothing.
  EXPECT_EQ(Database::sharedDatabase().getUnsentRecords().size(), 2u);
}

}  // namespace race_upload
}  // namespace
