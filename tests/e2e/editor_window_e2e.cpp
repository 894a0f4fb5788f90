// `dustrek --editor [theme]`: the root controller opens the editor on the theme's default track, which
// is drawn frame after frame with its GUI layer over it; a theme it has no track for closes the
// editor, which ends the run with a failure.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "common/texture/image_file.h"
#include "common/utils/files.h"
#include "tests/e2e/headless_game.h"

namespace {

// The pixels of a box (in points of the profile's screen, stretched over the picture) that pass.
template <class Test>
int editor_pixels(const Image& image, float screen_w, float screen_h, float x0, float y0, float x1, float y1,
                  Test test) {
  const float sx = static_cast<float>(image.width) / screen_w,
              sy = static_cast<float>(image.height) / screen_h;
  int count = 0;
  for (int y = static_cast<int>(y0 * sy); y < static_cast<int>(y1 * sy); ++y) {
    for (int x = static_cast<int>(x0 * sx); x < static_cast<int>(x1 * sx); ++x) {
      const uint8_t* p = image.pixels.data + (static_cast<size_t>(y) * image.width + x) * 4;
      count += test(p[0], p[1], p[2]);
    }
  }
  return count;
}

bool dark_round(int r, int g, int b) { return r < 60 && g < 60 && b < 60; }
bool white_icon(int r, int g, int b) { return r > 170 && g > 170 && b > 170; }

TEST(EditorWindow, ShowsTheRightMenuAndTheMapButtonOverTheTrack) {
  const std::string picture = "editor_window_gui.png";
  const ProgramOutput run = run_headless_game("--frames 120 --editor --last-frame '" + picture + "'");
  ASSERT_EQ(run.exit_code, 0) << run.printed;
  std::optional<Image> frame = image_decode(utils_read_file(picture), picture.c_str());
  ASSERT_TRUE(frame.has_value()) << "no picture at " << picture;
  // The default phone: 667 x 375 points; the right menu's round button 40 across at (619, 4), the
  // map button 36 across centred at (599, 26).
  const float w = 667, h = 375;
  const int hamburger_dark = editor_pixels(*frame, w, h, 621, 6, 657, 42, dark_round);
  const int hamburger_box = editor_pixels(*frame, w, h, 621, 6, 657, 42, [](int, int, int) { return true; });
  EXPECT_GT(hamburger_dark, hamburger_box / 3) << "the right menu's dark round button";
  EXPECT_GT(editor_pixels(*frame, w, h, 627, 12, 651, 36, white_icon), 20) << "its white bars";
  EXPECT_GT(editor_pixels(*frame, w, h, 583, 10, 615, 42, dark_round), hamburger_box / 4) << "the map button";
  EXPECT_GT(editor_pixels(*frame, w, h, 589, 16, 609, 36, white_icon), 10) << "its zoom icon";
  const int below = editor_pixels(*frame, w, h, 0, 100, w, h, [](int, int, int) { return true; });
  EXPECT_LT(editor_pixels(*frame, w, h, 0, 100, w, h, dark_round), below / 10)
      << "the track below, not a dark screen";
}

TEST(EditorWindow, OpensTheThemesDefaultTrackAndDrawsIt) {
  const ProgramOutput run = run_headless_game("--frames 120 --editor theme3");
  ASSERT_EQ(run.exit_code, 0) << run.printed;
  EXPECT_NE(run.printed.find("loadDefaultTrack: theme: theme3"), std::string::npos) << run.printed;
  EXPECT_GT(frames_drawn(run.printed).value_or(0), 1) << run.printed;
  // The engine is freed as the window goes.
  EXPECT_NE(run.printed.find("editor dealloc", run.printed.find("run ended after")), std::string::npos)
      << run.printed;
}

TEST(EditorWindow, AThemeWithoutTrackShowsTheErrorAndLeaves) {
  const ProgramOutput run = run_headless_game("--frames 600 --editor theme9");
  EXPECT_EQ(run.exit_code, 1) << run.printed;
  EXPECT_NE(run.printed.find("the track could not be opened, leaving the editor"), std::string::npos)
      << run.printed;
  // The editor closed itself; the run did not merely run out of frames.
  const size_t closed = run.printed.find("closing the editor");
  ASSERT_NE(closed, std::string::npos) << run.printed;
  EXPECT_LT(closed, run.printed.find("run ended after")) << run.printed;
}

}  // namespace
