// The root controller's social sign-in with the fake social kit and the test game server: the login
// button's results, log-in and log-out, the friends, the player check and its reply taken whole or
// not at all; no log line carries the token, the auth key or a query.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "app/player/server_reply.h"
#include "app/player/td_player.h"
#include "app/toolkit/td_alert.h"
#include "app/toolkit/td_modal_loader_view.h"
#include "platform/foundation/key_value_store.h"
#include "platform/services/social_sign_in.h"
#include "tests/app/shell/root_server_fixture.h"
#include "tests/support/online_player.h"
#include "ui/label.h"

namespace {

// Takes the root controller through social sign-in and the player check that follows it. A test
// puts an account into the fake kit held by world.social, has the controller send
// player/check_player, lets the request settle, and then reads the player, the settings, the
// alerts and the log. The test server answers from the account registered in SetUp unless a test
// scripts a reply of its own. The hashed form of kUser ties the two sides together: it is the fbid
// on the server, and replies are matched against it.
constexpr const char* kUser = "social-user-7";
constexpr const char* kToken = "TOKEN-SECRET-7";
constexpr const char* kAuthKey = "AUTHKEY-SECRET-7";
constexpr const char* kOldAuthKey = "OLDKEY-SECRET-1";

// Starts a test at home with an empty request list, one account on the server and the same account
// ready in the kit. The player is not signed in yet: a test does that through the login button or
// world.social.signIn.
class RootSignInTest : public RootServerTest {
 protected:
  void SetUp() override {
    reachHome();
    settleRequests();
    // Reaching home may leave requests behind; dropping them lets the tests count their own from
    // zero.
    server.clearRequests();
    // Stored before the hash is asked for, so that hashedId and the ids hashed later in the test
    // come from the same format.
    world.settings->setString(kTestSocialIdFormat, kSocialIdFormatKey);
    hashedId = TDPlayer::currentPlayer().getHashedFacebookID(kUser);
    // An empty hash would also match every log line in TearDown, since searching for an empty
    // string succeeds at position 0. A fatal failure here keeps the test body from running.
    ASSERT_FALSE(hashedId.empty());
    server.addPlayer({.server_id = "4242",
                      .auth_key = kAuthKey,
                      .fbid = hashedId,
                      .token = kToken,
                      .alias = "Mara",
                      .country = "CZ"});
    // This is what a tap on the login button will yield. Resetting it makes the tap count as
    // cancelled.
    world.social.account = SocialAccessToken{kUser, kToken};
  }
  void TearDown() override {
    // The hashed social id names the player: it is as private as the token.
    for (const std::string& line : log.lines()) {
      // The last three entries are pieces of a query, so a logged request is caught even if its
      // values were written in an encoded form.
      for (const std::string& secret :
           {std::string(kToken), std::string(kAuthKey), std::string(kOldAuthKey),
            std::string(kTestSocialIdFormat), hashedId, std::string("server_auth="), std::string("fbt="),
            std::string("check_player?")}) {
        EXPECT_EQ(line.find(secret), std::string::npos) << "logged: " << line;
      }
    }
  }

  // Checks the signed-in account on the server and waits for the reply and the alert.
  void checkOnServer() {
    controller->sendPlayerCheck();
    settleRequests();
    // The extra hundredth of a second takes the clock past the end of the alert's animation
    // instead of exactly onto it.
    loop.advance(TDAlert::kAnimationSeconds + 0.01);
  }
  // The count runs on through the test, so compare it with an earlier reading or expect the
  // running total.
  int updates() const { return world.postedCount("kFacebookUpdate"); }
  // A loader that was not created counts as hidden, and so does one that exists with alpha 0.
  bool loaderShown() const { return controller->modalLoader() && controller->modalLoader()->alpha() > 0; }

  std::string hashedId;
};

// Three taps on one controller: cancelled, successful, failed. The update count goes 0, 1, 2, so a
// cancelled tap posts nothing while a failed one does.
TEST_F(RootSignInTest, TheLoginButtonAsksForReadPermissionsAndEachResultActsOnce) {
  world.social.friends = Json::array({Json{{"id", "f1"}}, Json{{"id", "f2"}}});
  world.social.account.reset();
  controller->fbLoginViewTap();  // cancelled: nothing changes
  EXPECT_EQ(world.social.permissions, (std::vector<std::string>{"public_profile", "user_friends"}));
  EXPECT_FALSE(TDPlayer::currentPlayer().isFacebookSignedIn());
  EXPECT_EQ(updates(), 0);

  world.social.account = SocialAccessToken{kUser, kToken};
  controller->fbLoginViewTap();
  settleRequests();
  EXPECT_TRUE(TDPlayer::currentPlayer().isFacebookSignedIn());
  EXPECT_EQ(updates(), 1);
  EXPECT_EQ(world.social.graphRequests, (std::vector<std::string>{"me {\"fields\":\"friends\"}"}));
  EXPECT_EQ(TDPlayer::currentPlayer().facebook_friends().size(), 2u);
  // The server is not reachable here: the check is skipped, silently.
  EXPECT_TRUE(server.requestsTo("player/check_player").empty());
  EXPECT_FALSE(loaderShown());

  world.social.friends = Json::array();  // an empty list keeps the friends
  // The account is still set, so it is the error that decides: the player signed in by the second
  // tap is signed out again.
  world.social.loginError = "the kit failed";
  controller->fbLoginViewTap();
  EXPECT_FALSE(TDPlayer::currentPlayer().isFacebookSignedIn());
  EXPECT_EQ(updates(), 2);
  EXPECT_EQ(TDPlayer::currentPlayer().facebook_friends().size(), 2u);
}

TEST_F(RootSignInTest, AKnownAccountIsRestoredWholeAndWelcomedBack) {
  TDPlayer& player = TDPlayer::currentPlayer();
  player.setServerID("4242");  // a server id without its key: the check carries the social id only
  world.social.signIn(kUser, kToken);
  controller->facebookLogin();
  settleRequests();
  // Read after the log-in has settled, so that the one further update expected below belongs to
  // the check alone.
  const int updatesBefore = updates();
  checkOnServer();

  const auto checks = server.requestsTo("player/check_player");
  ASSERT_EQ(checks.size(), 1u);
  // The whole key list is compared: player_id must be absent although the player has the server id
  // "4242", because no key goes with it.
  EXPECT_EQ(checks[0].keys(), (std::vector<std::string>{"fbt", "player_fbid"}));
  EXPECT_EQ(checks[0].value("player_fbid"), hashedId);
  EXPECT_EQ(player.alias(), "Mara");
  EXPECT_EQ(player.country(), "CZ");
  EXPECT_EQ(player.serverID(), "4242");
  EXPECT_EQ(player.serverAuth(), kAuthKey);
  EXPECT_EQ(world.settings->stringForKey("signedInFacebookId"), hashedId);
  std::shared_ptr<TDAlert> welcome = alertCaptioned("WELCOME BACK");
  ASSERT_NE(welcome, nullptr);
  EXPECT_EQ(welcome->label()->text(), "We have been getting worried...");
  EXPECT_EQ(welcome->figure(), 1);
  EXPECT_EQ(updates(), updatesBefore + 1);
  EXPECT_FALSE(loaderShown());

  // With both server id and key the check sends them too; log-out forgets the account but not them.
  controller->facebookLogout();
  EXPECT_TRUE(world.settings->stringForKey("signedInFacebookId").empty());
  EXPECT_EQ(player.serverAuth(), kAuthKey);
  // Without this the first check would still be in the list, and both the size and element 0 below
  // would refer to the wrong request.
  server.clearRequests();
  controller->sendPlayerCheck();
  settleRequests();
  ASSERT_EQ(server.requestsTo("player/check_player").size(), 1u);
  EXPECT_EQ(server.requestsTo("player/check_player")[0].keys(),
            (std::vector<std::string>{"fbt", "player_fbid", "player_id", "server_auth"}));
}

TEST_F(RootSignInTest, AnEmptyAliasInTheReplyIsNoAliasAndKeepsTheNameThePlayerHas) {
  TDPlayer& player = TDPlayer::currentPlayer();
  player.setAlias("Game centre name");
  world.social.signIn(kUser, kToken);
  // The reply is whole and names this account, with fb_id equal to hashedId. Only the alias is
  // empty, so the identity must be accepted and the alias alone passed over.
  server.script("GET", "player/check_player",
                ScriptedAnswer{.kind = ScriptedAnswer::Kind::Body,
                               .body = R"({"code":0,"result":{"server_id":"4242","auth_key":")" +
                                       std::string(kAuthKey) + R"(","alias":"","country":"CZ","fb_id":")" +
                                       hashedId + R"("}})"});
  checkOnServer();
  EXPECT_EQ(player.serverID(), "4242") << "the identity is taken";
  EXPECT_EQ(player.alias(), "Game centre name");
  EXPECT_EQ(player.playerAlias(), "Game centre name");
  // The stored alias follows the name that was kept, not the empty one from the reply.
  EXPECT_EQ(world.settings->stringForKey("signedInFacebookAlias"), "Game centre name");
  EXPECT_NE(alertCaptioned("WELCOME BACK"), nullptr);
}

TEST_F(RootSignInTest, ANotRegisteredReplyOpensTheRegistrationEvenWithItsCodeAsText) {
  world.social.signIn(kUser, kToken);
  // The code is a JSON string here, so reading it only as a number would miss the "not registered"
  // case.
  server.script("GET", "player/check_player",
                ScriptedAnswer{.kind = ScriptedAnswer::Kind::Body, .body = R"({"code":"104"})"});
  checkOnServer();
  // The registration asks for the game centre first, which this machine has not.
  EXPECT_NE(alertCaptioned("Game centre account required"), nullptr);
  EXPECT_TRUE(log.contains("player not registered"));
}

TEST_F(RootSignInTest, AReplyThatIsNotAWholeIdentityOfThisAccountChangesNothing) {
  // Hashed in the same way as the real id, so the row using it is wrong only in whose account it
  // names.
  const std::string other = TDPlayer::currentPlayer().getHashedFacebookID("someone-else");
  // In order: no result, a result that is no object, no auth_key, no server_id, no fb_id, another
  // account's fb_id, a non-zero code with a whole result, no code, and text that is not JSON.
  const std::string rows[] = {
      R"({"code":0})",
      R"({"code":0,"result":"yes"})",
      R"({"code":0,"result":{"server_id":"9","fb_id":")" + hashedId + R"("}})",
      R"({"code":0,"result":{"auth_key":"x","fb_id":")" + hashedId + R"("}})",
      R"({"code":0,"result":{"server_id":"9","auth_key":"x"}})",
      R"({"code":0,"result":{"server_id":"9","auth_key":"x","alias":"Eve","fb_id":")" + other + R"("}})",
      R"({"code":7,"result":{"server_id":"9","auth_key":"x","fb_id":")" + hashedId + R"("}})",
      R"({"result":{"server_id":"9","auth_key":"x","fb_id":")" + hashedId + R"("}})",
      "not json",
  };
  TDPlayer& player = TDPlayer::currentPlayer();
  // These starting values differ from those in the rows, so a half-applied reply shows. Taking the
  // third row field by field, for example, would turn the server id from "1" into "9".
  player.setServerID("1");
  player.setServerAuth(kOldAuthKey);
  player.setAlias("Own");
  world.social.signIn(kUser, kToken);
  // The player is not reset between rows, so a row that was wrongly taken also fails the rows
  // after it.
  for (const std::string& body : rows) {
    server.script("GET", "player/check_player",
                  ScriptedAnswer{.kind = ScriptedAnswer::Kind::Body, .body = body});
    checkOnServer();
    EXPECT_EQ(player.serverID(), "1") << body;
    EXPECT_EQ(player.serverAuth(), kOldAuthKey) << body;
    EXPECT_EQ(player.alias(), "Own") << body;
    EXPECT_EQ(alertCaptioned("WELCOME BACK"), nullptr) << body;
    EXPECT_FALSE(loaderShown()) << body;
  }
  EXPECT_TRUE(log.contains("player check reply rejected"));
}

TEST_F(RootSignInTest, ATransportFailureShowsTheOfflineMessageAndHidesTheLoader) {
  world.social.signIn(kUser, kToken);
  server.stop();
  controller->sendPlayerCheck();
  // Must be read before the requests settle, while the check is still under way.
  EXPECT_TRUE(loaderShown());
  settleRequests();
  loop.advance(1.0);
  EXPECT_FALSE(loaderShown());
  ASSERT_TRUE(controller->alertsView());
  // The newest alert is the last subview.
  auto alert = std::dynamic_pointer_cast<TDAlert>(controller->alertsView()->subviews().back());
  ASSERT_NE(alert, nullptr);
  EXPECT_NE(alert->label()->text().find("cannot be reached"), std::string::npos);
  // An unset key and an empty one both pass.
  EXPECT_TRUE(TDPlayer::currentPlayer().serverAuth().value_or("").empty());
}

TEST_F(RootSignInTest, TheKitsLogOutSignsThePlayerOut) {
  world.social.signIn(kUser, kToken);
  controller->facebookLogin();
  settleRequests();
  // Without this the final check would also pass for a player who had never been signed in.
  ASSERT_TRUE(TDPlayer::currentPlayer().isFacebookSignedIn());
  // Called on the kit and not on the controller, so the sign-out has to reach the player from the
  // kit's side.
  world.social.logOut();
  EXPECT_FALSE(TDPlayer::currentPlayer().isFacebookSignedIn());
  EXPECT_TRUE(log.contains("fb showing logged out..."));
}

}  // namespace
