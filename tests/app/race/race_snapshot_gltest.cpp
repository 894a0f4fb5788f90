// The still of a finished single race for sharing, on a prepared race (headless GL): taken a second
// after the engine asks for it, at two thirds of the race view's pixels; other races take none.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>

#include "app/player/td_fleet.h"
#include "app/race/race_view_controller.h"
#include "app/shell/frame_loop.h"
#include "app/shell/settings_keys.h"
#include "common/race_view/race_render.h"
#include "platform/foundation/user_defaults.h"
#include "tests/support/game_resources_fixture.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/player_world.h"
#include "tests/support/ui_screen_test.h"
#include "ui/gl_view.h"

namespace {
namespace race_snapshot {

constexpr double kTick = 1.0 / 60;

class RaceSnapshotGlTest : public UiScreenTest {
 protected:
  static void SetUpTestSuite() { test_load_game_resources(); }
  static void TearDownTestSuite() { test_release_game_resources(); }

  void SetUp() override {
    test_gfx_prepare();
    world.makePlayer();
    TDFleet::resetFleetForTesting();
    UserDefaults::standardUserDefaults().setInteger(0, kControlTypeSetting);
    frames = std::make_unique<FrameLoop>(test_gl_context(), loop);
  }
  void TearDown() override {
    race.reset();
    frames.reset();
  }
  void open(int raceType) {
    race = RaceViewController::create({{"race_type", raceType},
                                       {"track_type", 1},
                                       {"race_direction", 1},
                                       {"data_file", "default_track.json"}});
    frames->setRootViewController(race);
    advance(kTick);
  }
  void advance(double seconds) {
    for (double t = 0; t < seconds - 1e-9; t += kTick) {
      loop.advance(kTick);
      frames->drawFrameIfNeeded();
    }
  }

  PlayerWorld world{loop};
  std::unique_ptr<FrameLoop> frames;
  std::shared_ptr<RaceViewController> race;
};

TEST_F(RaceSnapshotGlTest, ASingleRacesStillComesASecondLaterAtTwoThirdsOfTheView) {
  open(2);
  ASSERT_TRUE(race->getPreloaded());
  race->saveSnapshot();
  advance(0.95);
  EXPECT_FALSE(race->snapshot());
  advance(0.1);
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
    advance(1.2);
    EXPECT_FALSE(race->snapshot()) << raceType;
  }
}

}  // namespace race_snapshot
}  // namespace
