// The game walked from launch inside the test process, with the player signed in to the social
// network and the game centre (which the program's own services never are): the steps a player
// takes only signed in. Input events alone move it; each screen reached is pictured under
// "game_walk/inprocess_*.png", and a walk fails on what the other walks fail on.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/online/track_browser_screen.h"
#include "app/player/td_player.h"
#include "app/player/torvanda_client.h"
#include "app/shell/torvanda_controller.h"
#include "platform/foundation/user_defaults.h"
#include "tests/e2e/game_walk.h"
#include "tests/e2e/in_process_game.h"
#include "tests/support/online_player.h"
#include "tests/support/sqlite_file.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_game_server.h"

namespace {
namespace game_walk_signed_in_e2e {

// The stepped clock's 0.2 s a frame, as the other walks.
constexpr double kStep = 0.2;

// In the 1280 x 720 frame of the default phone (667 x 375 points): home's menu row and its sign-in
// button; a two-button dialog's right button (SIGN IN, DONE), a one-button alert's at kMenuX; the
// registration's country bar and the country list's fourth row (Albania).
constexpr int kHomeRowY = 650;
constexpr int kSignInX = 1190;
constexpr int kSignInConfirmX = 830, kDialogRowY = 645;
constexpr int kMenuX = 640, kCountryBarY = 385, kAlbaniaY = 472;
// Home's TRACKS and EDITOR; the status bar's back; a browser's menu button (online and own tracks).
constexpr int kTracksX = 364, kEditorX = 597;
constexpr int kBackX = 50, kBackY = 48;
constexpr int kBrowserMenuX = 1214, kBrowserMenuY = 150;
// The online tracks' list menu's last entry, YOUR TRACKS.
constexpr int kListMenuX = 1030, kYourTracksY = 675;
// The own-track browser's CREATE and first card; the editor's right menu with its close, save and
// test race.
constexpr int kCreateX = 1008, kCreateY = 620;
constexpr int kOwnCardX = 230, kOwnCardY = 460;
constexpr int kRightMenuX = 1215, kRightMenuY = 55, kCloseY = 150, kSaveY = 445, kTestY = 543;
// The garage's welcome "Continue", BUY CAR, the purchase's confirmation and RACE; the pre-race
// view's back and its question's EDITOR.
constexpr int kContinueX = 638, kBuyCarX = 1065, kGarageRowY = 645;
constexpr int kPurchaseX = 850, kPurchaseY = 655;
constexpr int kRaceX = 1145, kRaceY = 641;
constexpr int kPreRaceBackX = 40, kPreRaceBackY = 30;
constexpr int kToEditorX = 426;
// The own track's detail: its title, location and type fields and PUBLISH; the map at Stockholm
// (the whole world shown) and its DONE; the type dialog's second type and CLOSE; the checklist's
// and the consent's PUBLISH.
constexpr int kFieldX = 490, kTitleY = 177, kLocationY = 269, kTypeY = 346;
constexpr int kPublishX = 414, kPublishY = 622;
constexpr int kStockholmX = 710, kStockholmY = 128;
constexpr int kMapDoneX = 1047, kMapDoneY = 622;
constexpr int kSecondTypeY = 297, kTypeCloseY = 621;
constexpr int kConfirmPublishX = 850, kConfirmPublishY = 630;

constexpr const char* kSocialUser = "7007";
constexpr const char* kSocialToken = "tok-WALK-7";
constexpr int kNotRegistered = 104;
constexpr const char* kAlias = "Dune Fox";
constexpr const char* kServerId = "6161";

// The game launched in this process against the test server, its game centre signed in.
class SignedInGame {
 public:
  SignedInGame() : game(server.baseAddress(), home.path()) {
    game.settings().setString(kTestSocialIdFormat, kSocialIdFormatKey);
    game.settings().setInteger(0, "iTorvandaControlType");
    game.gameCenter.signIn(kAlias);
  }

  // The server knows the social account, which has no player registered yet; the next social
  // sign-in brings it.
  void offerUnregisteredAccount() {
    server.addPlayer({.fbid = test_hashed_social_id(kSocialUser), .token = kSocialToken});
    server.script("GET", "player/check_player", {.kind = ScriptedAnswer::Kind::Code, .code = kNotRegistered});
    game.social.account = SocialAccessToken{kSocialUser, kSocialToken};
  }
  // A player registered before on another device, signed in to the social network at launch.
  void signInRegisteredPlayer() {
    server.addPlayer({.server_id = kServerId,
                      .auth_key = "key-6161",
                      .fbid = test_hashed_social_id(kSocialUser),
                      .token = kSocialToken,
                      .alias = kAlias,
                      .country = "CZ"});
    game.social.signIn(kSocialUser, kSocialToken);
  }

  // Runs the walk and checks what every walk must show.
  std::string walkAndCheck(const GameWalk& walk, double seconds) {
    EXPECT_TRUE(game.run(walk.writeScript(home.path()), kStep, seconds));
    const std::string log = game.log();
    expect_clean_walk(walk, log);
    return log;
  }

  TempDir home{"game_walk_signed_in"};
  TestGameServer server;
  InProcessGame game;
};

// Home's sign-in button with the game centre signed in: the social sign-in offer, its SIGN IN, the
// server's answer that the account has no player yet, and the registration on the game centre's
// name with a country picked from the list; DONE registers the player on the server.
TEST(GameWalk, SignedInRegistrationFromHomeSignsInPicksACountryAndRegisters) {
  SignedInGame signedIn;
  signedIn.offerUnregisteredAccount();
  GameWalk walk("inprocess", kStep);
  walk.picture(3.5, "home");
  walk.tap(4, kSignInX, kHomeRowY);
  walk.picture(6, "sign_in");
  walk.tap(6.5, kSignInConfirmX, kDialogRowY);
  walk.picture(9, "registration");
  walk.tap(9.5, kMenuX, kCountryBarY);
  walk.picture(11.5, "country_picker");
  walk.tap(12, kMenuX, kAlbaniaY);
  walk.picture(14, "registration_country");
  walk.tap(14.5, kSignInConfirmX, kDialogRowY);
  walk.picture(17, "registered");
  walk.tap(17.5, kMenuX, kDialogRowY);
  walk.picture(19.5, "home_registered");
  const std::string log = signedIn.walkAndCheck(walk, 20);

  const std::vector<ReceivedRequest> sent = signedIn.server.requestsTo("player/register");
  ASSERT_EQ(sent.size(), 1u) << game_walk_tail(log);
  EXPECT_EQ(sent[0].value("alias"), kAlias);
  EXPECT_EQ(sent[0].value("country"), "AL");
  EXPECT_EQ(sent[0].value("player_fbid"), test_hashed_social_id(kSocialUser)) << "sent signed in";
  const TDPlayer& player = TDPlayer::currentPlayer();
  EXPECT_TRUE(player.isFacebookSignedIn());
  EXPECT_EQ(player.alias().value_or(""), kAlias);
  EXPECT_EQ(player.country().value_or(""), "AL");
  EXPECT_EQ(player.serverIdentity().serverID, sent[0].value("player_id")) << "the server's id kept";
}

// A player signed in since launch builds a new track in the editor: CREATE in the own-track
// browser, save and test race (the garage's first car, the reference driver to a valid finish), the
// editor again and out to the browser; on the track's detail a typed title, a place on the map and a
// type; PUBLISH through the passed checklist and the consent sends it to the game server, and the
// own tracks' published list shows it. Home again, without a second greeting (the account was
// checked when it signed in), and the online tracks' list of the player's own published tracks
// show it too.
TEST(GameWalk, SignedInOwnTrackBuiltInTheEditorIsPublishedAndListedOnline) {
  SignedInGame signedIn;
  signedIn.signInRegisteredPlayer();
  GameWalk walk("inprocess", kStep);
  walk.picture(4, "welcome_back");
  walk.tap(4.5, kMenuX, kDialogRowY);
  walk.tap(7, kEditorX, kHomeRowY);
  walk.picture(9.5, "own_tracks_new");
  walk.tap(10, kCreateX, kCreateY);
  walk.picture(17, "editor");
  walk.tap(18.5, kRightMenuX, kRightMenuY);
  walk.picture(19.5, "editor_menu");
  walk.tap(20, kRightMenuX, kSaveY);
  walk.tap(21, kRightMenuX, kTestY);
  walk.picture(28.5, "test_garage");
  walk.tap(29, kContinueX, kGarageRowY);
  walk.tap(30.5, kBuyCarX, kGarageRowY);
  walk.tap(32, kPurchaseX, kPurchaseY);
  walk.tap(34, kRaceX, kRaceY);
  walk.picture(36.5, "test_prerace");
  walk.event({{"at", 37}, {"type", "pad_attach"}});
  walk.padPress(39, "a");
  walk.padPress(39.5, "a");
  walk.event({{"at", 40}, {"type", "pad_driver"}});
  walk.picture(60, "test_race");
  walk.picture(72, "test_race_finish");
  walk.tap(78, kPreRaceBackX, kPreRaceBackY);
  walk.picture(79.5, "editor_or_menu");
  walk.tap(80, kToEditorX, kDialogRowY);
  walk.picture(88, "editor_again");
  walk.tap(88.5, kRightMenuX, kRightMenuY);
  walk.tap(89.5, kRightMenuX, kCloseY);
  walk.picture(95, "own_tracks");
  walk.tap(95.5, kOwnCardX, kOwnCardY);
  walk.picture(99, "detail");
  walk.tap(99.5, kFieldX, kTitleY);
  walk.text(100, "Quarry Loop");
  walk.tap(101.5, kFieldX, kLocationY);
  walk.tap(103.5, kStockholmX, kStockholmY);
  walk.picture(105, "location");
  walk.tap(105.5, kMapDoneX, kMapDoneY);
  walk.tap(107.5, kFieldX, kTypeY);
  walk.picture(109, "track_type");
  walk.tap(109.5, kMenuX, kSecondTypeY);
  walk.tap(111, kMenuX, kTypeCloseY);
  walk.picture(112.5, "detail_filled");
  walk.tap(113, kPublishX, kPublishY);
  walk.picture(115, "checklist");
  walk.tap(115.5, kConfirmPublishX, kConfirmPublishY);
  walk.picture(117.5, "consent");
  walk.tap(118, kConfirmPublishX, kConfirmPublishY);
  walk.picture(121, "published");
  walk.tap(121.5, kMenuX, kDialogRowY);
  walk.picture(125, "own_tracks_published");
  walk.tap(126, kBackX, kBackY);
  walk.picture(129, "home_again");
  walk.tap(131, kTracksX, kHomeRowY);
  walk.picture(134.5, "tracks");
  walk.tap(135, kBrowserMenuX, kBrowserMenuY);
  walk.picture(137, "tracks_menu");
  walk.tap(137.5, kListMenuX, kYourTracksY);
  walk.picture(141, "tracks_published");
  const std::string log = signedIn.walkAndCheck(walk, 142);

  EXPECT_NE(log.find("race finished: time"), std::string::npos) << game_walk_tail(log);
  const std::vector<ReceivedRequest> sent = signedIn.server.requestsTo("track/publish");
  ASSERT_EQ(sent.size(), 1u) << game_walk_tail(log);
  EXPECT_EQ(sent[0].value("title"), "Quarry Loop");
  EXPECT_EQ(sent[0].value("city"), "Stockholm");
  EXPECT_EQ(sent[0].value("type"), "1");
  EXPECT_EQ(sent[0].value("player_id"), kServerId);
  SqliteFile database(signedIn.home.path() + "/data/dustrek/db.sqlite3");
  EXPECT_EQ(database.rows("SELECT title, time > 0, published FROM construction"),
            (std::vector<std::vector<std::string>>{{"Quarry Loop", "1", "1"}}));
  // Both browsers asked the server for the player's published tracks, the online one last.
  const std::vector<ReceivedRequest> listed = signedIn.server.requestsTo("tracks/published");
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[1].value("player_id"), kServerId);
  auto browser =
      std::dynamic_pointer_cast<TrackBrowserScreen>(TorvandaController::sharedInstance()->active_screen());
  ASSERT_TRUE(browser) << "the online tracks shown";
  EXPECT_EQ(browser->listType(), kListPublished);
  ASSERT_TRUE(browser->loadedTracks() && browser->loadedTracks()->size() == 1u);
  EXPECT_EQ((*browser->loadedTracks())[0].value("title", ""), "Quarry Loop");
}

}  // namespace game_walk_signed_in_e2e
}  // namespace
