#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

struct GameRun {
  int exit_code;
  std::string output;
};

// Starts the game with the arguments and collects what it writes.
GameRun run_game(const std::string& arguments) {
  // The game's own leak report would be the rasteriser's generated code (see the gl test main).
  setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
  std::string command = std::string(DUSTREK_PROGRAM) + " " + arguments + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return {-1, "cannot start " + command};
  GameRun run{0, ""};
  char chunk[512];
  while (size_t read = fread(chunk, 1, sizeof chunk, pipe)) run.output.append(chunk, read);
  int status = pclose(pipe);
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

}  // namespace

// Both ways of showing frames start the renderer and end cleanly after the frames asked for; the
// window runs on SDL's offscreen driver here.
TEST(GameFrames, HeadlessAndWindowedRunsEndCleanly) {
  for (const char* arguments : {"--headless --frames 3", "--frames 3"}) {
    GameRun run = run_game(arguments);
    EXPECT_EQ(run.exit_code, 0) << arguments << "\n" << run.output;
    EXPECT_NE(run.output.find("gfx init"), std::string::npos) << arguments << "\n" << run.output;
    EXPECT_NE(run.output.find("game resources loaded"), std::string::npos) << arguments << "\n" << run.output;
  }
}

TEST(GameFrames, BadFrameCountIsReportedAndIgnored) {
  GameRun run = run_game("--headless --frames 0");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_NE(run.output.find("--frames 0: expected a whole number"), std::string::npos) << run.output;
}
