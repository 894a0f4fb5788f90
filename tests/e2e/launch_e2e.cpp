// The program's launch as it runs: its log in order, the settings it leaves, and what it keeps out
// of its log.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/base/paths.h"
#include "tests/e2e/headless_game.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(Launch, AFirstLaunchLogsItsStepsAndKeepsTheDevelopersSettings) {
  TempDir home("launch_e2e_");
  ProgramOutput run = run_headless_game(
      "--frames 2 --setting fTorvandaOptionsMenuMusicVolume=0.3 --setting deviceToken='\"notif-SECRET\"' "
      "--setting kTorvandaServerAddress=https://127.0.0.1:9/game?auth_key=SECRET",
      home.path());
  ASSERT_EQ(run.exit_code, 0) << run.printed;
  EXPECT_TRUE(printed_in_order(run.printed,
                               {"gfx init", "game resources loaded", "WINDOW : w = 667.000000 h = 375.000000",
                                "SCALE: 2.000000", "NATIVE SCALE: 2.000000", "version 1",
                                "new version 1 > settings defaults", "first frame shown", "run ended"}))
      << run.printed;
  EXPECT_EQ(run.printed.find("SECRET"), std::string::npos) << run.printed;

  std::string text;
  ASSERT_TRUE(path_read_file(home.path() + "/config/dustrek/settings.json", &text));
  const nlohmann::json settings = nlohmann::json::parse(text);
  // The developer's value wins over the first launch's default of 0.9.
  EXPECT_EQ(settings["fTorvandaOptionsMenuMusicVolume"], 0.3);
  EXPECT_EQ(settings["iTorvandaControlType"], 5);
  EXPECT_EQ(settings["kTorvandaVersion"], "1");
  EXPECT_EQ(settings["kTorvandaControlSettingsClassic"]["brake_x"], 1146);  // the default phone, in pixels

  // The next launch of the same build writes no defaults.
  ProgramOutput again = run_headless_game("--frames 2", home.path());
  ASSERT_EQ(again.exit_code, 0) << again.printed;
  EXPECT_NE(again.printed.find("version 1"), std::string::npos);
  EXPECT_EQ(again.printed.find("settings defaults"), std::string::npos) << again.printed;
}

// With no server address every request is refused before it goes out: the launch has no use for the
// network library, which loads about twenty more objects with it.
TEST(Launch, WithNoServerAddressTheLaunchLoadsNoNetworkLibrary) {
  // The loader names every object it loads ("file=libcurl.so.4 [0]; ...") on stderr.
  const ScopedEnv debug("LD_DEBUG", "files");
  ProgramOutput run = run_headless_game("--frames 2");
  ASSERT_EQ(run.exit_code, 0) << run.printed;
  ASSERT_NE(run.printed.find("file=libcairo"), std::string::npos) << "the loader named nothing";
  EXPECT_EQ(run.printed.find("file=libcurl"), std::string::npos);
}

}  // namespace
