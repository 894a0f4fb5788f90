// The race screen's frames on the headless GL context: the first frame's work, the time the engine is
// given, and tracks the race refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/player/database.h"
#include "app/player/td_fleet.h"
#include "app/player/td_player.h"
#include "app/race/race_view_controller.h"
#include "app/shell/frame_loop.h"
#include "common/race/race_loop.h"
#include "common/race/race_state.h"
#include "common/race_view/pause_blur.h"
#include "tests/app/race/race_screen_gl_test.h"
#include "tests/support/game_resources_fixture.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/log_capture.h"
#include "tests/support/player_world.h"
#include "tests/support/race_start.h"
#include "tests/support/ui_screen_test.h"

namespace {

// A race screen that notes what its first frame asks for, and in which state.
class NotingRace : public RaceViewController {
 public:
  using RaceViewController::RaceViewController;
  // The note is taken before the base method runs, so it records the state in which the menu was
  // asked for, not what the menu then changes. The suffixes are added in a fixed order, so a
  // prepared race behind its backdrop gives "start menu, backdrop, prepared".
  void showStartMenu() override {
    notes.push_back(std::string("start menu") + (pause_blur_active() ? ", backdrop" : "") +
                    (race_state.track_loaded ? ", prepared" : ""));
    RaceViewController::showStartMenu();
  }
  // The finished record is dumped before the base shows it, so a test can compare the exact JSON,
  // such as {"time":6543}.
  void showPostRace() override {
    notes.push_back("result " + finishedRaceRecord().dump());
    RaceViewController::showPostRace();
  }
  // Notes stay in call order, and an empty list means that neither the start menu nor the result
  // was reached.
  std::vector<std::string> notes;
};

// The step observer is a plain function pointer, so its count lives outside the fixture. It is not
// reset between tests; a test sets it to 0 just before the stretch it measures.
int steps = 0;
void count_step(void*) { ++steps; }

class RaceFramesTest : public RaceScreenGlTest<NotingRace> {
 protected:
  void SetUp() override {
    RaceScreenGlTest::SetUp();
    // The observer is set on the engine, not on one race, so TearDown has to take it off again
    // before other tests step the engine.
    race_set_step_observer(count_step, nullptr);
  }
  void TearDown() override {
    race_set_step_observer(nullptr, nullptr);
    RaceScreenGlTest::TearDown();
  }

  void open(const Json& options) { show(options); }
};

const Json kDefaultTrack = {{"race_type", 2}, {"track_type", 1}, {"data_file", "default_track.json"}};

TEST_F(RaceFramesTest, TheFirstFramePreparesStartsTheBackdropAsksForTheStartMenuAndLiftsTheCover) {
  open(kDefaultTrack);
  // Opening the race does no update by itself; the first drawn frame does, which is why the flag
  // is checked on both sides of one frame.
  EXPECT_FALSE(race->didUpdate());
  run(kFrameSeconds);
  EXPECT_TRUE(race->didUpdate());
  EXPECT_TRUE(race->getPreloaded());
  // Comparing the whole list also proves that the menu was asked for once and that no result was
  // shown.
  EXPECT_EQ(race->notes, std::vector<std::string>{"start menu, backdrop, prepared"});
  EXPECT_EQ(world.shell->count("hideTransition"), 1);
  // The pre-race view waits over the still backdrop; its START begins the countdown.
  EXPECT_EQ(race_state.state_code, RACE_PREPARED);
  run(10 * kFrameSeconds);
  EXPECT_EQ(race_state.state_code, RACE_PREPARED);
  ASSERT_TRUE(press_start(*race));
  EXPECT_EQ(race_state.state_code, RACE_COUNTDOWN);
  EXPECT_FALSE(pause_blur_active());
  run(10 * kFrameSeconds);
  // Frames after the countdown has begun must not repeat the first frame's work: the menu note and
  // the lifted cover both stay at one.
  EXPECT_EQ(race->notes.size(), 1u);
  EXPECT_EQ(world.shell->count("hideTransition"), 1);
}

TEST_F(RaceFramesTest, ARallyStageDrivenAlreadyShowsItsResultInsteadOfTheStartMenu) {
  TDPlayer& player = TDPlayer::currentPlayer();
  player.startRallyEvent("E1");
  // The stage time is stored before the race opens, so the very first frame already finds the
  // stage driven.
  player.savePlayerTimeOnStageInProgress("E1S1", 6543);
  open({{"race_type", 8},
        {"track_type", 1},
        {"data_file", "stage_e1s1.json"},
        {"career_stage", {{"stage_key", "E1S1"}, {"event_key", "E1"}}}});
  run(kFrameSeconds);
  EXPECT_EQ(race->notes, std::vector<std::string>{R"(result {"time":6543})"});
  // Showing the result does not close the stage; it is still the one in progress.
  EXPECT_EQ(player.getRallyStageInProgress(), std::optional<std::string>("E1S1"));
  EXPECT_EQ(world.shell->count("hideTransition"), 1);
}

TEST_F(RaceFramesTest, NeitherAStallNorTimeInTheBackgroundRunsMoreThanAQuarterSecondOfSteps) {
  open(kDefaultTrack);
  run(kFrameSeconds);
  ASSERT_TRUE(press_start(*race));
  ASSERT_EQ(race_state.state_code, RACE_COUNTDOWN);

  // A frame two seconds late: the engine runs a quarter second of steps (15 at most, with what the
  // last frame left over).
  race->setPaused(true);
  // The clock jumps without a drawn frame, so the update called by hand meets the two seconds as a
  // single gap.
  loop.advance(2);
  steps = 0;
  race->update();
  // At 60 steps a second a quarter second is 15 steps; 14 is allowed for the remainder carried
  // between frames. Without the limit, two seconds would be about 120.
  EXPECT_GE(steps, 14);
  EXPECT_LE(steps, 15);

  // Ten seconds in the background: the race is paused, and coming back gives the engine none of it.
  race->setPaused(false);
  run(kFrameSeconds);
  race->deactivate();
  EXPECT_EQ(race_state.paused, 1);
  loop.advance(10);
  race->activate();
  // The pause is cleared directly so that the engine may step in the next frame; a race still
  // paused could meet the upper limit below with no steps at all.
  race_state.paused = 0;
  steps = 0;
  run(kFrameSeconds);
  // One frame is worth one step, plus one for a remainder. Even a capped share of the ten seconds
  // would show as about 15.
  EXPECT_LE(steps, 2);
}

TEST_F(RaceFramesTest, ATrackTheRaceCannotRunIsAnnouncedAndClosesTheRaceFromTheRunLoop) {
  Database& database = Database::sharedDatabase();
  const int64_t listRow = database.insertConstructionTrack({{"title", "List"}, {"data", "[1, 2]"}});
  const int64_t noTheme = database.insertConstructionTrack({{"title", "Bare"}, {"data", R"({"road": []})"}});
  const int64_t unknownTheme =
      database.insertConstructionTrack({{"title", "Odd"}, {"data", R"({"theme": "theme9"})"}});
  database.insertCachedTrackWithId("41", R"({"title": "no document"})", "A", "T");
  database.insertCachedTrackWithId("42", "not json at all", "A", "T");
  struct Case {
    const char* what;
    Json options;
    const char* reason;
  };
  // The rows cover each way to lack a usable document: valid JSON of the wrong shape, text that
  // does not parse, and an id with no row, since listRow + 100 lies past the three tracks inserted
  // here.
  const Case cases[] = {
      {"a list for a document", {{"race_type", 1}, {"id", listRow}}, "holds no track document"},
      {"a cached row without a document",
       {{"race_type", 2}, {"track_type", 2}, {"track_id", "41"}},
       "holds no track document"},
      {"a cached row that is no JSON",
       {{"race_type", 2}, {"track_type", 2}, {"track_id", "42"}},
       "holds no track document"},
      {"a missing own track", {{"race_type", 1}, {"id", listRow + 100}}, "holds no track document"},
      {"a document without a theme", {{"race_type", 1}, {"id", noTheme}}, "theme"},
      {"a document of an unknown theme", {{"race_type", 1}, {"id", unknownTheme}}, "theme"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The shell is shared by all cases, so its calls are cleared to make the counts below belong
    // to one case.
    world.shell->calls.clear();
    LogCapture log;
    open(c.options);
    run(kFrameSeconds);
    EXPECT_FALSE(race_state.track_loaded);
    EXPECT_EQ(world.shell->count("showErrorMessage"), 1);
    // A refused track gets neither the start menu nor a result.
    EXPECT_TRUE(race->notes.empty());
    bool logged = false;
    // Both pieces must stand in the same line, so the general refusal and its particular reason
    // are known to belong together.
    for (const std::string& line : log.lines())
      logged |= line.find("cannot be raced") != std::string::npos && line.find(c.reason) != std::string::npos;
    EXPECT_TRUE(logged);
    // Closed from a call of its own on the loop, once.
    loop.advance(0.001);
    EXPECT_EQ(world.shell->count("closeRace"), 1);
    // Further frames on the refused race must neither announce it nor close it a second time.
    run(10 * kFrameSeconds);
    EXPECT_EQ(world.shell->count("closeRace"), 1);
    EXPECT_EQ(world.shell->count("showErrorMessage"), 1);
  }
}

}  // namespace
