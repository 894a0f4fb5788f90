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
#include "tests/support/temp_dir.h"
#include "tests/support/test_game_server.h"

namespace {
namespace game_walk_e2e {

// The walks step the clock 0.2 s a frame: few frames to draw, while the race still steps at its own
// fixed rate and the reference driver drives it so.
constexpr double kStep = 0.2;

// In the 1280 x 720 frame of the default phone (667 x 375 points), beside the places of walk_places.
using walk_places::kDetailRowY, walk_places::kHomeRowY, walk_places::kLeaderboardX, walk_places::kRatingX;
// The career: home's CAREER, the first season's card, then the first event's card, START RALLY; the
// garage's UPGRADE, PAINT, their panel's PURCHASE and next paint, and a tap beside a panel; the
// pre-race view's RACE NOW, the control chooser's CHOOSE THIS; the standings' SHOW STAGE RESULTS and
// NEXT STAGE.
constexpr CareerPlaces kCareer{.career = {130, kHomeRowY},
                               .season = {300, 400},
                               .event = {300, 400},
                               .startRally = {1080, 655},
                               .garage = walk_places::kFirstCar,
                               .upgrade = {672, 640},
                               .paint = {908, 640},
                               .panelPurchase = {1065, 525},
                               .panelNext = {1065, 670},
                               .beside = {640, 360},
                               .raceNow = {1077, 180},
                               .chooseControls = {640, 637},
                               .stageResults = {252, 686},
                               .nextStage = {1122, 656}};
// The hot seat: home's multiplayer; the lobby's ADD PLAYER and CHOOSE STAGE, the player dialog's
// nickname field and its ADD PLAYER; the stage list's first stage and RACE NOW; the turn view's right
// and left buttons; the pause menu's QUIT.
constexpr HotSeatPlaces kHotSeat{.multiplayer = {782, kHomeRowY},
                                 .addPlayer = {719, 489},
                                 .nickname = {638, 246},
                                 .dialogAdd = {638, 645},
                                 .chooseStage = {760, 645},
                                 .firstStage = {140, 134},
                                 .stageRaceNow = {1050, 645},
                                 .garage = walk_places::kFirstCar,
                                 .turnRight = {1110, 643},
                                 .turnLeft = {800, 643},
                                 .quit = {640, 466}};

// Home's other buttons, the settings' gear and the status bar's back; a single-button alert's OK.
constexpr int kEditorX = 598, kRegisterX = 1190;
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
// The editor's browser: the scenery's next, CREATE, the first own track's card and the menu.
constexpr int kSceneryNextX = 880, kSceneryNextY = 284;
constexpr int kCreateX = 1012, kCreateY = 624;
constexpr int kOwnCardX = 234, kOwnCardY = 438;
constexpr int kBrowserMenuX = 1214, kBrowserMenuY = 150;
// The rating dialog's first and last stars and its CLOSE.
constexpr int kFirstStarX = 412, kLastStarX = 864, kStarsY = 360;
constexpr int kRatingCloseX = 640, kRatingCloseY = 604;

// Home, the career's seasons and events, the garage where the first car is bought, upgraded and
// painted, the first stage's pre-race view, the control chooser a new player meets, the race
// driven to the finish by the reference driver, the stage's results and the next stage.
TEST(GameWalk, TheCareerFromHomeThroughTheGarageToTheNextStage) {
  TempDir home("game_walk_career");
  TestGameServer server;
  GameWalk walk("career", kStep);
  const double seconds = walk_career(walk, kCareer);

  const std::string log =
      walk_and_check(walk, seconds, "--setting kTorvandaServerAddress=" + server.baseAddress(), home.path());
  EXPECT_EQ(count_of(log, "race finished: time"), 1u) << game_walk_tail(log);
  EXPECT_EQ(count_of(log, "show rally post race"), 1u);
  EXPECT_EQ(count_of(log, "RACE_PREPARE"), 2u) << "the first stage and the next";
}

// The options from home's gear: the controls with the next control type and the layout editor,
// whose GAS button is moved and saved; the sound with its effects slider moved; the player's profile;
// the credits; then home's registration, which a player whose game centre is switched off
// (--no-game-center) is sent to sign in for.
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

  const std::string log = walk_and_check(
      walk, 46, "--no-game-center --setting kTorvandaServerAddress=" + server.baseAddress(), home.path());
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
  const double seconds = walk_hot_seat(walk, kHotSeat);

  const std::string log = walk_and_check(
      walk, seconds,
      "--setting iTorvandaControlType=0 --setting kTorvandaServerAddress=" + server.baseAddress(),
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
  ASSERT_TRUE(serve_walk_track(server)) << "the bundle's track1.json";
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
