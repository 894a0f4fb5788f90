// A bridge as the track sources and the stage generator lay it out (on a straight, wider than its road
// by kBridgeWidening): a car at about 110 km/h steered a few degrees into a parapet glances off it and
// drives on at speed, with the damage of a scrape, not a wreck.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <nlohmann/json.hpp>

#include "app/race_harness/race_harness.h"
#include "app/race_harness/race_script.h"
#include "tests/support/game_resources_fixture.h"
#include "tools/trackwriter/track_drivability.h"
#include "tools/trackwriter/track_source.h"

namespace {

constexpr float kRoadWidth = 8;
constexpr float kCentreY = 200;

// A straight road along x with the bridge on segments 2 and 3 (x from 240 to 440).
std::shared_ptr<const Json> straight_bridge() {
  Json road = {{"points", Json::array()},
               {"width", kRoadWidth},
               {"surface", {{"road", "asphalt"}, {"border", "border_grass"}, {"side", "meadow"}}},
               {"bridges", {{2, 3}}},
               {"widths", {{2, 3, kRoadWidth + kBridgeWidening}}},
               {"start", 0.2},
               {"checkpoints", {7.5}},
               {"finish", 8.5}};
  for (int x = 40; x <= 940; x += 100) road["points"].push_back({x, kCentreY});
  return std::make_shared<const Json>(
      track_source_to_document({{"theme", "theme1"}, {"area", {3, 2, "grass"}}, {"roads", {road}}}));
}

// Full gas to 100 km/h, then a light throttle that holds about 110; on the bridge a short pull to the
// right; the race is left a little after the car meets the parapet.
constexpr const char* kScript = R"({"max_frames": 840, "car": "T1C2", "steer": "script", "phases": [
  {"from": 0, "controller": {"analog": true, "gas": 1}},
  {"from": 366, "controller": {"analog": true, "gas": 0.08}},
  {"from": 660, "controller": {"analog": true, "gas": 0.08, "steering": 1}},
  {"from": 670, "controller": {"analog": true, "gas": 0.08}}]})";

}  // namespace

TEST(BridgeParapet, ACarSteeredIntoItAtSpeedGlancesOffAndDrivesOn) {
  test_load_game_resources();
  std::string error;
  const std::optional<RaceScript> script = race_script_parse(kScript, error);
  ASSERT_TRUE(script) << error;
  const std::shared_ptr<const Json> track = straight_bridge();
  const RaceHarnessResult race = race_harness_run(track, *script);
  test_release_game_resources();
  ASSERT_TRUE(race.prepared);

  // The step at which the chassis comes nearest to the right parapet's inner face.
  const float parapet = kCentreY - (kRoadWidth + kBridgeWidening) / 2;
  size_t nearest = 0;
  for (size_t i = 660; i < race.samples.size(); ++i) {
    if (race.samples[i].position.y < race.samples[nearest].position.y || nearest == 0) nearest = i;
  }
  ASSERT_GT(nearest, 0u);
  const RaceHarnessSample& touch = race.samples[nearest];
  EXPECT_LT(touch.position.y - parapet, 1.2f) << "the car never reached the parapet";
  EXPECT_GT(touch.position.x, 240.0f);
  EXPECT_LT(touch.position.x, 440.0f);
  // Around the touch and a second after it the car keeps its speed and turns away from the parapet.
  for (size_t i = nearest - 30; i < nearest + 60 && i < race.samples.size(); ++i)
    EXPECT_GT(race.samples[i].speed_kmh, 0.9f * race.samples[nearest - 30].speed_kmh) << "step " << i;
  ASSERT_LT(nearest + 60, race.samples.size()) << "the car met the parapet too late to be seen going on";
  EXPECT_GT(race.samples[nearest + 60].position.y, touch.position.y + 0.3f);
  EXPECT_GT(race.condition, 0.4f);
}
