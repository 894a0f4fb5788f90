// Once a race has run its first steps, a fixed step takes nothing from the heap: not on the open road,
// where the car is tracked along the roads every step, nor pinned against a barn, where the chassis
// touches it in every step.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "common/race/race_loop.h"
#include "common/race/race_state.h"
#include "tests/common/physics/allocation_counter.h"
#include "tests/support/bundle_files.h"
#include "tests/support/race_prepare_fixture.h"
#include "tools/trackwriter/track_source.h"

namespace {

using RaceStepAllocation = RacePrepareWithSoundTest;

TEST_F(RaceStepAllocation, AfterTheFirstStepsARaceStepAllocatesNothing) {
  if (!DUSTREK_CAN_COUNT_ALLOCATIONS) GTEST_SKIP() << "allocations are counted through the sanitizer runtime";
  ASSERT_TRUE(allocation_counter::install());
  // A long straight road; in one case a barn stands across it a few metres ahead of the start.
  Json source = test_read_fixture_json("track/minimal_track.json");
  source["area"] = Json::parse("[3, 2]");
  source["roads"][0]["points"] = Json::parse("[[100, 200], [600, 200], [1100, 200]]");
  source["roads"][0]["finish"] = 1.9;
  const struct {
    const char* name;
    Json scenery;
  } cases[] = {
      {"open road", Json::array()},
      {"barn ahead", Json::parse(R"([["barn", 165, 200, 90]])")},
  };
  host->controller_connected = true;
  host->button_a = true;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    race_unload_track();
    host->recording = true;
    host->calls.clear();
    source["scenery"] = c.scenery;
    ASSERT_TRUE(prepare(track_source_to_document(source)));
    host->recording = false;
    race_start();
    // The countdown and four seconds of gas: the car is under way, or pinned against the barn.
    for (int step = 0; step < 180 + 240; ++step) race_step(kRaceStep);
    ASSERT_EQ(race_state.state_code, RACE_RUNNING);
    EXPECT_EQ(allocations_during([] {
                for (int step = 0; step < 600; ++step) race_step(kRaceStep);
              }),
              0);
    ASSERT_EQ(race_state.state_code, RACE_RUNNING);
  }
}

}  // namespace
