// The whole game walked from launch on an empty profile, as a player meets it: only taps, keys and a
// game controller move it through the real screens, and each screen reached is pictured under
// "game_walk/". A walk fails on a picture or text the bundle lacks, an alert of an error, a line of
// the walk's list of error texts, a stop of the program or a plain picture where a screen should be.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/e2e/game_walk.h"
#include "tests/e2e/headless_game.h"
#include "tests/e2e/published_track.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_game_server.h"

namespace {
namespace game_walk_e2e {

// The walks step the clock 0.2 s a frame: few frames to draw, while the race still steps at its own
// fixed rate and the reference driver drives it so.
constexpr double kStep = 0.2;

// In the 1280 x 720 frame of the default phone (667 x 375 points), beside the places of walk_places.
using walk_places::kConfirmX, walk_places::kConfirmY, walk_places::kBuyCarX, walk_places::kBuyCarY;
using walk_places::kContinueX, walk_places::kContinueY, walk_places::kRaceX, walk_places::kRaceY;
using walk_places::kDetailRowY, walk_places::kHomeRowY, walk_places::kLeaderboardX, walk_places::kRatingX;
constexpr int kCareerX = 130;
// The career's first season card, then its first event card; the event's START RALLY.
constexpr int kFirstCardX = 300, kFirstCardY = 400;
constexpr int kStartRallyX = 1080, kStartRallyY = 655;
// The garage: UPGRADE, its panel's PURCHASE and PAINT, the paint panel's next paint, and a tap beside
// a panel that closes it.
constexpr int kUpgradeX = 672, kPaintX = 908, kGarageRowY = 640;
constexpr int kPanelButtonX = 1065, kPanelButtonY = 525;
constexpr int kPanelNextX = 1065, kPanelNextY = 670;
constexpr int kBesideX = 640, kBesideY = 360;
// The pre-race view's RACE NOW, the control chooser's CHOOSE THIS; the stage results' SHOW STAGE
// RESULTS and NEXT STAGE.
constexpr int kRaceNowX = 1077, kRaceNowY = 180;
constexpr int kChooseX = 640, kChooseY = 637;
constexpr int kStageResultsX = 252, kStageResultsY = 686;
constexpr int kNextStageX = 1122, kNextStageY = 656;

// Home's other buttons, the settings' gear and the status bar's back; a single-button alert's OK.
constexpr int kEditorX = 598, kMultiplayerX = 782, kRegisterX = 1190;
constexpr int kGearX = 1235, kGearY = 33;
constexpr int kBackX = 50, kBackY = 48;
constexpr int kAlertOkX = 640, kAlertOkY = 654;
// The options' menu: CONTROLS, SOUND, PLAYER and CREDITS; the controls' CUSTOMIZE LAYOUT and its
// type's next; the layout editor's GAS button (of the arrow buttons) and SAVE; the sound's effects
// slider's knob.
constexpr int kMenuX = 640, kControlsY = 100, kSoundY = 220, kPlayerY = 342;
constexpr int kCreditsX = 467, kCreditsY = 447;
constexpr int kCustomizeX = 643, kCustomizeY = 589;
constexpr int kTypeNextX = 1013, kTypeNextY = 150;
constexpr int kGasX = 52, kGasY = 360;
constexpr int kLayoutSaveX = 855, kLayoutSaveY = 54;
constexpr int kEffectsKnobX = 916, kEffectsKnobY = 256;
// The hot-seat lobby's ADD PLAYER and CHOOSE STAGE, the player dialog's nickname field and its ADD
// PLAYER; the stage list's first stage and RACE NOW; the turn view's right button (START NOW, NEXT
// PLAYER, FINISH SESSION) and left one (CLOSE RACE); the pause menu's QUIT.
constexpr int kAddPlayerX = 719, kAddPlayerY = 489;
constexpr int kNicknameX = 638, kNicknameY = 246;
constexpr int kDialogAddX = 638, kDialogAddY = 645;
constexpr int kChooseStageX = 760, kChooseStageY = 645;
constexpr int kFirstStageX = 140, kFirstStageY = 134;
constexpr int kStageRaceNowX = 1050, kStageRaceNowY = 645;
constexpr int kTurnRightX = 1110, kTurnRightY = 643;
constexpr int kTurnLeftX = 800, kTurnLeftY = 643;
constexpr int kQuitX = 640, kQuitY = 466;
// The editor's browser: the scenery's next, CREATE, the first own track's card and the menu.
constexpr int kSceneryNextX = 880, kSceneryNextY = 284;
constexpr int kCreateX = 1012, kCreateY = 624;
constexpr int kOwnCardX = 234, kOwnCardY = 438;
constexpr int kBrowserMenuX = 1214, kBrowserMenuY = 150;
// The rating dialog's first and last stars and its CLOSE.
constexpr int kFirstStarX = 412, kLastStarX = 864, kStarsY = 360;
constexpr int kRatingCloseX = 640, kRatingCloseY = 604;

// Runs the walk and checks what every walk must show: a clean end, no faults in the log, and a
// picture of a screen wherever one was asked for.
std::string walk_and_check(const GameWalk& walk, double seconds, const std::string& arguments,
                           const std::string& home) {
  const ProgramOutput run = walk.run(seconds, arguments, home);
  const std::string& log = run.printed;
  EXPECT_EQ(run.exit_code, 0) << game_walk_tail(log);
  for (const std::string& fault : game_walk_faults(log)) ADD_FAILURE() << fault;
  for (const std::string& file : walk.pictures()) {
    const std::string fault = game_walk_picture_fault(file);
    EXPECT_TRUE(fault.empty()) << fault;
  }
  return log;
}

// Home, the career's seasons and events, the garage where the first car is bought, upgraded and
// painted, the first stage's pre-race view, the control chooser a new player meets, the race
// driven to the finish by the reference driver, the stage's results and the next stage.
TEST(GameWalk, TheCareerFromHomeThroughTheGarageToTheNextStage) {
  TempDir home("game_walk_career");
  TestGameServer server;
  GameWalk walk("career", kStep);
  walk.picture(3.5, "home");
  walk.tap(4, kCareerX, kHomeRowY);
  walk.picture(7, "career_seasons");
  walk.tap(8, kFirstCardX, kFirstCardY);
  walk.picture(10, "career_events");
  walk.tap(11, kFirstCardX, kFirstCardY);
  walk.picture(13, "career_event");
  walk.tap(14, kStartRallyX, kStartRallyY);
  walk.picture(17.5, "garage_welcome");
  walk.tap(18, kContinueX, kContinueY);
  walk.picture(19.2, "garage_cars");
  walk.tap(19.5, kBuyCarX, kBuyCarY);
  walk.picture(20.7, "garage_car_purchase");
  walk.tap(21, kConfirmX, kConfirmY);
  walk.picture(22.5, "garage_car_owned");
  walk.tap(23, kUpgradeX, kGarageRowY);
  walk.picture(24.7, "garage_upgrade");
  walk.tap(25, kPanelButtonX, kPanelButtonY);
  walk.picture(26.7, "garage_upgrade_purchase");
  walk.tap(27, kConfirmX, kConfirmY);
  walk.picture(29, "garage_upgrade_mounted");
  walk.tap(30, kBesideX, kBesideY);
  walk.tap(31.5, kPaintX, kGarageRowY);
  walk.picture(33, "garage_paint");
  walk.tap(33.5, kPanelNextX, kPanelNextY);
  walk.picture(35, "garage_paint_next");
  walk.tap(35.5, kBesideX, kBesideY);
  walk.tap(37, kRaceX, kRaceY);
  walk.picture(40, "race_prerace");
  walk.event({{"at", 40.5}, {"type", "pad_attach"}});
  walk.tap(42, kRaceNowX, kRaceNowY);
  walk.picture(45, "race_control_chooser");
  walk.tap(46, kChooseX, kChooseY);
  walk.picture(49, "race_start");
  walk.padPress(50, "a");
  walk.padPress(50.5, "a");
  walk.event({{"at", 51}, {"type", "pad_driver"}});
  walk.picture(56, "race_driving");
  walk.picture(112, "rally_standings");
  walk.tap(113, kStageResultsX, kStageResultsY);
  walk.picture(115, "rally_stage_results");
  walk.tap(116, kNextStageX, kNextStageY);
  walk.picture(120, "race_prerace_next_stage");

  const std::string log =
      walk_and_check(walk, 121, "--setting kTorvandaServerAddress=" + server.baseAddress(), home.path());
  EXPECT_EQ(count_of(log, "race finished: time"), 1u) << game_walk_tail(log);
  EXPECT_EQ(count_of(log, "show rally post race"), 1u);
  EXPECT_EQ(count_of(log, "RACE_PREPARE"), 2u) << "the first stage and the next";
}

// The options from home's gear: the controls with the next control type and the layout editor,
// whose GAS button is moved and saved; the sound with its effects slider moved; the player's profile;
// the credits; then home's registration, which a player not signed in to the game centre is sent to
// sign in for.
TEST(GameWalk, TheOptionsTheirControlsLayoutSoundAndPlayerAndTheRegistration) {
  TempDir home("game_walk_options");
  TestGameServer server;
  GameWalk walk("options", kStep);
  walk.tap(4, kGearX, kGearY);
  walk.picture(6, "menu");
  walk.tap(7, kMenuX, kControlsY);
  walk.picture(9, "controls");
  walk.tap(9.5, kTypeNextX, kTypeNextY);
  walk.picture(10.5, "controls_next_type");
  walk.tap(11, kCustomizeX, kCustomizeY);
  walk.picture(13, "layout_editor");
  walk.event({{"at", 13.5}, {"type", "drag"}, {"x", kGasX}, {"y", kGasY}, {"to_x", 300}, {"to_y", 300}});
  walk.picture(15, "layout_editor_moved");
  walk.tap(15.5, kLayoutSaveX, kLayoutSaveY);
  walk.picture(17, "controls_saved");
  walk.tap(18, kBackX, kBackY);
  walk.tap(20, kMenuX, kSoundY);
  walk.picture(22, "sound");
  walk.event({{"at", 22.5},
              {"type", "drag"},
              {"x", kEffectsKnobX},
              {"y", kEffectsKnobY},
              {"to_x", 700},
              {"to_y", kEffectsKnobY}});
  walk.picture(24, "sound_moved");
  walk.tap(25, kBackX, kBackY);
  walk.tap(27, kMenuX, kPlayerY);
  walk.picture(29, "player");
  walk.tap(30, kBackX, kBackY);
  walk.tap(32, kCreditsX, kCreditsY);
  walk.picture(34, "credits");
  walk.tap(35, kBackX, kBackY);
  walk.tap(37, kBackX, kBackY);
  walk.picture(39, "home");
  walk.tap(40, kRegisterX, kHomeRowY);
  walk.picture(42, "registration");
  walk.tap(43, kAlertOkX, kAlertOkY);
  walk.picture(45, "home_again");

  const std::string log =
      walk_and_check(walk, 46, "--setting kTorvandaServerAddress=" + server.baseAddress(), home.path());
  EXPECT_NE(log.find("alert shown: \"Game centre account required\""), std::string::npos)
      << game_walk_tail(log);
}

// The editor from home: the new track's scenery changed and CREATE opens the editor on it; Escape
// keeps it among the player's own tracks, whose card opens its detail; the browser's menu.
TEST(GameWalk, TheEditorOnANewTrackAndTheOwnTracksDetail) {
  TempDir home("game_walk_editor");
  TestGameServer server;
  GameWalk walk("editor", kStep);
  walk.tap(4, kEditorX, kHomeRowY);
  walk.picture(6, "new_track");
  walk.tap(6.5, kSceneryNextX, kSceneryNextY);
  walk.picture(7.5, "new_track_scenery");
  walk.tap(8, kCreateX, kCreateY);
  walk.picture(12, "editor");
  walk.key(15, "Escape");
  walk.picture(18, "own_tracks");
  walk.tap(19, kOwnCardX, kOwnCardY);
  walk.picture(22, "own_track_detail");
  walk.tap(23, kBackX, kBackY);
  walk.tap(25, kBrowserMenuX, kBrowserMenuY);
  walk.picture(27, "browser_menu");

  walk_and_check(walk, 28,
                 "--setting iTorvandaControlType=0 --setting kTorvandaServerAddress=" + server.baseAddress(),
                 home.path());
}

// A hot-seat race of three players from home: each added in the lobby, the first stage chosen, the
// first car bought; each turn is started and left through the pause menu's QUIT, FINISH SESSION
// shows the race's results and CLOSE RACE goes back to the lobby.
TEST(GameWalk, AHotSeatRaceOfThreePlayers) {
  TempDir home("game_walk_hot_seat");
  TestGameServer server;
  GameWalk walk("hot_seat", kStep);
  walk.event({{"at", 0.5}, {"type", "pad_attach"}});
  walk.tap(6, kMultiplayerX, kHomeRowY);
  walk.picture(8, "lobby");
  const char* names[] = {"Ann", "Bo", "Cy"};
  for (int i = 0; i < 3; ++i) {
    const double at = 8.5 + 3.5 * i;
    walk.tap(at, kAddPlayerX, kAddPlayerY);
    walk.tap(at + 1, kNicknameX, kNicknameY);
    walk.text(at + 1.5, names[i]);
    if (i == 2) walk.picture(at + 1.8, "new_player");
    walk.tap(at + 2, kDialogAddX, kDialogAddY);
  }
  walk.picture(19, "lobby_three_players");
  walk.tap(20, kChooseStageX, kChooseStageY);
  walk.picture(21.5, "stages");
  walk.tap(22, kFirstStageX, kFirstStageY);
  walk.picture(23, "stage");
  walk.tap(23.5, kStageRaceNowX, kStageRaceNowY);
  walk_first_car_and_race(walk, 26.5);
  for (int turn = 0; turn < 3; ++turn) {
    const double at = 38 + 11 * turn;
    walk.picture(at, "turn_" + std::to_string(turn + 1));
    walk.tap(at + 1, kTurnRightX, kTurnRightY);
    if (turn == 0) walk.picture(at + 4, "race");
    walk.padPress(at + 5, "start");
    if (turn == 0) walk.picture(at + 6.5, "pause");
    walk.tap(at + 7, kQuitX, kQuitY);
    walk.picture(at + 9, "turn_" + std::to_string(turn + 1) + "_over");
    if (turn < 2) walk.tap(at + 10, kTurnRightX, kTurnRightY);
  }
  walk.tap(70, kTurnRightX, kTurnRightY);
  walk.picture(72, "results");
  walk.tap(73, kTurnLeftX, kTurnLeftY);
  walk.picture(75, "lobby_again");

  const std::string log = walk_and_check(
      walk, 76, "--setting iTorvandaControlType=0 --setting kTorvandaServerAddress=" + server.baseAddress(),
      home.path());
  EXPECT_EQ(count_of(log, "race finished: time 0"), 3u) << game_walk_tail(log);
  EXPECT_EQ(count_of(log, "hot seat: the race is over"), 1u);
}

// The online tracks from home: the browser lists the server's track, its card opens the detail,
// which downloads it; START NOW races it through the garage, driven to the finish by the reference
// driver; back on the detail it is rated and its leaderboard shown.
TEST(GameWalk, APublishedTrackBrowsedDownloadedRacedRatedAndItsLeaderboard) {
  TempDir home("game_walk_tracks");
  TestGameServer server;
  ASSERT_TRUE(serve_published_track(server, "9001")) << "the bundle's track1.json";
  server.setReplyFields("track/leaderboard",
                        {{"track_leaderboard",
                          {{{"time", 3120}, {"player_alias", "Bo"}, {"player_country", "NO"}},
                           {{"time", 3377}, {"player_alias", "Cy"}, {"player_country", "SE"}}}}});
  GameWalk walk("tracks", kStep);
  walk_published_track_race(walk, true);
  walk.tap(74, kRatingX, kDetailRowY);
  walk.picture(75.5, "rating");
  walk.event({{"at", 76},
              {"type", "drag"},
              {"x", kFirstStarX},
              {"y", kStarsY},
              {"to_x", kLastStarX},
              {"to_y", kStarsY}});
  walk.picture(77.5, "rated");
  walk.tap(78, kRatingCloseX, kRatingCloseY);
  walk.picture(80, "after_rating");
  walk.tap(81, kLeaderboardX, kDetailRowY);
  walk.picture(83, "leaderboard");
  walk.picture(85, "leaderboard2");

  const std::string log = walk_and_check(
      walk, 86, "--setting iTorvandaControlType=0 --setting kTorvandaServerAddress=" + server.baseAddress(),
      home.path());
  EXPECT_EQ(server.requestsTo("track/get").size(), 1u) << "downloaded once";
  EXPECT_EQ(count_of(log, "race finished: time"), 1u) << game_walk_tail(log);
  const std::vector<ReceivedRequest> ratings = server.requestsTo("rating");
  ASSERT_EQ(ratings.size(), 1u) << game_walk_tail(log);
  EXPECT_EQ(ratings[0].value("track_id"), "9001");
  EXPECT_EQ(ratings[0].value("rating"), "5");
  EXPECT_EQ(server.requestsTo("track/leaderboard").size(), 1u);
}

}  // namespace game_walk_e2e
}  // namespace
