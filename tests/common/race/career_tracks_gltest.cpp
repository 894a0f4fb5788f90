// Every career stage's track, as the build laid it out into the bundle, loads in the race with all
// its gates, and the stage's "road_data" is that track's roads.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "common/race/race_state.h"
#include "common/road/road.h"
#include "tests/support/bundle_career.h"
#include "tests/support/bundle_files.h"
#include "tests/support/fake_race_host.h"
#include "tests/support/game_resources_fixture.h"

namespace {

class CareerTracks : public testing::Test {
 protected:
  static void SetUpTestSuite() { test_load_game_resources(); }
  static void TearDownTestSuite() { test_release_game_resources(); }
  void TearDown() override { race_unload_track(); }
};

}  // namespace

TEST_F(CareerTracks, EveryStageTrackLoadsInTheRaceAndItsRoadDataIsThatTracksRoads) {
  BundleCareer bundle;
  int stages = 0;
  for (const std::string& eventKey : bundle.career().sorted_event_keys()) {
    for (const Json* stage : bundle.career().sortedStagesForEventKey(eventKey)) {
      const std::string file = (*stage)["file"];
      SCOPED_TRACE(file);
      const auto document = std::make_shared<const Json>(test_read_bundle_json(file));
      ASSERT_TRUE(document->is_object());
      EXPECT_EQ(Json::parse((*stage)["road_data"].get<std::string>()), (*document)["road"]);
      EXPECT_EQ((*document)["theme"], (*stage)["theme"]);

      auto host = std::make_shared<FakeRaceHost>();
      race_prepare(host, document);
      EXPECT_EQ(host->count("racePrepareCompleted"), 1);
      EXPECT_EQ(host->count("racePrepareFailed"), 0);
      ASSERT_TRUE(race_state.track_loaded);
      const Road& road = *race_state.roads[0];
      EXPECT_GE(road.checkpoints.size, 1u);
      EXPECT_LT(road.start, road.finish);
      // The stage's length is its main road's, to the hundredth of a kilometre.
      EXPECT_NEAR(road.total_length / 1000.0f, (*stage)["length"].get<float>(), 0.006f);
      race_unload_track();
      ++stages;
    }
  }
  EXPECT_GE(stages, 50);
}
