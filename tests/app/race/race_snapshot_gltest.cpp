// The still of a finished single race for sharing, on a prepared race (headless GL): taken a second
// after the engine asks for it, at two thirds of the race view's pixels; other races take none.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>

#include "app/race/race_view_controller.h"
#include "app/shell/settings_keys.h"
#include "common/race_view/race_render.h"
#include "platform/foundation/user_defaults.h"
#include "tests/app/race/race_screen_gl_test.h"
#include "ui/gl_view.h"

namespace {
namespace race_snapshot {

class RaceSnapshotGlTest : public RaceScreenGlTest<RaceViewController> {
 protected:
  void SetUp() override {
    RaceScreenGlTest::SetUp();
    UserDefaults::standardUserDefaults().setInteger(0, kControlTypeSetting);
  }
  void open(int raceType) {
    show({{"race_type", raceType},
          {"track_type", 1},
          {"race_direction", 1},
          {"data_file", "default_track.json"}});
    run(kFrameSeconds);
  }
};

TEST_F(RaceSnapshotGlTest, ASingleRacesStillComesASecondLaterAtTwoThirdsOfTheView) {
  open(2);
  ASSERT_TRUE(race->getPreloaded());
  race->saveSnapshot();
  run(0.95);
  EXPECT_FALSE(race->snapshot());
  run(0.1);
  ASSERT_TRUE(race->snapshot());
  const GLView& view = *race->getGLViewController();
  const float pixels = view.contentScaleFactor() * 0.6666667f;
  EXPECT_EQ(race->snapshot()->width,
            static_cast<int>(static_cast<unsigned>(view.bounds().size.width * pixels)));
  EXPECT_EQ(race->snapshot()->height,
            static_cast<int>(static_cast<unsigned>(view.bounds().size.height * pixels)));
  // A picture of the scene, not an empty target.
  const std::vector<uint8_t>& rgba = race->snapshot()->rgba;
  ASSERT_EQ(rgba.size(), static_cast<size_t>(race->snapshot()->width) * race->snapshot()->height * 4);
  long lit = 0;
  for (size_t i = 0; i < rgba.size(); i += 4) lit += rgba[i] + rgba[i + 1] + rgba[i + 2] > 60;
  EXPECT_GT(lit, static_cast<long>(rgba.size() / 4 / 2));
  // The race's end drops it.
  race->cleanup();
  EXPECT_FALSE(race->snapshot());
}

TEST_F(RaceSnapshotGlTest, OtherRacesTakeNoStill) {
  for (int raceType : {1, 3, 8}) {
    open(raceType);
    race->saveSnapshot();
    run(1.2);
    EXPECT_FALSE(race->snapshot()) << raceType;
  }
}

}  // namespace race_snapshot
}  // namespace
