// The program's command line and its start without a display: the usage on --help naming every flag
// the README names, an unknown flag or a missing operand refused with the usage, and a windowed start
// where no display is told so and ends with an error.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "tests/e2e/headless_game.h"
#include "tests/support/program_output.h"
#include "tests/support/temp_dir.h"

namespace {
namespace command_line_e2e {

std::string run(const std::string& arguments, const std::string& environment = "") {
  return environment + " " + DUSTREK_PROGRAM + " " + arguments;
}

// The game's flags the README names (build commands' and the game server's aside).
std::set<std::string> readme_flags() {
  std::ifstream file(DUSTREK_FIXTURES_DIR "/../../README.md");
  std::stringstream text;
  text << file.rdbuf();
  const std::string readme = text.str();
  std::set<std::string> flags;
  const std::regex flag(R"(--[a-z][a-z-]+)");
  for (auto it = std::sregex_iterator(readme.begin(), readme.end(), flag); it != std::sregex_iterator();
       ++it) {
    flags.insert(it->str());
  }
  // CMake's flags, and the game server's (another program).
  for (const char* other : {"--preset", "--build", "--target", "--port", "--data"}) flags.erase(other);
  return flags;
}

TEST(CommandLine, HelpPrintsTheUsageOfEveryFlagTheReadmeNames) {
  const std::set<std::string> flags = readme_flags();
  ASSERT_GT(flags.size(), 10u);
  for (const char* asked : {"--help", "-h"}) {
    SCOPED_TRACE(asked);
    const ProgramOutput help = program_output(run(asked) + " 2>/dev/null");
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_TRUE(help.printed.starts_with("usage: dustrek")) << help.printed;
    for (const std::string& flag : flags) {
      EXPECT_NE(help.printed.find("  " + flag + " "), std::string::npos) << flag << "\n" << help.printed;
    }
    EXPECT_EQ(help.printed.find("Dustrek starting"), std::string::npos) << "nothing starts";
  }
}

TEST(CommandLine, UnknownFlagsStrayArgumentsAndMissingOperandsAreRefusedWithTheUsage) {
  const struct {
    const char* arguments;
    const char* said;
  } cases[] = {
      {"--headles", "dustrek: unknown option '--headles'"},
      {"--headless --frames", "dustrek: --frames needs N"},
      {"--headless --frames --walk-report", "dustrek: --frames needs N"},
      {"--race-headless track.json", "dustrek: --race-headless needs TRACK SCRIPT"},
      {"--headless somewhere", "dustrek: unexpected argument 'somewhere'"},
      {"-x", "dustrek: unknown option '-x'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    const ProgramOutput refused = program_output(run(c.arguments) + " 2>&1");
    EXPECT_EQ(refused.exit_code, 2);
    EXPECT_TRUE(refused.printed.starts_with(std::string(c.said) + "\n")) << refused.printed;
    EXPECT_NE(refused.printed.find("usage: dustrek"), std::string::npos);
    EXPECT_EQ(refused.printed.find("Dustrek starting"), std::string::npos) << "nothing starts";
  }
}

TEST(CommandLine, AWindowWithoutADisplayIsToldAndEndsWithAnError) {
  TempDir home("command_line_e2e");
  const std::string environment =
      "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER XDG_RUNTIME_DIR=" + home.path() +
      " XDG_CONFIG_HOME=" + home.path() + "/config XDG_DATA_HOME=" + home.path() +
      "/data XDG_CACHE_HOME=" + home.path() + "/cache SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0";
  const ProgramOutput run_without = program_output(run("--frames 3", environment) + " 2>&1");
  EXPECT_NE(run_without.exit_code, 0);
  EXPECT_NE(run_without.printed.find("no display to show the window on"), std::string::npos)
      << run_without.printed;
  EXPECT_NE(run_without.printed.find("--headless"), std::string::npos);
  EXPECT_EQ(run_without.printed.find("first frame shown"), std::string::npos) << "nothing runs unseen";
}

// A file named on the command line is read by what it is: a device (whose size stat gives as 0 and
// whose reading never ends) or a pipe is refused at once, where reading it held the game up while its
// memory grew.
TEST(CommandLine, FilesThatAreNoRegularFilesAreRefusedAtOnce) {
  TempDir folder("command_line_e2e");
  const std::string pipe = folder.path() + "/pipe.json";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const std::string track = DUSTREK_FIXTURES_DIR "/track/minimal_track.json";
  const struct {
    std::string arguments;
    std::string said;
    int exit_code;
  } cases[] = {
      {"--frames 2 --input-script /dev/zero", "input script /dev/zero cannot be read (not a regular file)",
       0},
      {"--frames 2 --input-script " + pipe, "input script " + pipe + " cannot be read (not a regular file)",
       0},
      {"--race /dev/zero", "race: cannot read the track /dev/zero (not a regular file)", 1},
      {"--race " + pipe, "race: cannot read the track " + pipe + " (not a regular file)", 1},
      {"--race-headless /dev/zero " + pipe,
       "race-headless: cannot read the track /dev/zero (not a regular file)", 2},
      {"--race-headless " + track + " /dev/zero",
       "race-headless: cannot read the script /dev/zero (not a regular file)", 2},
      {"--editor-frame /dev/zero " + folder.path() + "/frame.png",
       "editor frame: cannot read /dev/zero (not a regular file)", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    const ProgramOutput run = run_headless_game(c.arguments);
    EXPECT_EQ(run.exit_code, c.exit_code) << run.printed;
    EXPECT_NE(run.printed.find(c.said), std::string::npos) << run.printed;
  }
}

}  // namespace command_line_e2e
}  // namespace
