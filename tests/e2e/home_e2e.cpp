// `dustrek --headless` as a player starts it: the splash runs out, home shows, and its last frame is
// the menu over the sand with the status bar, no splash and no cover left, on a phone and a tablet,
// each in a frame of its screen's shape.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <regex>
#include <string>

#include "common/texture/image_file.h"
#include "common/utils/files.h"
#include "tests/e2e/headless_game.h"

namespace {
namespace home_launch {

struct MeanColour {
  int r, g, b;
};

// The mean colour of a box given in fractions of the picture's width and height.
MeanColour mean_colour(const Image& image, float x0, float y0, float x1, float y1) {
  long r = 0, g = 0, b = 0, n = 0;
  for (int y = static_cast<int>(y0 * static_cast<float>(image.height));
       y < static_cast<int>(y1 * static_cast<float>(image.height)); ++y) {
    for (int x = static_cast<int>(x0 * static_cast<float>(image.width));
         x < static_cast<int>(x1 * static_cast<float>(image.width)); ++x) {
      const uint8_t* p = image.pixels.data + (static_cast<size_t>(y) * image.width + x) * 4;
      r += p[0], g += p[1], b += p[2], ++n;
    }
  }
  if (n == 0) return {};
  return {static_cast<int>(r / n), static_cast<int>(g / n), static_cast<int>(b / n)};
}

// The box around the light grey pixels (not the sand's yellow) of a box given in fractions of the
// picture, in pixels.
struct GreyBox {
  int left, top, right, bottom;
  int width() const { return right - left + 1; }
  int height() const { return bottom - top + 1; }
};

GreyBox light_grey_box(const Image& image, float x0, float y0, float x1, float y1) {
  GreyBox box{image.width, image.height, -1, -1};
  for (int y = static_cast<int>(y0 * static_cast<float>(image.height));
       y < static_cast<int>(y1 * static_cast<float>(image.height)); ++y) {
    for (int x = static_cast<int>(x0 * static_cast<float>(image.width));
         x < static_cast<int>(x1 * static_cast<float>(image.width)); ++x) {
      const uint8_t* p = image.pixels.data + (static_cast<size_t>(y) * image.width + x) * 4;
      if (std::min({p[0], p[1], p[2]}) < 160 || p[0] > p[2] + 35) continue;
      box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x), std::max(box.bottom, y)};
    }
  }
  return box;
}

struct HomeProfile {
  const char* name;
  const char* arguments;
  int width, height;  // of the frame
};

class HomeLaunch : public testing::TestWithParam<HomeProfile> {};

TEST_P(HomeLaunch, TheSplashRunsOutAndHomeShowsWithItsMenuAndStatusBar) {
  const HomeProfile& profile = GetParam();
  // Next to the test's output, where it stays to be looked at.
  const std::string picture = std::string("home_") + profile.name + ".png";
  // Six seconds of frames: the splash's 2.5 s, the switch, the logo's spring and a loaded machine.
  const ProgramOutput run =
      run_headless_game(std::string("--frames 360 ") + profile.arguments + " --last-frame '" + picture + "'");
  ASSERT_EQ(run.exit_code, 0) << run.printed;
  std::smatch shown;
  ASSERT_TRUE(std::regex_search(run.printed, shown, std::regex(R"(home shown ([0-9.]+) s after launch)")))
      << run.printed;
  // Home comes after the splash's 2.5 s and the cover's fade-in.
  EXPECT_GE(std::stod(shown[1]), 2.8) << run.printed;

  std::optional<Image> frame = image_decode(utils_read_file(picture), picture.c_str());
  ASSERT_TRUE(frame.has_value()) << "no picture at " << picture;
  EXPECT_EQ(frame->width, profile.width);
  EXPECT_EQ(frame->height, profile.height);
  // The status bar's gear in the top right corner is as wide as it is tall: the screen is not
  // stretched to another shape.
  const GreyBox gear = light_grey_box(*frame, 0.94f, 0.0f, 1.0f, 0.12f);
  ASSERT_GT(gear.width(), 10) << "the gear";
  EXPECT_NEAR(static_cast<float>(gear.width()) / static_cast<float>(gear.height()), 1.0f, 0.08f)
      << gear.width() << " x " << gear.height() << " pixels";
  // The sand in the middle: no dark splash, no black cover.
  const MeanColour middle = mean_colour(*frame, 0.45f, 0.4f, 0.75f, 0.55f);
  EXPECT_GT(middle.r, 140) << "sand, not the splash or the cover";
  EXPECT_GT(middle.r, middle.b + 40) << "warm sand";
  // The menu row along the bottom (text buttons at its left end, icon buttons at its right) and the
  // status bar's backings at the top right, all darker than the sand.
  for (const float x : {0.05f, 0.7f}) {
    const MeanColour row = mean_colour(*frame, x, 0.92f, x + 0.25f, 0.95f);
    EXPECT_LT(row.r + 60, middle.r) << "the menu row at " << x;
  }
  const MeanColour bar = mean_colour(*frame, 0.8f, 0.01f, 0.9f, 0.05f);
  const MeanColour sand = mean_colour(*frame, 0.8f, 0.15f, 0.9f, 0.2f);
  EXPECT_LT(bar.r + 40, sand.r) << "the status bar";
}

INSTANTIATE_TEST_SUITE_P(Profiles, HomeLaunch,
                         testing::Values(HomeProfile{"phone", "", 1280, 720},
                                         HomeProfile{"tablet", "--device iPad7,5", 1024, 768}),
                         [](const testing::TestParamInfo<HomeProfile>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace home_launch
}  // namespace
