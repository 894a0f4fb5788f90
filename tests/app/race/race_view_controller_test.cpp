// The race screen made from its options, without drawing: what it reads from the options, where it
// goes when it closes, the restart view of a hot-seat race and its destruction notice.
#include "app/race/race_view_controller.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "app/multiplayer/party_play.h"
#include "app/player/database.h"
#include "app/race/restart_progress.h"
#include "platform/foundation/notification_center.h"
#include "tests/support/player_world.h"
#include "tests/support/ui_screen_test.h"

namespace {

// Each test builds a RaceViewController from a Json of options, with no window, and then compares
// its getters, the calls recorded by the world's shell, or the notices it posts. The shared
// PartyPlay works on the world's settings and notification center, so the world has to exist first
// and go last. The destructor body runs before the members are destroyed, which drops the shared
// instance while both are still alive.
class RaceScreenOptionsTest : public UiScreenTest {
 protected:
  ~RaceScreenOptionsTest() override { PartyPlay::resetSharedInstanceForTesting(); }

  // Members are initialised in declaration order, and party's initialiser reads world, so these
  // two lines must not be swapped.
  PlayerWorld world{loop};
  PartyPlay& party = PartyPlay::installSharedInstanceForTesting(*world.settings, world.center);
};

// A bundle track of a career stage with the given stage fields.
Json stage_race(int raceType, const Json& stage) {
  Json stageDict = {{"stage_key", "E1S1"}, {"event_key", "E1"}};
  // The given fields are merged over the two keys, so a case names just what it tests and an
  // absent daytime or weather stays absent.
  stageDict.update(stage);
  return {{"race_type", raceType},
          {"track_type", 1},
          {"data_file", "stage_e1s1.json"},
          {"race_direction", 1},
          {"career_stage", stageDict}};
}

TEST_F(RaceScreenOptionsTest, TheStagesDaytimeAndWeatherAndADuelsOwnOptions) {
  struct Case {
    const char* what;
    Json options;
    int daytime, weather, direction;
  };
  // The stage alone would give daytime 2 and weather 3, and race_direction is 1. The challenge
  // options differ in all three values, so the expected 3, 2, 2 can come only from them.
  Json duel = stage_race(3, {{"daytime", "dusk"}, {"weather", "fog"}});
  duel["challenge"] = {{"options", {{"daytime", 3}, {"direction", 2}, {"weather", 2}}}, {"from_time", 4000}};
  const Case cases[] = {
      {"dusk and fog", stage_race(8, {{"daytime", "dusk"}, {"weather", "fog"}}), 2, 3, 1},
      {"night and rain", stage_race(2, {{"daytime", "night"}, {"weather", "rain"}}), 3, 2, 1},
      {"snow is not rain", stage_race(8, {{"weather", "snow"}}), 1, 1, 1},
      {"an unknown daytime is day", stage_race(8, {{"daytime", "noon"}}), 1, 1, 1},
      {"no stage",
       {{"race_type", 2}, {"track_type", 1}, {"data_file", "default_track.json"}, {"race_direction", 2}},
       1,
       1,
       2},
      {"a duel's options win", duel, 3, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto race = RaceViewController::create(c.options);
    EXPECT_EQ(race->daytime(), c.daytime);
    EXPECT_EQ(race->weather(), c.weather);
    EXPECT_EQ(race->getRaceDirection(), c.direction);
    // No case names a ghost type, and race types 2, 3 and 8 all answer 5.
    EXPECT_EQ(race->ghostType(), 5);
    EXPECT_TRUE(race->track()["track_data"].is_object()) << "the stage file holds the document itself";
  }
}

TEST_F(RaceScreenOptionsTest, ClosingGoesToTheScreenBeforeOrBackToTheEditor) {
  struct Case {
    const char* what;
    Json options;
    std::string call;
  };
  // The calls are compared as whole strings, so key order counts. With close action 1 the editor
  // gets the id and the action back, plus start_type 3 and test_race, but not race_type.
  const Case cases[] = {
      {"no close action", {{"race_type", 2}, {"track_type", 2}, {"track_id", "99"}}, "closeRace()"},
      {"close action 1",
       {{"race_type", 1}, {"id", 12}, {"on_close_action", 1}},
       R"(showEditorWithOptions({"id":12,"on_close_action":1,"start_type":3,"test_race":true}))"},
      {"close action 5", {{"race_type", 1}, {"id", 12}, {"on_close_action", 5}}, "closeRace()"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Cleared before the screen is made, so the count of one also proves that creation itself
    // makes no shell call.
    world.shell->calls.clear();
    auto race = RaceViewController::create(c.options);
    race->closeRace();
    ASSERT_EQ(world.shell->calls.size(), 1u);
    EXPECT_EQ(world.shell->calls[0], c.call);
  }
  // The root controller turns a test race's close into a plain one before it closes it.
  world.shell->calls.clear();
  auto race = RaceViewController::create(cases[1].options);
  // These options alone would lead to the editor. Changing the action after creation is enough to
  // redirect the close.
  race->setOnCloseAction(5);
  race->closeRace();
  EXPECT_EQ(world.shell->calls, std::vector<std::string>{"closeRace()"});
}

TEST_F(RaceScreenOptionsTest, AHotSeatRaceWhoseRuleForbidsRestartsHasNoRestartProgress) {
  const Json hotSeat = {{"race_type", 6}, {"track_type", 1}, {"data_file", "default_track.json"}};
  party.addPlayer("Ann", 0, 0);
  party.addPlayer("Bo", 1, 0);
  for (int rule : {1, 2, 3}) {
    SCOPED_TRACE(rule);
    party.setRestartRule(rule);
    auto race = RaceViewController::create(hotSeat);
    // The equality checks both ways: null under rule 3, and not null under rules 1 and 2.
    EXPECT_EQ(race->restartProgressView() == nullptr, rule == 3);
    EXPECT_EQ(race->getRestartRule(), rule);
  }
  // Any other race keeps its restart view and answers rule 1.
  auto single =
      RaceViewController::create({{"race_type", 2}, {"track_type", 1}, {"data_file", "default_track.json"}});
  // The party still holds two players and rule 3 from the last pass of the loop, so the view and
  // the answer 1 show that race type 2 ignores them. The assertion also guards the dereference
  // that follows.
  ASSERT_TRUE(single->restartProgressView());
  EXPECT_TRUE(single->restartProgressView()->isHidden());
  EXPECT_EQ(single->getRestartRule(), 1);
}

TEST_F(RaceScreenOptionsTest, TheScreenSaysRaceDeallocOnceWhenItGoes) {
  int deallocs = 0;
  // The observer and the count are declared outside the inner block, so both are still there when
  // the race is destroyed at its end.
  auto counter = std::make_shared<int>(0);
  NotificationCenter::defaultCenter().addObserver(counter, "raceDealloc", nullptr,
                                                  [&deallocs](const Notification&) { ++deallocs; });
  {
    auto race = RaceViewController::create({{"race_type", 2}, {"track_type", 2}, {"track_id", "1"}});
    // Closing and repeated cleanup must not post the notice; only the release of the last pointer
    // may. A final count of 1 therefore also shows that nothing else keeps the closed screen
    // alive.
    race->cleanup();
    race->closeRace();
    race->cleanup();
    EXPECT_EQ(deallocs, 0);
  }
  EXPECT_EQ(deallocs, 1);
}

TEST_F(RaceScreenOptionsTest, OwnAndDownloadedTracksComeFromTheDatabase) {
  Database& database = Database::sharedDatabase();
  // The player's own track is stored as the bare document, while the downloaded one already sits
  // under track_data. The screen returns both in the wrapped form.
  const int64_t own =
      database.insertConstructionTrack({{"title", "Mine"}, {"data", R"({"theme":"theme1"})"}});
  ASSERT_GE(own, 0);
  ASSERT_GE(database.insertCachedTrackWithId("314", R"({"track_data":{"theme":"theme2"}})", "Al", "Pi"), 0);

  auto test = RaceViewController::create({{"race_type", 1}, {"id", own}});
  EXPECT_EQ(test->track(), (Json{{"track_data", {{"theme", "theme1"}}}}));
  EXPECT_EQ(test->getTrackDict()["title"], "Mine");
  auto downloaded = RaceViewController::create({{"race_type", 2}, {"track_type", 2}, {"track_id", "314"}});
  EXPECT_EQ(downloaded->track(), (Json{{"track_data", {{"theme", "theme2"}}}}));
  EXPECT_EQ(downloaded->getTrackDict()["author"], "Al");
  // No row has this id, and the track is then an empty object, not null.
  auto missing = RaceViewController::create({{"race_type", 1}, {"id", own + 100}});
  EXPECT_EQ(missing->track(), Json::object());
}

}  // namespace
