// `dustrek --race [track]`: the developer's race prepares the default track, starts and is drawn
// again and again; a track that cannot be read ends the program at once.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/e2e/headless_game.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(RaceWindow, TheDefaultTrackIsPreparedStartedAndDrawnEveryFrame) {
  const ProgramOutput run = run_headless_game("--frames 240 --race");
  ASSERT_EQ(run.exit_code, 0) << run.printed;
  EXPECT_NE(run.printed.find("RACE_PREPARE"), std::string::npos) << run.printed;
  // A still screen is drawn once; the race is drawn again while it runs.
  EXPECT_GT(frames_drawn(run.printed).value_or(0), 1) << run.printed;
}

TEST(RaceWindow, ANamedTrackThatCannotBeReadEndsTheProgram) {
  TempDir dir("race_window_e2e_track");
  const ProgramOutput missing = run_headless_game("--frames 10 --race '" + dir.path() + "/none.json'");
  EXPECT_NE(missing.exit_code, 0);
  EXPECT_NE(missing.printed.find("cannot read the track"), std::string::npos) << missing.printed;
}

}  // namespace
