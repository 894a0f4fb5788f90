// The game walked from launch on a tablet (4:3, 1024 x 768 points), as on the phone: screens reached
// by taps and a game controller in one session of a player, each pictured as
// "game_walk/tablet_<route>_<screen>.png"; the walk fails on what the phone's walk fails on.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/e2e/game_walk.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_game_server.h"

namespace {
namespace tablet_walk_e2e {

// As the phone's walk: 0.2 s a frame on the stepped clock.
constexpr double kStep = 0.2;
constexpr const char* kTablet = "--device iPad6,3 ";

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

size_t count_of(const std::string& log, const std::string& text) {
  size_t count = 0;
  for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++count;
  return count;
}

void serve(TestGameServer& server) {
  std::ifstream bundled(DUSTREK_TEST_BUNDLE_DIR "/track1.json");
  const Json document = Json::parse(bundled, nullptr, false).value("track_data", Json());
  const Json listed = {{"id", 9001},
                       {"title", "Pine Valley"},
                       {"author", "Ann"},
                       {"city", "Oslo"},
                       {"country", "NO"},
                       {"length", 2400},
                       {"theme", 1},
                       {"rating", 3},
                       {"road_data", document["road"].dump()}};
  const Json published = {{"metadata", {{"city", "Oslo"}, {"country", "NO"}, {"length", 2400}}},
                          {"track_data", document}};
  server.setReplyFields("tracks/featured", {{"tracks", {listed}}});
  server.setReplyFields("tracks/newest", {{"tracks", {listed}}});
  server.setReplyFields("track/get", {{"data", published}, {"author_alias", "Ann A."}});
  server.setReplyFields("track/leaderboard",
                        {{"track_leaderboard",
                          {{{"time", 3120}, {"player_alias", "Bo"}, {"player_country", "NO"}},
                           {{"time", 3377}, {"player_alias", "Cy"}, {"player_country", "SE"}}}}});
}

// In the 1024 x 768 frame of the tablet (1024 x 768 points).
// Home's menu row: TRACKS, EDITOR and registration; the settings' gear, the status bar's back and
// the options' back; a single-button alert's OK.
constexpr int kHomeRowY = 723;
constexpr int kTracksX = 329, kEditorX = 540, kRegisterX = 965;
constexpr int kGearX = 994, kGearY = 22;
constexpr int kBackX = 25, kBackY = 18;
constexpr int kOptionsBackX = 32, kOptionsBackY = 32;
constexpr int kAlertOkX = 512, kAlertOkY = 570;
// The row of buttons along the bottom of the garage and the track's detail.
constexpr int kBottomY = 716;
// The garage: the welcome's CONTINUE, BUY CAR and the confirmation's PURCHASE; RACE.
constexpr int kContinueX = 512, kContinueY = 594;
constexpr int kBuyCarX = 886;
constexpr int kConfirmX = 636, kConfirmY = 605;
constexpr int kRaceX = 921;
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
  serve(server);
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
  walk.picture(86, "tracks_garage_welcome");
  walk.tap(86.5, kContinueX, kContinueY);
  walk.tap(88, kBuyCarX, kBottomY);
  walk.tap(89.5, kConfirmX, kConfirmY);
  walk.tap(91.5, kRaceX, kBottomY);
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

  const std::string log = walk_and_check(
      walk, 154,
      std::string(kTablet) +
          "--setting iTorvandaControlType=0 --setting kTorvandaServerAddress=" + server.baseAddress(),
      home.path());
  EXPECT_EQ(count_of(log, "race finished: time"), 1u) << game_walk_tail(log);
  const std::vector<ReceivedRequest> ratings = server.requestsTo("rating");
  ASSERT_EQ(ratings.size(), 1u) << game_walk_tail(log);
  EXPECT_EQ(ratings[0].value("rating"), "5");
  EXPECT_EQ(server.requestsTo("track/leaderboard").size(), 1u);
}

}  // namespace tablet_walk_e2e
}  // namespace
