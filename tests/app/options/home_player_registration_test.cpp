// The registration dialog against the test game server with the fake game centre: the alias limits,
// the country that enables Done, what reaches the server, and each kind of reply.
#include "app/options/home_player_registration.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "app/options/country_picker.h"
#include "app/options/registration_button.h"
#include "app/player/td_player.h"
#include "app/toolkit/td_zooming_button.h"
#include "platform/foundation/notification_center.h"
#include "tests/app/shell/root_server_fixture.h"
#include "tests/support/fake_game_center.h"
#include "tests/support/online_player.h"
#include "ui/label.h"

namespace {

class RegistrationTest : public RootServerTest {
 protected:
  // The requests made while starting are allowed to finish and are then cleared. Otherwise late
  // ones could mix with those the tests count.
  void SetUp() override {
    giveConsent();  // so the registration's analytics event is sent
    reachHome();
    settleRequests();
    server.clearRequests();
    world.settings->setString(kTestSocialIdFormat, kSocialIdFormatKey);
  }
  // The dialog shown to a game-centre player of that alias, faded in.
  std::shared_ptr<HomePlayerRegistration> open(const std::string& alias) {
    PlayerServices services = world.services();
    services.gameCenter = &gameCenter;
    TDPlayer::installCurrentPlayerForTesting(services);
    gameCenter.signIn(alias);
    controller->showPlayerRegistrationWithPlayerId(0);
    auto dialog = controller->playerRegistration();
    loop.advance(HomePlayerRegistration::kFadeSeconds + 0.01);
    return dialog;
  }
  // The country as the picker stores it.
  void pick(const std::string& code) {
    TDPlayer::currentPlayer().setCountry(code);
    NotificationCenter::defaultCenter().postNotificationName(kCountryChangedNotification);
  }
  // Presses Done, lets the request and its reply run, then waits out the fade a successful
  // registration starts. After a refusal the last step only moves the clock.
  void confirmAndSettle(HomePlayerRegistration& dialog) {
    dialog.confirmButton()->sendActionsForControlEvents(kControlEventTouchUpInside);
    settleRequests();
    loop.advance(HomePlayerRegistration::kFadeSeconds + 0.01);
  }
  // The last subview is the one on top. Null when there is no alerts view, when it is empty, or
  // when its top view is not an alert.
  std::shared_ptr<TDAlert> topAlert() const {
    if (!controller->alertsView()) return nullptr;
    const auto& views = controller->alertsView()->subviews();
    return views.empty() ? nullptr : std::dynamic_pointer_cast<TDAlert>(views.back());
  }
  // Lets the opening animation finish before cancelling, then waits for the closing one, so the
  // alert is gone on return.
  void dismiss(TDAlert& alert) {
    loop.advance(TDAlert::kAnimationSeconds + 0.01);
    alert.cancel();
    loop.advance(TDAlert::kAnimationSeconds + 0.01);
  }

  // Built from the world of the base class, which exists before this member is initialised.
  FakeGameCenter gameCenter{world.center};
};

TEST_F(RegistrationTest, AliasLimitsCountCharactersAndRefusedOnesSendNothing) {
  struct Case {
    std::string alias;
    bool sent;
    std::string error;
  };
  // The two long aliases have 25 and 24 characters. "Å" and "Ö" take two bytes each in UTF-8, so
  // the accepted one is 26 bytes long and a limit on bytes would refuse it. "Ann" sits on the
  // lower limit of 3 and "Jo" just under it.
  const Case cases[] = {
      {"Ann", true, ""},
      {"Åsa-Marie Öberg-Lindqvist", false, "Your alias is too long: it may have 24 characters at most."},
      {"Åsa-Marie Öberg-Lindqvis", true, ""},
      {"Jo", false, "Your alias is too short: it needs at least 3 characters."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.alias);
    // Cleared for each alias, so the count is this case's own and front() below is its request.
    server.clearRequests();
    auto dialog = open(c.alias);
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(dialog->confirmButton()->isEnabled()) << "no country yet";
    pick("DE");
    // Holds for the aliases of wrong length too: Done needs a country and some alias, while the
    // limits are checked when it is pressed.
    EXPECT_TRUE(dialog->confirmButton()->isEnabled());
    EXPECT_EQ(dialog->countryInput()->text(), "Germany");
    EXPECT_TRUE(dialog->flag()->image());
    confirmAndSettle(*dialog);
    EXPECT_EQ(server.requestsTo("player/register").size(), c.sent ? 1u : 0u);
    EXPECT_EQ(dialog->errorView()->isHidden(), c.error.empty());
    if (!c.error.empty()) {
      EXPECT_EQ(dialog->errorView()->text(), c.error);
    }
    if (c.sent) {
      const ReceivedRequest request = server.requestsTo("player/register").front();
      EXPECT_EQ(request.value("alias"), c.alias);
      EXPECT_EQ(request.value("country"), "DE");
      EXPECT_EQ(request.value("notifications_enabled"), "1");
      EXPECT_TRUE(request.has("gc_id"));
      EXPECT_EQ(TDPlayer::currentPlayer().alias(), c.alias);
      EXPECT_EQ(TDPlayer::currentPlayer().country(), "DE");
      EXPECT_FALSE(TDPlayer::currentPlayer().serverID().value_or("").empty());
      EXPECT_EQ(controller->playerRegistration(), nullptr) << "closed as registered";
      EXPECT_EQ(topAlert()->captionLabel()->text(), "WELCOME");
      // The analytics hit is a request of its own, so the loop settles once more before the hits
      // are counted.
      settleRequests();
      int registeredEvents = 0;
      for (const ReceivedRequest& hit : server.requestsTo("collect"))
        for (const auto& [key, value] : hit.params) registeredEvents += value == "fb_registered";
      EXPECT_EQ(registeredEvents, 1) << "the analytics event";
      // Saved: the profile read back has the registration.
      const std::optional<std::string> serverId = TDPlayer::currentPlayer().serverID();
      loop.advance(0.01);
      // Replaces the current player, which is why the server id was copied beforehand for the
      // comparison.
      world.makePlayer();
      EXPECT_EQ(TDPlayer::currentPlayer().alias(), c.alias);
      EXPECT_EQ(TDPlayer::currentPlayer().serverID(), serverId);
      dismiss(*topAlert());
    } else {
      EXPECT_EQ(controller->playerRegistration(), dialog) << "stays open";
      // A refused dialog is still on screen and is closed here, so the next case starts without
      // one.
      dialog->cancel();
      loop.advance(HomePlayerRegistration::kFadeSeconds + 0.01);
    }
  }
}

TEST_F(RegistrationTest, AnEmptyAliasIsTooShortAndColoursNothing) {
  auto dialog = open("");
  ASSERT_TRUE(dialog);
  // The note's text has a placeholder for the alias, which must be filled in even when the alias
  // is empty.
  EXPECT_EQ(dialog->noteLabel()->text().find("%@"), std::string::npos);
  // The nation counts as a country, so the missing alias alone keeps Done disabled.
  pick("xx");
  EXPECT_EQ(dialog->countryInput()->text(), "Dustrek Nation");
  EXPECT_FALSE(dialog->confirmButton()->isEnabled()) << "no alias to register";
  // Called directly because the button is disabled: confirm must check the limits itself and not
  // rely on the button's state.
  dialog->confirm();
  EXPECT_EQ(dialog->errorView()->text(), "Your alias is too short: it needs at least 3 characters.");
  // Gives a request sent by mistake the time to arrive. Without this the empty list would prove
  // nothing.
  settleRequests();
  EXPECT_TRUE(server.requestsTo("player/register").empty());
}

TEST_F(RegistrationTest, RefusedAndFailedRepliesKeepTheDialogOpenWithItsControls) {
  struct Case {
    ScriptedAnswer answer;
    std::string message;
  };
  const std::string offline = "The game server cannot be reached. Check your connection and try again.";
  // Codes 108 and 109 have texts of their own, and other codes get the general text with the code
  // and the server's message, as in "(5 ok)". A dropped connection, a server error or a reply that
  // is not a JSON object counts as unreachable. A reply without "code" shows as 0 but is still no
  // success, and neither is code 0 without a usable text in "server_id".
  const Case cases[] = {
      {{ScriptedAnswer::Kind::Code, 108},
       "This player is already registered. Please try another alias or skip."},
      {{ScriptedAnswer::Kind::Code, 109}, "Invalid username - please try again."},
      {{ScriptedAnswer::Kind::Code, 5}, "Oops, something went wrong. Please try again later.\n(5 ok)"},
      {{ScriptedAnswer::Kind::NotJson}, offline},
      {{ScriptedAnswer::Kind::JsonArray}, offline},
      {{ScriptedAnswer::Kind::ServerError}, offline},
      {{ScriptedAnswer::Kind::Drop}, offline},
      {{ScriptedAnswer::Kind::Body, 0, 0.0, R"({"message":"ok","server_id":"77"})"},
       "Oops, something went wrong. Please try again later.\n(0 ok)"},
      // Accepted, but without an id to sign on with.
      {{ScriptedAnswer::Kind::Body, 0, 0.0, R"({"code":0,"message":"ok"})"},
       "Oops, something went wrong. Please try again later.\n(0 ok)"},
      {{ScriptedAnswer::Kind::Body, 0, 0.0, R"({"code":0,"message":"ok","server_id":""})"},
       "Oops, something went wrong. Please try again later.\n(0 ok)"},
      {{ScriptedAnswer::Kind::Body, 0, 0.0, R"({"code":0,"message":"ok","server_id":null})"},
       "Oops, something went wrong. Please try again later.\n(0 ok)"},
      {{ScriptedAnswer::Kind::Body, 0, 0.0, R"({"code":0,"message":"ok","server_id":[77]})"},
       "Oops, something went wrong. Please try again later.\n(0 ok)"},
  };
  for (const Case& c : cases) {
    // Several scripted bodies share one message, so the body names the case where there is one.
    SCOPED_TRACE(c.answer.body.empty() ? c.message : c.answer.body);
    // Set before Done is pressed, so that the answer is waiting when the request comes.
    server.script("POST", "player/register", c.answer);
    auto dialog = open("Ann");
    pick("DE");
    confirmAndSettle(*dialog);
    loop.advance(TDAlert::kAnimationSeconds + 0.01);
    EXPECT_EQ(controller->playerRegistration(), dialog);
    EXPECT_FALSE(TDPlayer::currentPlayer().serverID()) << "never a sign-on";
    // All three controls must work again after a failure, so the player can retry, choose another
    // country or skip.
    EXPECT_TRUE(dialog->confirmButton()->isEnabled());
    EXPECT_TRUE(dialog->cancelButton()->isEnabled());
    EXPECT_TRUE(dialog->countryButton()->isEnabled());
    std::shared_ptr<TDAlert> error = topAlert();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->label()->text(), c.message);
    // The alert goes first, then the dialog beneath it. An alert left behind could be taken by
    // topAlert for the next case's error.
    dismiss(*error);
    dialog->cancel();
    loop.advance(HomePlayerRegistration::kFadeSeconds + 0.01);
    EXPECT_EQ(controller->playerRegistration(), nullptr) << "skip closes it";
  }
}

TEST_F(RegistrationTest, SkipSignsTheSocialAccountOut) {
  // Puts a signed-in social account in place, so that its absence after the skip is a real change.
  world.social.account = SocialAccessToken{"u1", "tok"};
  auto dialog = open("Ann");
  dialog->cancelButton()->sendActionsForControlEvents(kControlEventTouchUpInside);
  loop.advance(HomePlayerRegistration::kFadeSeconds + 0.01);
  EXPECT_EQ(controller->playerRegistration(), nullptr);
  // Checked on both sides: the social service has no token left, and the player no longer counts
  // as signed in.
  EXPECT_FALSE(world.social.currentAccessToken());
  EXPECT_FALSE(TDPlayer::currentPlayer().isFacebookSignedIn());
}

}  // namespace
