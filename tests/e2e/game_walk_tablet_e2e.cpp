// The game walked from launch on a tablet (4:3, 1024 x 768 points), as on the phone: screens reached
// by taps and a game controller in one session of a player, each pictured as
// "game_walk/tablet_<route>_<screen>.png"; the walk fails on what the phone's walk fails on.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/e2e/game_walk.h"
#include "tests/e2e/headless_game.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_game_server.h"

namespace {
namespace tablet_walk_e2e {

// As the phone's walk: 0.2 s a frame on the stepped clock.
constexpr double kStep = 0.2;
constexpr const char* kTablet = "--device iPad6,3 ";
// The control type a player without one is asked for at the first race: the phone's walks pass it.
constexpr const char* kControlType = "--setting iTorvandaControlType=0 ";

// In the 1024 x 768 frame of the tablet (1024 x 768 points).
// Home's menu row: TRACKS, EDITOR and registration; the settings' gear, the status bar's
// back and the options' back; a single-button alert's OK.
constexpr int kHomeRowY = 723;
constexpr int kTracksX = 329, kEditorX = 540, kRegisterX = 965;
constexpr int kGearX = 994, kGearY = 22;
constexpr int kBackX = 25, kBackY = 18;
constexpr int kOptionsBackX = 32, kOptionsBackY = 32;
constexpr int kAlertOkX = 512, kAlertOkY = 570;
// The row of buttons along the bottom of the garage and the track's detail.
constexpr int kBottomY = 716;
// The garage: the welcome's CONTINUE, BUY CAR, the confirmation's PURCHASE and RACE.
constexpr FirstCarPlaces kFirstCar{{512, 594}, {886, kBottomY}, {636, 605}, {921, kBottomY}};
// The hot seat: home's multiplayer; the lobby's ADD PLAYER and CHOOSE STAGE, the player dialog's
// nickname field and its ADD; the stage list's first stage and RACE NOW; the turn view's right and
// left buttons; the pause menu's QUIT.
constexpr HotSeatPlaces kHotSeat{.multiplayer = {691, kHomeRowY},
                                 .addPlayer = {475, kBottomY},
                                 .nickname = {512, 158},
                                 .dialogAdd = {512, kBottomY},
                                 .chooseStage = {689, kBottomY},
                                 .firstStage = {140, 86},
                                 .stageRaceNow = {900, kBottomY},
                                 .garage = kFirstCar,
                                 .turnRight = {900, kBottomY},
                                 .turnLeft = {664, kBottomY},
                                 .quit = {512, 300}};
// The career: home's CAREER, the first season's and first event's cards, START RALLY; the garage's
// UPGRADE, PAINT, their panel's PURCHASE and next paint, and a tap beside a panel; the pre-race
// view's RACE NOW, the control chooser's CHOOSE THIS; the standings' SHOW STAGE RESULTS (along the
// foot of the standings' table) and NEXT STAGE.
constexpr CareerPlaces kCareer{.career = {116, kHomeRowY},
                               .season = {472, 325},
                               .event = {276, 410},
                               .startRally = {868, 708},
                               .garage = kFirstCar,
                               .upgrade = {559, kBottomY},
                               .paint = {740, kBottomY},
                               .panelPurchase = {885, 641},
                               .panelNext = {885, 736},
                               .beside = {400, 300},
                               .raceNow = {884, kBottomY},
                               .chooseControls = {512, 712},
                               .stageResults = {170, 596},
                               .nextStage = {899, kBottomY}};
// The options' menu rows; the controls' next type and CUSTOMIZE LAYOUT; the layout editor's GAS and
// SAVE; the sound's effects knob.
constexpr int kMenuX = 512, kControlsY = 98, kSoundY = 163, kPlayerY = 228, kCreditsY = 293;
constexpr int kTypeNextX = 723, kTypeNextY = 122;
constexpr int kCustomizeX = 512, kCustomizeY = 350;
constexpr int kGasX = 51, kGasY = 456;
constexpr int kLayoutSaveX = 693, kLayoutSaveY = 50;
constexpr int kEffectsKnobX = 672, kEffectsKnobY = 152;
// The editor: the new track's next scenery and CREATE; the first card of a browser (own or online
// tracks); the browser's menu and a tap beside it.
constexpr int kSceneryNextX = 659, kSceneryNextY = 304;
constexpr int kCreateX = 879, kCreateY = 714;
constexpr int kCardX = 275, kCardY = 430;
constexpr int kBrowserMenuX = 979, kBrowserMenuY = 94;
constexpr int kBesideMenuX = 300, kBesideMenuY = 400;
// The online tracks: the detail's START NOW, rating stars and leaderboard; the results' QUIT; the
// rating dialog's star row and CLOSE.
constexpr int kStartNowX = 918, kRatingX = 292, kLeaderboardX = 470;
constexpr int kResultsQuitX = 396, kResultsQuitY = 726;
constexpr int kFirstStarX = 394, kLastStarX = 630, kStarsY = 384;
constexpr int kRatingCloseX = 512, kRatingCloseY = 699;

// The options (controls, layout editor, sound, player, credits) and the registration's alert; the
// editor on a new track and its own-track detail; the online tracks' published track downloaded,
// raced by the reference driver, rated and its leaderboard.
TEST(TabletGameWalk, TheOptionsTheEditorAndAPublishedTrackRacedRatedAndItsLeaderboard) {
  TempDir home("tablet_walk_options_editor_tracks");
  TestGameServer server;
  ASSERT_TRUE(serve_walk_track(server)) << "the bundle's track1.json";
  GameWalk walk("tablet", kStep);
  walk.tap(4, kGearX, kGearY);
  walk.picture(6, "options_menu");
  walk.tap(7, kMenuX, kControlsY);
  walk.picture(9, "options_controls");
  walk.tap(9.5, kTypeNextX, kTypeNextY);
  walk.picture(10.5, "options_controls_next_type");
  walk.tap(11, kCustomizeX, kCustomizeY);
  walk.picture(13, "options_layout_editor");
  walk.event({{"at", 13.5}, {"type", "drag"}, {"x", kGasX}, {"y", kGasY}, {"to_x", 300}, {"to_y", 300}});
  walk.picture(15, "options_layout_editor_moved");
  walk.tap(15.5, kLayoutSaveX, kLayoutSaveY);
  walk.picture(17, "options_controls_saved");
  walk.tap(18, kOptionsBackX, kOptionsBackY);
  walk.tap(20, kMenuX, kSoundY);
  walk.picture(22, "options_sound");
  walk.event({{"at", 22.5},
              {"type", "drag"},
              {"x", kEffectsKnobX},
              {"y", kEffectsKnobY},
              {"to_x", 500},
              {"to_y", kEffectsKnobY}});
  walk.picture(24, "options_sound_moved");
  walk.tap(25, kOptionsBackX, kOptionsBackY);
  walk.tap(27, kMenuX, kPlayerY);
  walk.picture(29, "options_player");
  walk.tap(30, kOptionsBackX, kOptionsBackY);
  walk.tap(32, kMenuX, kCreditsY);
  walk.picture(34, "options_credits");
  walk.tap(35, kOptionsBackX, kOptionsBackY);
  walk.tap(37, kOptionsBackX, kOptionsBackY);
  walk.picture(39, "options_home");
  walk.tap(40, kRegisterX, kHomeRowY);
  walk.picture(42, "options_registration");
  walk.tap(43, kAlertOkX, kAlertOkY);
  walk.picture(45, "options_home_again");
  walk.tap(46, kEditorX, kHomeRowY);
  walk.picture(48, "editor_new_track");
  walk.tap(48.5, kSceneryNextX, kSceneryNextY);
  walk.picture(49.5, "editor_new_track_scenery");
  walk.tap(50, kCreateX, kCreateY);
  walk.picture(54, "editor_editor");
  walk.key(57, "Escape");
  walk.picture(60, "editor_own_tracks");
  walk.tap(61, kCardX, kCardY);
  walk.picture(64, "editor_own_track_detail");
  walk.tap(65, kBackX, kBackY);
  walk.tap(67, kBrowserMenuX, kBrowserMenuY);
  walk.picture(69, "editor_browser_menu");
  walk.tap(70, kBesideMenuX, kBesideMenuY);
  walk.tap(71.5, kBackX, kBackY);
  walk.tap(74, kTracksX, kHomeRowY);
  walk.picture(77, "tracks_browser");
  walk.tap(78, kCardX, kCardY);
  walk.picture(81, "tracks_detail");
  walk.tap(82, kStartNowX, kBottomY);
  walk_first_car_and_race(walk, 86, "tracks_garage_welcome", kFirstCar);
  walk.picture(93.5, "tracks_prerace");
  walk.event({{"at", 94}, {"type", "pad_attach"}});
  walk.padPress(96, "a");
  walk.padPress(96.5, "a");
  walk.event({{"at", 97}, {"type", "pad_driver"}});
  walk.picture(105, "tracks_race");
  walk.picture(138, "tracks_results");
  walk.tap(140, kResultsQuitX, kResultsQuitY);
  walk.picture(143, "tracks_detail_after_race");
  walk.tap(144, kRatingX, kBottomY);
  walk.picture(145.5, "tracks_rating");
  walk.event({{"at", 146},
              {"type", "drag"},
              {"x", kFirstStarX},
              {"y", kStarsY},
              {"to_x", kLastStarX},
              {"to_y", kStarsY}});
  walk.picture(147.5, "tracks_rated");
  walk.tap(148, kRatingCloseX, kRatingCloseY);
  walk.picture(150, "tracks_after_rating");
  walk.tap(151, kLeaderboardX, kBottomY);
  walk.picture(153, "tracks_leaderboard");

  const std::string log =
      walk_and_check(walk, 154,
                     std::string(kTablet) + kControlType +
                         "--no-game-center --setting kTorvandaServerAddress=" + server.baseAddress(),
                     home.path());
  EXPECT_EQ(count_of(log, "race finished: time"), 1u) << game_walk_tail(log);
  const std::vector<ReceivedRequest> ratings = server.requestsTo("rating");
  ASSERT_EQ(ratings.size(), 1u) << game_walk_tail(log);
  EXPECT_EQ(ratings[0].value("rating"), "5");
  EXPECT_EQ(server.requestsTo("track/leaderboard").size(), 1u);
}

// A hot-seat race of three players from home, as on the phone: each added, the first stage chosen,
// the first car bought, each turn started and quit, the race's results and the lobby again.
TEST(TabletGameWalk, AHotSeatRaceOfThreePlayers) {
  TempDir home("tablet_walk_hot_seat");
  TestGameServer server;
  GameWalk walk("tablet_hot_seat", kStep);
  const double seconds = walk_hot_seat(walk, kHotSeat);

  const std::string log = walk_and_check(
      walk, seconds,
      std::string(kTablet) + kControlType + "--setting kTorvandaServerAddress=" + server.baseAddress(),
      home.path());
  EXPECT_EQ(count_of(log, "race finished: time 0"), 3u) << game_walk_tail(log);
  EXPECT_EQ(count_of(log, "hot seat: the race is over"), 1u);
}

// The career from home, as on the phone: the seasons and events, the garage where the first car is
// bought, upgraded and painted, the control chooser a new player meets, the first stage driven to
// the finish by the reference driver, its standings and results, and the next stage.
TEST(TabletGameWalk, TheCareerFromHomeThroughTheGarageToTheNextStage) {
  TempDir home("tablet_walk_career");
  TestGameServer server;
  GameWalk walk("tablet_career", kStep);
  const double seconds = walk_career(walk, kCareer);

  const std::string log = walk_and_check(
      walk, seconds, std::string(kTablet) + "--setting kTorvandaServerAddress=" + server.baseAddress(),
      home.path());
  EXPECT_EQ(count_of(log, "race finished: time"), 1u) << game_walk_tail(log);
  EXPECT_EQ(count_of(log, "show rally post race"), 1u);
  EXPECT_EQ(count_of(log, "RACE_PREPARE"), 2u) << "the first stage and the next";
}

}  // namespace tablet_walk_e2e
}  // namespace
