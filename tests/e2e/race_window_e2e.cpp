// `dustrek --race [track]`: the developer's race prepares the default track, starts and is drawn
// again and again; a track that cannot be read ends the program at once.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>

#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace {

struct GameRun {
  int exit_code;
  std::string log;  // standard output and error
};

GameRun run_game(const std::string& arguments) {
  TempDir home("race_window_e2e");
  ScopedEnv config("XDG_CONFIG_HOME", home.path() + "/config");
  ScopedEnv data("XDG_DATA_HOME", home.path() + "/data");
  ScopedEnv cache("XDG_CACHE_HOME", home.path() + "/cache");
  ScopedEnv asan("ASAN_OPTIONS", "detect_leaks=0");
  const std::string command = std::string(DUSTREK_PROGRAM) + " --headless " + arguments + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return {-1, ""};
  GameRun run{0, ""};
  char chunk[4096];
  while (size_t read = fread(chunk, 1, sizeof chunk, pipe)) run.log.append(chunk, read);
  const int status = pclose(pipe);
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

TEST(RaceWindow, TheDefaultTrackIsPreparedStartedAndDrawnEveryFrame) {
  const GameRun run = run_game("--frames 240 --race");
  ASSERT_EQ(run.exit_code, 0) << run.log;
  EXPECT_NE(run.log.find("RACE_PREPARE"), std::string::npos) << run.log;
  std::smatch summary;
  ASSERT_TRUE(
      std::regex_search(run.log, summary, std::regex(R"(run ended after [0-9.]+ s: (\d+) frames drawn)")))
      << run.log;
  // A still screen is drawn once; the race is drawn again while it runs.
  EXPECT_GT(std::stoi(summary[1]), 1) << run.log;
}

TEST(RaceWindow, ANamedTrackThatCannotBeReadEndsTheProgram) {
  TempDir dir("race_window_e2e_track");
  const GameRun missing = run_game("--frames 10 --race '" + dir.path() + "/none.json'");
  EXPECT_NE(missing.exit_code, 0);
  EXPECT_NE(missing.log.find("cannot read the track"), std::string::npos) << missing.log;
}

}  // namespace
