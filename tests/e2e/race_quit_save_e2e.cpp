// A country chosen in the player panel after QUIT survives the game being killed: `dustrek --headless
// --race` is started, paused and quit, the options' player panel opened from the pre-race view picks a
// country, and the game is killed (SIGKILL) right after; the settings store it left holds the country,
// and the next launch keeps it.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/e2e/headless_game.h"
#include "tests/support/temp_dir.h"

namespace {
namespace race_quit_save {

// In the 1280 x 720 frame: the pause menu's QUIT, the status bar's gear, the options' PLAYER, the
// player panel's country button and the picker's fourth row (Albania).
constexpr const char* kScript = R"([
  {"at": 1.0, "type": "key", "key": "Return"},
  {"at": 1.5, "type": "key", "key": "Return"},
  {"at": 8.0, "type": "key", "key": "Escape"},
  {"at": 9.0, "type": "tap", "x": 640, "y": 587},
  {"at": 11.0, "type": "tap", "x": 1235, "y": 33},
  {"at": 13.0, "type": "tap", "x": 640, "y": 342},
  {"at": 15.0, "type": "tap", "x": 640, "y": 358},
  {"at": 17.0, "type": "tap", "x": 640, "y": 472},
  {"at": 19.0, "type": "picture", "file": "race_quit_save_player_panel.png"}
])";

std::string tail_of(const std::string& log) { return log.size() > 4000 ? log.substr(log.size() - 4000) : log; }

TEST(RaceQuitSave, ACountryChosenAfterQuitIsSavedBeforeTheKill) {
  TempDir home("race_quit_save_e2e");
  const std::string script = home.path() + "/quit.json";
  std::ofstream(script) << kScript;
  const ProgramOutput killed = run_headless_game(
      "--race --frame-step 0.2 --frames 200 --setting iTorvandaControlType=0 --input-script '" + script + "'",
      home.path(), "picture race_quit_save_player_panel.png taken");
  const std::string& log = killed.printed;
  ASSERT_NE(log.find("picture race_quit_save_player_panel.png taken"), std::string::npos) << tail_of(log);
  ASSERT_NE(log.find("first race frame drawn"), std::string::npos) << "the race ran" << tail_of(log);
  ASSERT_NE(log.find("race paused"), std::string::npos) << tail_of(log);
  EXPECT_EQ(count_of(log, "START ready"), 2u) << "the pre-race view again after QUIT" << tail_of(log);

  Json record = saved_profile(home.path());
  ASSERT_TRUE(record.is_object()) << "no saved profile";
  EXPECT_EQ(record.value("signedInFacebookCountry", ""), "AL") << record.dump();

  const ProgramOutput again = run_headless_game("--frames 5", home.path());
  ASSERT_EQ(again.exit_code, 0) << tail_of(again.printed);
  record = saved_profile(home.path());
  ASSERT_TRUE(record.is_object());
  EXPECT_EQ(record.value("signedInFacebookCountry", ""), "AL");
}

}  // namespace race_quit_save
}  // namespace
