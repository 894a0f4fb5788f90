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
  walk_sign_in_and_register(walk, 4);
  const std::string log = signedIn.walkAndCheck(walk, 21);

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
  namespace places = walk_places;
  GameWalk walk("inprocess", kStep);
  walk.picture(4, "welcome_back");
  walk.tap(4.5, places::kAlertButtonX, places::kDialogRowY);
  const double published = walk_build_and_publish_track(walk, 7, "Quarry Loop");
  walk.tap(published, places::kBackX, places::kBackY);
  walk.picture(published + 3, "home_again");
  walk.tap(published + 5, places::kTracksX, places::kHomeRowY);
  walk.picture(published + 8.5, "tracks");
  walk.tap(published + 9, places::kBrowserMenuX, places::kBrowserMenuY);
  walk.picture(published + 11, "tracks_menu");
  walk.tap(published + 11.5, places::kListMenuX, places::kYourTracksY);
  walk.picture(published + 15, "tracks_published");
  const std::string log = signedIn.walkAndCheck(walk, 144);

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
