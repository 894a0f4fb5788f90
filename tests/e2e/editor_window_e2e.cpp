// `dustrek --editor [theme]`: the editor opens in the window on the theme's default track and is drawn
// frame after frame; a theme it has no track for ends the program with the error message.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/headless_game.h"

namespace {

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
  EXPECT_NE(run.printed.find("Error: This track could not be opened in the editor."), std::string::npos)
      << run.printed;
  // The editor closed itself; the run did not merely run out of frames.
  const size_t closed = run.printed.find("closing the editor");
  ASSERT_NE(closed, std::string::npos) << run.printed;
  EXPECT_LT(closed, run.printed.find("run ended after")) << run.printed;
}

}  // namespace
