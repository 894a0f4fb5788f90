// The running game turns its run loop: a headless run of a few seconds fires the 1/30 s sound
// update, writes a changed setting a second after the change while it still runs, and draws only
// what changes.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace {

std::string read_text(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The game's folders in a temporary folder while it lives.
class GameHome {
 public:
  GameHome() = default;
  GameHome(const GameHome&) = delete;
  GameHome& operator=(const GameHome&) = delete;

  std::string path(const std::string& name) const { return root_.path() + "/" + name; }

 private:
  TempDir root_{"run_loop_e2e"};
  ScopedEnv config_{"XDG_CONFIG_HOME", root_.path() + "/config"};
  ScopedEnv data_{"XDG_DATA_HOME", root_.path() + "/data"};
  ScopedEnv cache_{"XDG_CACHE_HOME", root_.path() + "/cache"};
  // The game's own leak report would be the rasteriser's generated code (see the gl test main).
  ScopedEnv asan_{"ASAN_OPTIONS", "detect_leaks=0"};
};

TEST(GameRunLoop, SoundUpdatesAndADelayedSettingsWriteFireWhileTheGameRuns) {
  GameHome home;
  std::string output = home.path("output.txt");
  std::string settings = home.path("config/dustrek/settings.json");
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (!std::freopen(output.c_str(), "w", stdout) || dup2(fileno(stdout), STDERR_FILENO) < 0) _exit(126);
    execl(DUSTREK_PROGRAM, "dustrek", "--headless", "--frames", "360", "--setting", "probe=42", nullptr);
    _exit(127);
  }

  // The closing line is logged before the game ends and writes what is still pending: a file
  // with the value seen before that line came from the delayed write.
  bool written_while_running = false;
  int status = 0;
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (!written_while_running && read_text(settings).find("\"probe\":42") != std::string::npos) {
      written_while_running = read_text(output).find("run ended") == std::string::npos;
    }
    usleep(20000);
  }
  std::string log = read_text(output);
  ASSERT_TRUE(WIFEXITED(status)) << log;
  EXPECT_EQ(WEXITSTATUS(status), 0) << log;
  EXPECT_TRUE(written_while_running) << log;

  std::smatch summary;
  ASSERT_TRUE(std::regex_search(
      log, summary, std::regex(R"(run ended after [0-9.]+ s: (\d+) frames drawn, (\d+) sound updates)")))
      << log;
  // The splash's 2.5 s, the switch to home and home's logo and status bar move, at most a frame
  // per refresh, for about 3.6 s after the first frame; then home stands still and is not drawn
  // again for the last 2 of the run's 6 s. The sound goes on 30 times a second.
  EXPECT_GE(std::stoi(summary[1]), 1) << log;
  EXPECT_LE(std::stoi(summary[1]), 1 + 4 * 60) << log;
  EXPECT_GT(std::stoi(summary[2]), 10) << log;
}

}  // namespace
