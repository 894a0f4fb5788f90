// The race's first frame as the player sees it on a phone and a tablet: the race screen opened by the
// root controller behind its cover, the cover fading from that frame on over the prepared race, and
// the race alone once it has gone. A failing test leaves its pictures in test_pictures/.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "app/player/td_fleet.h"
#include "app/race/race_view_controller.h"
#include "app/shell/frame_loop.h"
#include "app/shell/torvanda_controller.h"
#include "common/race/race_state.h"
#include "tests/support/game_resources_fixture.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/player_world.h"
#include "tests/support/recording_settings.h"
#include "tests/support/scoped_device.h"
#include "tests/support/test_pictures.h"
#include "tests/support/ui_screen_test.h"
#include "ui/view_snapshot.h"

namespace {

constexpr double kSwitch = 0.31;  // the cover's fade to opaque and the switch at its end
constexpr double kFade = 0.3;     // the cover's fade out

// The mean of each channel over the picture's lower half (road and grass; the HUD's boxes lie above).
struct Mean {
  double r = 0, g = 0, b = 0;
  double light() const { return r + g + b; }
};

Mean lower_half(const UIImage& image) {
  Mean mean;
  int count = 0;
  for (int y = image.pixelHeight() / 2; y < image.pixelHeight(); ++y) {
    for (int x = 0; x < image.pixelWidth(); ++x) {
      const UIImage::Pixel p = image.pixelAt(x, y);
      mean.r += p.r;
      mean.g += p.g;
      mean.b += p.b;
      ++count;
    }
  }
  mean.r /= count;
  mean.g /= count;
  mean.b /= count;
  return mean;
}

std::string profileName(const char* model) {
  return std::string(model).rfind("iPad", 0) == 0 ? "tablet" : "phone";
}

class RaceCoverFadeTest : public UiScreenTest, public testing::WithParamInterface<const char*> {
 protected:
  static void SetUpTestSuite() { test_load_game_resources(); }
  static void TearDownTestSuite() { test_release_game_resources(); }

  void SetUp() override {
    test_gfx_prepare();
    world.makePlayer();
    TDFleet::resetFleetForTesting();
    frames = std::make_unique<FrameLoop>(test_gl_context(), loop);
    root = TorvandaController::create(world.shellServices(settings));
    frames->setRootViewController(root);
    root->skipSplash();
  }
  void TearDown() override {
    if (HasFailure()) {
      for (const auto& [name, picture] : pictures) {
        const std::vector<uint8_t> rgba = picture->rgbaPixels();
        test_save_picture(name + "_" + profileName(GetParam()), rgba.data(), picture->pixelWidth(),
                          picture->pixelHeight());
      }
    }
    frames.reset();
    root.reset();
  }

  // The frame shown after `seconds` more of the loop's clock.
  std::shared_ptr<UIImage> frameAfter(double seconds, const std::string& name) {
    loop.advance(seconds);
    frames->drawFrameIfNeeded();
    std::shared_ptr<UIImage> picture = screen_snapshot(kTestDrawableWidth, kTestDrawableHeight, 1);
    pictures.emplace_back(name, picture);
    return picture;
  }

  ScopedDevice device{GetParam()};
  PlayerWorld world{loop};
  RecordingSettings settings{loop};
  std::unique_ptr<FrameLoop> frames;
  std::shared_ptr<TorvandaController> root;
  std::vector<std::pair<std::string, std::shared_ptr<UIImage>>> pictures;
};

TEST_P(RaceCoverFadeTest, TheFirstFrameShowsThePreparedRaceAsTheCoverFadesAway) {
  root->showRaceWithOptions(
      {{"race_type", 2}, {"track_type", 1}, {"race_direction", 1}, {"data_file", "default_track.json"}});
  std::shared_ptr<UIImage> covered = frameAfter(kSwitch, "race_cover_first_frame");
  auto race = std::dynamic_pointer_cast<RaceViewController>(root->getRaceInstance());
  ASSERT_TRUE(race);
  // That frame prepared the race and started the cover's fade, which has not moved yet.
  ASSERT_TRUE(race->getPreloaded());
  EXPECT_TRUE(race_state.track_loaded);
  EXPECT_TRUE(root->transitionBg() && root->transitionBg()->superview()) << "the cover is up";
  // The pre-race view's panels cover the lower half of a phone's screen: the race is seen without it.
  ASSERT_TRUE(race->displayedOverlay());
  race->displayedOverlay()->setHidden(true);

  std::shared_ptr<UIImage> fading = frameAfter(kFade / 2, "race_cover_fading");

  std::shared_ptr<UIImage> shown = frameAfter(kFade, "race_cover_gone");
  EXPECT_FALSE(root->transitionBg() && root->transitionBg()->superview()) << "the cover has gone";
  ASSERT_TRUE(covered && fading && shown);

  // The race alone: the still of grass and road behind the theme's dirt, warm
  // in the lower half. Under the opaque cover none of it shows; half faded, the race shows through
  // darkened, between the two.
  const Mean cover = lower_half(*covered), half = lower_half(*fading), race_only = lower_half(*shown);
  EXPECT_GT(race_only.r, race_only.b + 15) << "the dirt over the race";
  EXPECT_GT(race_only.g, race_only.b + 15) << "grass under the dirt";
  EXPECT_LT(cover.g, race_only.g - 40) << "the cover hides the race";
  EXPECT_GT(half.light(), cover.light() + 20) << "the race shows through the fading cover";
  EXPECT_LT(half.light(), race_only.light() - 20) << "darkened by what is left of the cover";
}

INSTANTIATE_TEST_SUITE_P(PhoneAndTablet, RaceCoverFadeTest, testing::Values("iPhone8,1", "iPad7,5"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           return profileName(info.param);
                         });

}  // namespace
