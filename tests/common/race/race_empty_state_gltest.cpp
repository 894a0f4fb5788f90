// The race engine without a loaded track: after a shutdown and after a refused preparation of a race
// that was running, every entry point of the race screen does nothing and leaves the race empty.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "common/race/race_cars.h"
#include "common/race/race_loop.h"
#include "common/race/race_state.h"
#include "common/race_view/race_render.h"
#include "tests/support/bundle_files.h"
#include "tests/support/log_capture.h"
#include "tests/support/race_prepare_fixture.h"

namespace {

struct EntryPoint {
  const char* name;
  void (*call)();
};

const EntryPoint kEntryPoints[] = {
    {"race_step", [] { race_step(0.5); }},
    {"race_fixed_step", race_fixed_step},
    {"race_render", [] { race_render(); }},
    {"race_start", race_start},
    {"race_full_restart", race_full_restart},
    {"race_restart_from_checkpoint", [] { race_restart_from_checkpoint(0); }},
    {"race_apply_control_type", race_apply_control_type},
    {"race_setup_player_car", race_setup_player_car},
    {"race_take_snapshot", [] { EXPECT_TRUE(race_take_snapshot(64, 36).rgba.empty()); }},
    {"race_reset", race_reset},
    {"race_unload_track", race_unload_track},
    {"race_shutdown", race_shutdown},
};

class RaceEmptyState : public RacePrepareTest {
 protected:
  // A race of the default track in its countdown, some steps in.
  void run_a_race() {
    ASSERT_TRUE(prepare(test_read_bundle_json("default_track.json")));
    race_start();
    for (int i = 0; i < 10; ++i) race_step(kRaceStep);
    ASSERT_EQ(race_state.state_code, RACE_COUNTDOWN);
  }

  static void expect_empty() {
    EXPECT_FALSE(race_state.track_loaded);
    EXPECT_EQ(race_state.state_code, RACE_PREPARED);
    EXPECT_EQ(race_state.cars[0], nullptr);
    EXPECT_EQ(race_state.controls[0], nullptr);
    EXPECT_EQ(race_state.huds[0], nullptr);
  }

  // Every entry point in turn, each followed by a frame, on the empty race.
  void call_every_entry_point() {
    for (const EntryPoint& entry : kEntryPoints) {
      SCOPED_TRACE(entry.name);
      host->calls.clear();
      entry.call();
      race_step(0.1);
      expect_empty();
      EXPECT_EQ(host->count("pause") + host->count("raceRestarted") + host->count("applyCarDamage"), 0);
    }
  }
};

TEST_F(RaceEmptyState, AfterAShutdownEveryEntryPointDoesNothing) {
  run_a_race();
  race_shutdown();
  expect_empty();
  call_every_entry_point();
}

TEST_F(RaceEmptyState, AfterARefusedPreparationEveryEntryPointDoesNothing) {
  run_a_race();
  Json no_theme = test_read_bundle_json("default_track.json");
  no_theme.erase("theme");
  host = std::make_shared<FakeRaceHost>();
  LogCapture log;
  EXPECT_FALSE(prepare(no_theme));
  expect_empty();
  call_every_entry_point();
}

TEST_F(RaceEmptyState, AnUnloadedTrackLeavesNoPauseOrTimeForTheNextRace) {
  run_a_race();
  race_state.paused = 1;
  race_unload_track();
  expect_empty();
  EXPECT_EQ(race_state.paused, 0);
  EXPECT_EQ(race_state.accumulator, 0.0);
  EXPECT_EQ(race_state.race_time, 0.0);
}

}  // namespace
