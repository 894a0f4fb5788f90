// The end of a run on the race screen, without drawing: what a finish stores (the local records, the
// profile's stage records and cloud ghost, the own track of a test race), the active car's
// statistics, the results each race type shows, the single-race leaderboard and the rally stage's
// place, and the restart from the results.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "app/editor/editor_screens.h"
#include "app/multiplayer/party_play.h"
#include "app/player/database.h"
#include "app/player/td_fleet.h"
#include "app/player/td_player.h"
#include "app/prerace/pre_race_layout.h"
#include "app/race/race_results.h"
#include "app/race/race_view_controller.h"
#include "app/results/race_hot_seat_pre_race_view.h"
#include "app/results/race_post_race_view.h"
#include "app/results/race_rally_post_race_view.h"
#include "app/shell/settings_keys.h"
#include "common/utils/text.h"
#include "platform/foundation/user_defaults.h"
#include "tests/support/bundle_files.h"
#include "tests/support/fake_cloud_records.h"
#include "tests/support/fake_editor_screens.h"
#include "tests/support/player_world.h"
#include "tests/support/ui_screen_test.h"
#include "ui/label.h"

namespace {
namespace race_finish {

// Drives RaceViewController through raceFinished with made-up times and then reads back what the
// finish left in the database, the player, the fake cloud and the view on display. The fixture
// first installs a player, a party and one cached track, since the controller reaches them through
// shared instances. Most tests create a race from an options object, finish it and check the
// stores and the overlay; two at the end of the single-race part call the results functions
// directly with plain JSON. Times are whole hundredths of a second throughout, so 6000 is one
// minute.
constexpr const char* kReplay = R"([4,120,"eJwDAAAAAAE="])";
constexpr const char* kTrackId = "314";
constexpr const char* kStageServerId = "7100101";
// A downloaded track 1500 m long.
constexpr const char* kTrackText =
    R"({"track_data":{"theme":"theme1"},"metadata":{"length":1500,"title":"Dune Run","author_alias":"Al"}})";

// Direction 2 is the reversed run: its title gains a [R] mark and its records are kept apart from
// those of direction 1.
Json user_track(int direction = 1) {
  return {{"race_type", 2}, {"track_type", 2}, {"track_id", kTrackId}, {"race_direction", direction}};
}

// The same stage serves several race types: the tests pass 2 for a single race, 6 for hot seat and
// 8 for a rally. The server id keys the local record, while stage_key keys the player's stage
// record, so one run can be judged against two different times.
Json stage_race(int raceType) {
  return {{"race_type", raceType},      {"track_type", 1},
          {"track_id", kStageServerId}, {"data_file", "stage_e1s1.json"},
          {"race_direction", 1},        {"career_stage", {{"stage_key", "E1S1"}, {"event_key", "E1"}}}};
}

// Members are built in declaration order after the base's loop, so the world gets a live loop and
// the party gets the world's settings and center. The cloud is declared before the world and is
// therefore destroyed after it, which matters because the player's services hold a pointer to it.
class RaceFinishTest : public UiScreenTest {
 protected:
  RaceFinishTest() {
    PlayerServices services = world.services();
    services.cloudRecords = &cloud;
    player = &TDPlayer::installCurrentPlayerForTesting(services);
    TDFleet::resetFleetForTesting();
    UserDefaults::standardUserDefaults().setInteger(0, kControlTypeSetting);
    // The insert returns a negative value on failure. A constructor cannot use the ASSERT macros,
    // which return from the function, so a failure here is reported and the test body still runs.
    EXPECT_GE(Database::sharedDatabase().insertCachedTrackWithId(kTrackId, kTrackText, "Al", "Dune Run"), 0);
  }
  // The body runs before any member is destroyed, so the party lets go while the settings and
  // center it was built on still exist. Clearing the tutorial keeps a fake one from reaching the
  // next test.
  ~RaceFinishTest() override {
    EditorTutorial::setSharedInstance(nullptr);
    PartyPlay::resetSharedInstanceForTesting();
  }

  // The single checkpoint is half the time, so 6000 gives [3000], and the top speed is fixed at
  // 123.5. Passing valid as false stands for a missed checkpoint. The race is never started, so
  // nothing here depends on a real clock.
  static void finish(RaceViewController& race, int time, bool valid = true) {
    race.raceFinished(time, Json::array({time / 2}), kReplay, 123.5f, 2.0f, 3.0f, valid);
  }
  static Json localRecord(const std::string& track, int direction = 1) {
    return Database::sharedDatabase().getRecordOnTrack(track, direction);
  }
  // Gives null both when no overlay is up and when the overlay is of another type, so one check
  // tells which screen followed the finish.
  template <typename View>
  static std::shared_ptr<View> shown(const RaceViewController& race) {
    return std::dynamic_pointer_cast<View>(race.displayedOverlay());
  }

  FakeCloudRecords cloud;
  PlayerWorld world{loop};
  TDPlayer* player = nullptr;
  PartyPlay& party = PartyPlay::installSharedInstanceForTesting(*world.settings, world.center);
};

// A record is replaced only by a strictly lower time: against 5000, a run of 4000 is stored, while
// 5000 and 6000 leave it as it was. A missed checkpoint and a time of 0 both store nothing and
// lead back to the start menu, but only the missed checkpoint raises an alert.
TEST_F(RaceFinishTest, AFinishStoresOnlyANewRecordOfAValidTimedRun) {
  struct Case {
    const char* what;
    int recordBefore;  // 0: none
    int time;
    bool valid;
    int storedTime;  // 0: no local record afterwards
    bool newRecord;
    bool resultsShown;  // false: the start menu is shown again
  };
  const Case cases[] = {
      {"the first run on the track", 0, 5000, true, 5000, true, true},
      {"an equal time", 5000, 5000, true, 5000, false, true},
      {"a faster run", 5000, 4000, true, 4000, true, true},
      {"a slower run", 5000, 6000, true, 5000, false, true},
      {"a valid run with time 0", 0, 0, true, 0, false, false},
      {"a missed checkpoint", 0, 4000, false, 0, false, false},
  };
  Database& database = Database::sharedDatabase();
  int track = 400;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets its own track, 401 to 406, so a record stored by one case cannot decide the
    // next.
    const std::string trackId = std::to_string(++track);
    ASSERT_GE(database.insertCachedTrackWithId(trackId, kTrackText, "Al", "Dune Run"), 0);
    // With no earlier record the row is -1, which switches off the check below that the update
    // kept the same row.
    const int64_t rowBefore =
        c.recordBefore > 0 ? database.setRecordOnTrack(trackId, c.recordBefore, "{}", 1, false) : -1;
    world.shell->calls.clear();
    Json options = user_track();
    options["track_id"] = trackId;
    auto race = RaceViewController::create(options);
    finish(*race, c.time, c.valid);

    EXPECT_EQ(race->didBeatRecord(), c.newRecord);
    const Json after = localRecord(trackId);
    if (c.storedTime == 0) {
      EXPECT_TRUE(after.is_null()) << after.dump();
    } else {
      ASSERT_FALSE(after.is_null());
      EXPECT_EQ(after["time"], c.storedTime);
      if (rowBefore >= 0) {
        EXPECT_EQ(after["id"], rowBefore) << "the record's own row is updated";
      }
      if (c.newRecord) {
        // After a beaten record the controller still reports the old time, 0 when there was none;
        // the new time is in the database.
        EXPECT_EQ(race->currentRecordTime(), c.recordBefore);
      }
    }
    EXPECT_EQ(world.shell->count("showAlert"), c.valid ? 0 : 1);
    if (!c.valid) {
      EXPECT_EQ(world.shell->lastArgument("showAlert")["caption"], "WHAT A PITY");
    }
    if (c.resultsShown) {
      auto results = shown<RacePostRaceView>(*race);
      ASSERT_TRUE(results);
      EXPECT_EQ(results->didBeatRecord(), c.newRecord);
      EXPECT_EQ(race->finishedRaceRecord()["did_beat_record"], c.newRecord);
    } else {
      EXPECT_TRUE(shown<PreRaceLayout>(*race)) << "the start menu";
      EXPECT_TRUE(race->finishedRaceRecord().is_null());
    }
  }
}

// The run is reversed, so the title on screen and the title in the record differ. The record must
// land under direction 2 only, leaving direction 1 without one.
TEST_F(RaceFinishTest, TheFinishedRecordNamesTheRunTheCarAndTheTrackWithoutTheReversedMark) {
  auto race = RaceViewController::create(user_track(2));
  finish(*race, 6000);
  const Json& record = race->finishedRaceRecord();
  EXPECT_EQ(race->getTrackTitle(), "Dune Run [R]");
  EXPECT_EQ(record["track_title"], "Dune Run");
  EXPECT_EQ(record["time"], 6000);
  EXPECT_EQ(record["checkpoints"], Json::array({3000}));
  EXPECT_EQ(record["replay"], kReplay);
  EXPECT_EQ(record["length"], 1500.0);
  // 1.5 km in a minute: 90 km/h.
  EXPECT_NEAR(record["avg_speed"].get<double>(), 90.0, 1e-6);
  EXPECT_EQ(record["official"], false);
  EXPECT_EQ(record["direction"], 2);
  EXPECT_EQ(record["race_type"], 2);
  EXPECT_EQ(record["track_id"], kTrackId);
  EXPECT_EQ(record["car_data"]["model"], race->getActiveCar()["car_key"]);
  EXPECT_EQ(record["car_data"]["paint"], player->getActivePaintOnActiveCar());
  EXPECT_EQ(record["race_success"], false);
  // 13 keys of the run, the track id and the two of the decision.
  EXPECT_EQ(record.size(), 16u);
  EXPECT_EQ(localRecord(kTrackId, 2)["time"], 6000);
  EXPECT_TRUE(localRecord(kTrackId, 1).is_null());
}

// The two stores disagree on purpose: the stage record is 6000 and the local one 4000. A run of
// 5000 beats the first, so it counts as a new record and goes to the player and the cloud, but it
// is slower than the second, which must keep its row and its time.
TEST_F(RaceFinishTest, AStageRunUnderTheStageRecordButOverTheLocalOneKeepsTheLocalRecord) {
  player->saveMedal(2, 6000, "E1S1");
  const int64_t local = Database::sharedDatabase().setRecordOnTrack(kStageServerId, 4000, "{}", 1, false);
  auto race = RaceViewController::create(stage_race(2));
  finish(*race, 5000);
  EXPECT_TRUE(race->didBeatRecord());
  EXPECT_EQ(race->currentRecordTime(), 6000);
  EXPECT_EQ(player->getRecordForStageKey("E1S1"), 5000);
  EXPECT_EQ(player->getMedalForStageKey("E1S1"), 2) << "the stage's medal stays";
  EXPECT_EQ(race->userTrackRecord()["time"], 5000);
  // The ghost is saved in the background, so the cloud has to be idle before it is read.
  cloud.waitIdle();
  const Json ghost = cloud.stored(TDPlayer::ghostKeyForStage(race->getCareerStage()));
  ASSERT_FALSE(ghost.is_null());
  EXPECT_NE(ghost.dump().find("5000"), std::string::npos) << ghost.dump();
  const Json after = localRecord(kStageServerId);
  EXPECT_EQ(after["id"], local);
  EXPECT_EQ(after["time"], 4000);

  // Without a local record the stage's new record is also the first local one, under its server id.
  player->saveMedal(2, 0, "E1S2");
  // This stage has a medal but a saved time of 0, which does not count as a time to beat, so 7000
  // is a new record and is written locally too.
  Json second = stage_race(2);
  second["track_id"] = "7100102";
  second["career_stage"] = {{"stage_key", "E1S2"}, {"event_key", "E1"}};
  auto other = RaceViewController::create(second);
  finish(*other, 7000);
  EXPECT_EQ(localRecord("7100102")["time"], 7000);
  EXPECT_EQ(other->currentRecordId(), localRecord("7100102")["id"].get<int64_t>());
  cloud.waitIdle();
}

// Invalid runs count as well: two finishes on 1500 m give 3000 m, and 6000 plus 4000 hundredths
// give 100 seconds. The restart counter is not cleared by a finish, so its value of 2 is added
// twice and makes 4.
TEST_F(RaceFinishTest, EveryFinishCountsForTheActiveCarsStatistics) {
  auto race = RaceViewController::create(user_track());
  race->raceRestarted();
  race->raceRestarted();
  finish(*race, 6000, false);
  finish(*race, 4000);
  const Json stats = player->getStatsForActiveCar();
  EXPECT_EQ(stats["race_count"], 2);
  EXPECT_DOUBLE_EQ(stats["dist"].get<double>(), 3000.0);
  EXPECT_NEAR(stats["time"].get<double>(), 100.0, 1e-4);
  EXPECT_NEAR(stats["speed"].get<double>(), 123.5, 1e-4);
  EXPECT_EQ(stats["race_restart_count"], 4) << "the restarts so far, at each finish";
  EXPECT_FALSE(stats.contains("win"));
  EXPECT_EQ(stats["total_time"], 0) << "a race never started has no wall-clock time";
}

// A test race names its track by the row id of a construction track, and its record is read back
// by that id. The step is set to 31 before each run, so time 0 must leave it there and 4200 must
// move it to 32. Both runs end on the start menu, without a results view.
TEST_F(RaceFinishTest, ATestRaceDuringTheTutorialMovesOnOnlyWithATime) {
  auto log = std::make_shared<EditorScreensLog>();
  auto tutorial = std::make_shared<FakeEditorTutorial>(log);
  EditorTutorial::setSharedInstance(tutorial);
  const int64_t id = Database::sharedDatabase().insertConstructionTrack(
      {{"title", "Mine"}, {"data", R"({"theme":"theme1"})"}});
  ASSERT_GE(id, 0);
  Json options = {{"race_type", 1}, {"id", id}};
  for (int time : {0, 4200}) {
    SCOPED_TRACE(time);
    tutorial->step = 31;
    auto race = RaceViewController::create(options);
    finish(*race, time);
    EXPECT_EQ(tutorial->step, time > 0 ? 32 : 31);
    EXPECT_TRUE(shown<PreRaceLayout>(*race));
  }
  const Json record = Database::sharedDatabase().getConstructionRecordForTrack(static_cast<int32_t>(id));
  EXPECT_EQ(record["time"], 4200);
  EXPECT_EQ(record["replay"], kReplay);
}

// Both turns use one controller, so the second could pick up what the first left behind. Bo's run
// is invalid and must show DNF, neither his own 4800 nor Ann's 5100.
TEST_F(RaceFinishTest, AHotSeatTurnShowsItsOwnResultAndNeverAnEarlierPlayersTime) {
  party.addPlayer("Ann", 0, 0);
  party.addPlayer("Bo", 0, 0);
  party.startRaceSession();
  auto race = RaceViewController::create(stage_race(6));
  finish(*race, 5100);
  auto first = shown<RaceHotSeatPreRaceView>(*race);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->playerLabel()->text(), "Ann");
  EXPECT_EQ(first->timeLabel()->text(), "00:51.00");
  EXPECT_TRUE(localRecord(kStageServerId).is_null()) << "hot-seat turns keep no records";

  // The finish alone does not end the turn: the test saves the time for the current player and
  // then switches, in that order, so that 5100 is stored under Ann and not under Bo.
  party.saveTimeForCurrentPlayer(5100, Json::array(), kReplay, Json::object());
  party.switchToNextPlayer();
  finish(*race, 4800, false);
  auto second = shown<RaceHotSeatPreRaceView>(*race);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->playerLabel()->text(), "Bo");
  EXPECT_EQ(second->timeLabel()->text(), "DNF");
  EXPECT_TRUE(race->finishedRaceRecord().is_null());
}

// The paint follows the party's current player, not the moment the race was created, so one
// controller gives a new paint after each switch. The index wraps round: with three paints, the
// fourth player gets the first one again.
TEST_F(RaceFinishTest, HotSeatPlayersDriveThePaintsOfTheModelInTurn) {
  auto race = RaceViewController::create(stage_race(6));
  const Json paints = race->getActiveCar()["model"]["paint"];
  // At least two paints are needed, or the test could not tell taking turns from a fixed paint.
  ASSERT_GE(paints.size(), 2u);
  std::vector<std::string> keys;
  for (const auto& [key, value] : paints.items()) keys.push_back(key);
  for (int i = 0; i < 5; ++i) party.addPlayer("P" + std::to_string(i), 0, 0);
  party.startRaceSession();
  for (size_t player_index = 0; player_index < 5; ++player_index) {
    EXPECT_EQ(race->getActiveCarPaint(), keys[player_index % keys.size()]) << player_index;
    party.switchToNextPlayer();
  }
}

// Status 1 turns the duel, race type 3, into type 2 on restart, while status 2 keeps it a duel.
// The opponent's ghost arrives as JSON text inside the challenge, and its replay array comes back
// as text too.
TEST_F(RaceFinishTest, TheResultsRestartAndAnUnsettledDuelBecomesASingleRace) {
  struct Case {
    const char* what;
    int status;
    int raceType;
  };
  for (const Case& c : {Case{"not settled", 1, 2}, Case{"settled", 2, 3}}) {
    SCOPED_TRACE(c.what);
    Json options = user_track();
    options["race_type"] = 3;
    options["challenge"] = {
        {"status", c.status}, {"from_time", 4100}, {"from_ghost", R"({"replay":[4,1,"x"]})"}};
    auto race = RaceViewController::create(options);
    EXPECT_EQ(race->getRecordFromDuel()["replay"], R"([4,1,"x"])");
    finish(*race, 5000);
    ASSERT_TRUE(shown<RacePostRaceView>(*race));
    // Action 1 is the restart from the results view.
    race->postRaceAction(1);
    EXPECT_EQ(race->getRaceType(), c.raceType);
    if (c.raceType == 2) {
      EXPECT_EQ(race->ghostType(), 5);
    }
    // The results are gone; the single race's start menu shows (a duel's own is not there yet).
    EXPECT_FALSE(shown<RacePostRaceView>(*race));
    EXPECT_EQ(shown<PreRaceLayout>(*race) != nullptr, c.raceType == 2);
  }
}

// Positions count from 1, and the player takes the place after the opponents that are strictly
// better. A tie at 5000 keeps first place, while 4999 pushes the player to second. In a speed
// challenge the higher top speed wins, so 150 stands between 160 and 100.
TEST(RaceResults, TheLeaderboardPutsThePlayerAheadOfTiesAndSetsTheLiveOpponentAside) {
  const Json player = {{"isPlayer", true}, {"alias", "Me"}, {"time", 5000}, {"top_speed", 150}};
  struct Case {
    const char* what;
    Json opponents;
    int ghostType;
    int raceType;
    bool speed;
    int position;
    bool live;
  };
  const Json official = {{"type", "official"}, {"time", 4000}, {"top_speed", 160}};
  const Json live = {{"type", "live"}, {"time", 3000}};
  const Case cases[] = {
      {"no opponents", Json::array(), 5, 2, false, 1, false},
      {"a tie", Json::array({{{"time", 5000}}}), 5, 2, false, 1, false},
      {"one faster", Json::array({{{"time", 4999}}, {{"time", 6000}}}), 5, 2, false, 2, false},
      {"a live ghost set aside", Json::array({official, live}), 2, 2, false, 2, true},
      {"live kinds in a challenge stay", Json::array({official, live}), 2, 7, false, 3, false},
      {"a speed challenge", Json::array({official, {{"top_speed", 100}}}), 5, 7, true, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Json results = make_race_results({.playerEntry = &player,
                                            .opponents = &c.opponents,
                                            .ghostType = c.ghostType,
                                            .raceType = c.raceType,
                                            .speedChallenge = c.speed});
    EXPECT_EQ(results["playerPosition"], c.position);
    EXPECT_EQ(results.contains("liveOpponent"), c.live);
    EXPECT_EQ(results["playerRes"], player);
    EXPECT_EQ(results["sortedResults"][c.position - 1], player);
  }
}

// The place here counts from 0, unlike the leaderboard's: it is the number of standings strictly
// faster. A time of 5000 equals the second entry and so has only 4000 ahead, giving 1. Missing
// standings give 0.
TEST(RaceResults, ARallyStagePlaceCountsTheStandingsFasterThanTheTime) {
  const Json standings = Json::array({{{"time", 4000}}, {{"time", 5000}}});
  const struct {
    int time;
    int position;
  } cases[] = {{3000, 0}, {4000, 0}, {4500, 1}, {5000, 1}, {6000, 2}};
  for (const auto& c : cases) EXPECT_EQ(rally_stage_position(standings, c.time), c.position) << c.time;
  EXPECT_EQ(rally_stage_position(Json(), 4000), 0);
}

// The event has to be in progress before the race, since the time is stored as part of it. The run
// also becomes the stage record, although no local record is written.
TEST_F(RaceFinishTest, ARallyStageStoresTheTimeInTheRallyAndShowsItsPlace) {
  player->startRallyEvent("E1");
  // Ten seconds under the fastest opponent's time on the stage.
  const int time = player->loadRallyTimes("E1")["stage_times"]["E1S1"][0].get<int>() - 1000;
  auto race = RaceViewController::create(stage_race(8));
  finish(*race, time);
  EXPECT_EQ(player->getPlayerTimeOnStageInProgress("E1S1"), time);
  EXPECT_EQ(player->getRecordForStageKey("E1S1"), time);
  auto results = shown<RaceRallyPostRaceView>(*race);
  ASSERT_TRUE(results);
  EXPECT_EQ(results->positionLabel()->text(), "1ST PLACE");
  EXPECT_EQ(results->timeLabel()->text(), utils_make_time_string(time));
  EXPECT_TRUE(localRecord(kStageServerId).is_null()) << "a rally stage keeps no local record";
  cloud.waitIdle();
}

// Escape and B on the results of each kind do what the status bar's back arrow there does (the
// results answer the arrow); the race does not pause under them.
TEST_F(RaceFinishTest, TheBackPressOnTheResultsIsTheStatusBarsBackArrow) {
  player->startRallyEvent("E1");
  party.addPlayer("Ann", 0, 0);
  party.startRaceSession();
  const struct {
    const char* what;
    Json options;
  } rows[] = {{"rally stage", stage_race(8)}, {"single race", user_track()}, {"hot seat", stage_race(6)}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    auto race = RaceViewController::create(row.options);
    finish(*race, 5000);
    const std::shared_ptr<View> results = race->displayedOverlay();
    ASSERT_TRUE(results);
    // The shell's calls add up over the rows, so each row compares with its own count from before
    // the press.
    const int presses = world.shell->count("pressStatusBarBack");
    race->pressesBegan();
    EXPECT_EQ(world.shell->count("pressStatusBarBack"), presses + 1);
    EXPECT_EQ(race->displayedOverlay(), results) << "no pause menu over them";
  }
  cloud.waitIdle();
}

// The career's stage files carry the stage's facts: a run on one records the stage's length, title
// and average speed, and its distance counts for the car's statistics and the distance achievements.
TEST_F(RaceFinishTest, ACareerStageRunRecordsItsLengthAndTitleAndDrivesTheDistanceOn) {
  const Json metadata = test_read_bundle_json("stage_e1s1.json")["metadata"];
  ASSERT_TRUE(metadata.is_object());
  const double length = metadata["length"].get<double>();
  EXPECT_GT(length, 1000.0);
  Json stats = player->getStatsForActiveCar();
  stats["dist"] = 19500.0;
  player->saveActiveCarStats(stats);

  player->startRallyEvent("E1");
  auto race = RaceViewController::create(stage_race(8));
  finish(*race, 6000);
  const Json& record = race->finishedRaceRecord();
  EXPECT_DOUBLE_EQ(record["length"].get<double>(), length);
  EXPECT_EQ(record["track_title"], "Mill Lane");
  EXPECT_EQ(race->getTrackAuthor(), metadata["author_alias"]);
  // Guards the comparison above, which would also hold if both names were empty.
  EXPECT_FALSE(race->getTrackAuthor().empty());
  // A minute on the stage.
  EXPECT_NEAR(record["avg_speed"].get<double>(), length / 1000 * 60, 1e-3);
  EXPECT_DOUBLE_EQ(player->getStatsForActiveCar()["dist"].get<double>(), 19500.0 + length);

  // Past 20 km: the first distance achievement.
  const std::string weekend = player->getAchievementPrefix() + ".WeekendDriver";
  EXPECT_FALSE(player->getSavedAchievements().contains(weekend));
  // The achievement is not saved within the finish itself. Advancing the loop by zero seconds runs
  // the work that is already due, and only then is it there at 100.
  loop.advance(0.0);
  EXPECT_EQ(player->getSavedAchievements().value(weekend, 0.0), 100.0);
  cloud.waitIdle();
}

}  // namespace race_finish
}  // namespace
