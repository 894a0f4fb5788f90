// A hot-seat race of two players as `dustrek --headless` plays it from home: the players are added in
// the lobby, CHOOSE STAGE opens the first stage, the garage buys the first car and races it; the first
// turn is driven to the finish by the reference driver, the second is left by the pause menu's QUIT
// ("DNF"); FINISH SESSION shows the race results and CLOSE RACE goes back to the lobby. The party
// keeps 10 and 0 points, also after the program starts again.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <string>

#include "common/texture/image_file.h"
#include "common/utils/files.h"
#include "tests/e2e/headless_game.h"
#include "tests/e2e/race_picture.h"
#include "tests/support/temp_dir.h"

namespace {
namespace hot_seat_race {

// In the 1280 x 720 frame of the default phone (667 x 375 points): home's multiplayer button; the
// lobby's ADD PLAYER and CHOOSE STAGE, the player dialog's nickname field and its ADD PLAYER; the
// stage list's first stage and RACE NOW; the garage's welcome "Continue", BUY CAR, "PURCHASE" and
// RACE; the turn view's right button (START NOW, NEXT PLAYER, FINISH SESSION) and left one (CLOSE
// RACE); the pause menu's QUIT.
constexpr int kMultiplayerX = 782, kMultiplayerY = 650;
constexpr int kAddPlayerX = 719, kAddPlayerY = 489;
constexpr int kNicknameX = 638, kNicknameY = 246;
constexpr int kDialogAddX = 638, kDialogAddY = 645;
constexpr int kChooseStageX = 760, kChooseStageY = 645;
constexpr int kFirstStageX = 140, kFirstStageY = 134;
constexpr int kRaceNowX = 1050, kRaceNowY = 645;
constexpr int kContinueX = 638, kContinueY = 645;
constexpr int kBuyCarX = 1065, kBuyCarY = 645;
constexpr int kPurchaseX = 850, kPurchaseY = 655;
constexpr int kRaceButtonX = 1145, kRaceButtonY = 641;
constexpr int kTurnRightX = 1110, kTurnRightY = 643;
constexpr int kTurnLeftX = 800, kTurnLeftY = 643;
constexpr int kQuitX = 640, kQuitY = 466;

Json tap(double at, int x, int y) { return {{"at", at}, {"type", "tap"}, {"x", x}, {"y", y}}; }

// The party the settings store of the run holds, null without one.
Json stored_party(const std::string& configHome) {
  std::ifstream file(configHome + "/dustrek/settings.json");
  const Json settings = Json::parse(file, nullptr, false);
  if (!settings.is_object() || !settings.contains("kTorvandaPartyPlayers")) return nullptr;
  return settings["kTorvandaPartyPlayers"];
}

std::string tail_of(const std::string& log) { return log.substr(log.size() > 6000 ? log.size() - 6000 : 0); }

TEST(HotSeatRace, TwoPlayersFromTheLobbyOneDrivenToTheFinishOneQuitEndWithTenAndNoPoints) {
  TempDir home("hot_seat_race_e2e");
  // Times count from the first frame on the stepped clock (a frame is 0.2 s however long it takes to
  // draw: few frames to draw, and the race still steps at its own fixed rate, which the reference
  // driver drives as well); home comes about 3 s in, the race about 33 s in, the driven turn ends
  // about 101 s in.
  const Json script = Json::array({
      {{"at", 0.5}, {"type", "pad_attach"}},
      tap(6.0, kMultiplayerX, kMultiplayerY),
      tap(8.5, kAddPlayerX, kAddPlayerY),
      tap(9.5, kNicknameX, kNicknameY),
      {{"at", 10.0}, {"type", "text"}, {"text", "Ann"}},
      tap(10.5, kDialogAddX, kDialogAddY),
      tap(12.0, kAddPlayerX, kAddPlayerY),
      tap(13.0, kNicknameX, kNicknameY),
      {{"at", 13.5}, {"type", "text"}, {"text", "Bo"}},
      tap(14.0, kDialogAddX, kDialogAddY),
      tap(16.0, kChooseStageX, kChooseStageY),
      tap(17.5, kFirstStageX, kFirstStageY),
      tap(19.0, kRaceNowX, kRaceNowY),
      tap(23.0, kContinueX, kContinueY),
      tap(24.5, kBuyCarX, kBuyCarY),
      tap(26.0, kPurchaseX, kPurchaseY),
      tap(28.0, kRaceButtonX, kRaceButtonY),
      tap(35.0, kTurnRightX, kTurnRightY),  // START NOW: Ann
      {{"at", 35.5}, {"type", "pad_driver"}},
      tap(110.0, kTurnRightX, kTurnRightY),  // NEXT PLAYER
      tap(112.0, kTurnRightX, kTurnRightY),  // START NOW: Bo
      {{"at", 117.0}, {"type", "pad_press"}, {"button", "start"}},
      tap(119.0, kQuitX, kQuitY),
      tap(121.0, kTurnRightX, kTurnRightY),  // FINISH SESSION
      tap(124.0, kTurnLeftX, kTurnLeftY),    // CLOSE RACE
  });
  const std::string scriptPath = home.path() + "/input.json";
  std::ofstream(scriptPath) << script.dump();
  // Next to the test's output, where it stays to be looked at.
  const std::string picture = "hot_seat_race_lobby.png";

  const ProgramOutput run = run_headless_game(
      "--frame-step 0.2 --frames 635 --setting iTorvandaControlType=0 "
      "--input-script '" +
          scriptPath + "' --last-frame '" + picture + "'",
      home.path());
  ASSERT_EQ(run.exit_code, 0) << tail_of(run.printed);
  const std::string& log = run.printed;
  const size_t driven = log.find("race finished: time ");
  ASSERT_NE(driven, std::string::npos) << "the first turn was not finished\n" << tail_of(log);
  EXPECT_NE(log.compare(driven, 21, "race finished: time 0"), 0) << "the driven turn has a time";
  const size_t quit = log.find("race finished: time 0", driven);
  ASSERT_NE(quit, std::string::npos) << "the second turn was not quit\n" << tail_of(log);
  const size_t over = log.find("hot seat: the race is over", quit);
  ASSERT_NE(over, std::string::npos) << "FINISH SESSION was not reached\n" << tail_of(log);
  const size_t ended = log.find("run ended after", over);
  EXPECT_TRUE(std::regex_search(log.substr(over, ended - over),
                                std::regex(R"(race_view_controller\.cpp:\d+> dealloc)")))
      << "CLOSE RACE did not leave the race\n"
      << tail_of(log);

  const Json party = stored_party(home.path() + "/config");
  ASSERT_TRUE(party.is_array()) << "no party stored";
  ASSERT_EQ(party.size(), 2u) << party.dump();
  EXPECT_EQ(party[0].value("alias", ""), "Ann");
  EXPECT_EQ(party[0].value("score", -1), 10) << party.dump();
  EXPECT_EQ(party[1].value("alias", ""), "Bo");
  EXPECT_EQ(party[1].value("score", -1), 0) << party.dump();
  std::optional<Image> lobby = image_decode(utils_read_file(picture), picture.c_str());
  ASSERT_TRUE(lobby.has_value()) << "no picture at " << picture;
  // The lobby again: its purple MULTIPLAYER badge at the top left.
  const Rgb badge = race_picture_at(*lobby, 0.06f, 0.205f);
  EXPECT_GT(badge.b, badge.g + 60) << badge.r << "," << badge.g << "," << badge.b;
  EXPECT_GT(badge.r, badge.g + 20);

  // Started again, the lobby reads the same party.
  const std::string again = home.path() + "/again.json";
  std::ofstream(again) << Json::array({tap(6.0, kMultiplayerX, kMultiplayerY)}).dump();
  const ProgramOutput restart = run_headless_game(
      "--frame-step 0.2 --frames 50 --input-script '" + again + "' --last-frame 'hot_seat_race_again.png'",
      home.path());
  ASSERT_EQ(restart.exit_code, 0) << tail_of(restart.printed);
  EXPECT_NE(restart.printed.find("hot seat screen"), std::string::npos) << "the lobby was not shown";
  EXPECT_EQ(stored_party(home.path() + "/config"), party);
}

}  // namespace hot_seat_race
}  // namespace
