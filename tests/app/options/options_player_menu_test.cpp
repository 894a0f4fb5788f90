// The options dialog's player panel on its own, over the root controller with the fake game centre and
// social service: the alias and country it shows signed out, the country picker it opens and follows,
// what leaving keeps, and signed in the picture fetched over TLS, the country and the sign-out.
#include "app/options/options_player_menu.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "app/online/facebook_upsell_alert.h"
#include "app/options/country_picker.h"
#include "app/options/options_view.h"
#include "app/player/td_player.h"
#include "app/toolkit/td_blurred_button.h"
#include "app/toolkit/td_zooming_button.h"
#include "platform/foundation/notification_center.h"
#include "tests/app/shell/root_controller_fixture.h"
#include "tests/support/fake_game_center.h"
#include "tests/support/online_player.h"
#include "tests/support/test_game_server.h"
#include "tests/support/test_tls.h"
#include "ui/image_view.h"
#include "ui/label.h"

namespace {

// Opens the player panel directly on the controller's view, against a local picture server, a fake
// game centre and the world's social service. Tests set the player's stored state first, since the
// panel reads it when built and shown, then check its labels and buttons and what hiding writes
// back.
class PlayerPanelTest : public RootControllerTest {
 protected:
  void SetUp() override {
    reachHome();
    test_use_online_graph(world, tls, graph, gameCenter);
  }
  // Looked up on every call and not kept, because a test may put a new current player in place
  // with makePlayer().
  TDPlayer& player() const { return TDPlayer::currentPlayer(); }
  // The panel at the size the options dialog gives it on a phone, shown.
  std::shared_ptr<OptionsPlayerMenu> open() {
    const float ips = TorvandaController::iphone_scale();
    auto panel = std::make_shared<OptionsPlayerMenu>(rect_make(0, 0, 460 * ips, 270 * ips));
    controller->view()->addSubview(panel);
    panel->show();
    return panel;
  }
  // Signing in has two parts, a session in the social service and a flag on the player. Both are
  // set here, and the sign-out test checks that both end.
  void signInSocially(const std::string& userId = "1001") {
    world.social.signIn(userId, "tok-1");
    player().setIsFacebookSignedIn(true);
  }
  std::vector<std::shared_ptr<CountryPicker>> pickers() const {
    std::vector<std::shared_ptr<CountryPicker>> found;
    // With no alerts view there can be no picker, so that case gives an empty list and not a
    // failure.
    if (!controller->alertsView()) return found;
    // Other alerts may share the view; the cast keeps the pickers and skips the rest.
    for (const auto& view : controller->alertsView()->subviews())
      if (auto picker = std::dynamic_pointer_cast<CountryPicker>(view)) found.push_back(picker);
    return found;
  }
  // Turns the loop (a few milliseconds at a time) until `done` or 20 s have passed.
  template <typename Done>
  bool spinUntil(Done done) {
    // Real time is used for the limit because the picture travels over a real connection while the
    // loop's clock moves by hand. Each turn moves the loop 2 ms and sleeps 1 ms to give the server
    // a chance to answer.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done() && std::chrono::steady_clock::now() < give_up) {
      loop.advance(0.002);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Asked once more, so a condition met during the last turn still counts even if the time ran
    // out.
    return done();
  }
  // Moves just past the length of an alert's entrance or exit; until then a tapped alert may still
  // be in its superview.
  void settleAlert() { loop.advance(TDAlert::kAnimationSeconds + 0.01); }

  // Declared before `graph`, which takes its address. Members are built in this order and
  // destroyed in reverse, so the server never outlives its TLS data.
  TestTls tls;
  TestGameServer graph{&tls};
  FakeGameCenter gameCenter{world.center};
};

TEST_F(PlayerPanelTest, SignedOutTheAliasFallsBackToTheGameCentreThenPlayerOne) {
  struct Case {
    std::optional<std::string> stored;
    std::string gameCenterAlias;  // empty: not signed in to the game centre
    std::string shown;
  };
  // A stored alias wins even with a game-centre player present. Missing and empty are treated
  // alike: both with "Gus" give "Gus", and both with nobody signed in give "Player 1".
  const Case cases[] = {
      {"Ann", "Gus", "Ann"},          {"", "Gus", "Gus"}, {std::nullopt, "Gus", "Gus"}, {"", "", "Player 1"},
      {std::nullopt, "", "Player 1"}, {"Ann", "", "Ann"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored.value_or("(none)") + " / " + c.gameCenterAlias);
    // The fake keeps its state between rounds, so each case sets it again, signed in or out,
    // before the panel is built.
    if (c.gameCenterAlias.empty()) {
      gameCenter.failSignIn("signed out");
    } else {
      gameCenter.signIn(c.gameCenterAlias);
    }
    player().setAlias(c.stored);
    auto panel = open();
    ASSERT_TRUE(panel->aliasLabel());
    EXPECT_EQ(panel->aliasLabel()->text(), c.shown);
    // The game centre is not the social sign-in: none of these cases has a social session, so
    // there is nothing to sign out of.
    EXPECT_FALSE(panel->signOutButton());
    // LOGIN only with a signed-in game-centre player, else the hint.
    EXPECT_EQ(static_cast<bool>(panel->loginButton()), !c.gameCenterAlias.empty());
    EXPECT_EQ(static_cast<bool>(panel->hintLabel()), c.gameCenterAlias.empty());
    if (panel->hintLabel()) {
      EXPECT_EQ(panel->hintLabel()->text(), "Sign in to the game centre for more options.");
    }
    panel->removeFromSuperview();
  }
}

TEST_F(PlayerPanelTest, TheStoredCountryNamesAFlagOnlyWhenItIsKnown) {
  struct Case {
    std::optional<std::string> stored;
    std::string title;
    bool flag;
  };
  // A name and a flag need a known code. "ZZ" has the right length but is unknown, and "DEU" has
  // three letters, so both leave the title empty and the flag without a picture.
  const Case cases[] = {
      {"xx", "Dustrek Nation", true},
      {"DE", "Germany", true},
      {"ZZ", "", false},
      {"DEU", "", false},
      {"", "", false},
      {std::nullopt, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored.value_or("(none)"));
    player().setCountry(c.stored);
    auto panel = open();
    EXPECT_EQ(panel->countryButton()->currentTitle(), c.title);
    EXPECT_EQ(static_cast<bool>(panel->flag()->image()), c.flag);
    // The selected code is the stored text even when unknown: "ZZ" stays "ZZ" although no name is
    // shown for it. A missing country reads as an empty code.
    EXPECT_EQ(panel->selectedCountryCode(), c.stored.value_or(""));
    panel->removeFromSuperview();
  }
}

TEST_F(PlayerPanelTest, OnePickerAtATimeAndItsChoiceReachesThePanel) {
  player().setCountry("FI");
  auto panel = open();
  panel->countryButton()->sendActionsForControlEvents(kControlEventTouchUpInside);
  settleAlert();
  ASSERT_EQ(pickers().size(), 1u);
  panel->countryButton()->sendActionsForControlEvents(kControlEventTouchUpInside);
  settleAlert();
  EXPECT_EQ(pickers().size(), 1u) << "a second tap while the picker is up opens none";
  EXPECT_EQ(pickers().front(), panel->countryPicker());

  std::shared_ptr<CountryPicker> picker = panel->countryPicker();
  // Row 0 is "Dustrek Nation", so a country at index i is on row i + 1: index 3 would be row 4. If
  // Germany were not in the list this would stay 0 and the check for "DE" would fail.
  int germany = 0;
  for (size_t i = 0; i < picker->countries().size(); ++i)
    if (picker->countries()[i].code == "DE") germany = static_cast<int>(i) + 1;
  picker->selectRow(germany);
  // Checked before the clock moves: the choice reaches the panel at once, while the picker still
  // has its exit to play.
  EXPECT_EQ(panel->selectedCountryCode(), "DE");
  EXPECT_EQ(panel->countryButton()->currentTitle(), "Germany");
  EXPECT_TRUE(panel->flag()->image());
  settleAlert();
  EXPECT_TRUE(pickers().empty());

  // Closed, it gives way to a new one.
  panel->countryButton()->sendActionsForControlEvents(kControlEventTouchUpInside);
  settleAlert();
  ASSERT_EQ(pickers().size(), 1u);
  // The test still holds the old picker, so its address cannot be reused and a different pointer
  // really means a new picker.
  EXPECT_NE(pickers().front(), picker);
  pickers().front()->selectRow(0);
  EXPECT_EQ(panel->countryButton()->currentTitle(), "Dustrek Nation");
  settleAlert();
}

TEST_F(PlayerPanelTest, LeavingStoresTheCountryOnlyWhenItIsAChangedTwoLetterCode) {
  struct Case {
    std::optional<std::string> shown;  // stored when the panel was built
    std::optional<std::string> since;  // stored behind the panel's back
    std::optional<std::string> kept;
  };
  // Hiding writes the panel's own code over what is stored by then. "FI" replaces the later "SE",
  // and "xx" counts as a two-letter code. "DEU" and a missing country do not qualify, so "SE"
  // stays; in the last case the two are already equal.
  const Case cases[] = {
      {"FI", "SE", "FI"},         {"xx", "DE", "xx"}, {"DEU", "SE", "SE"},
      {std::nullopt, "SE", "SE"}, {"FI", "FI", "FI"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown.value_or("(none)"));
    player().setCountry(c.shown);
    auto panel = open();
    // Changes the player after the panel has read its country, so the two differ when hide()
    // compares them.
    player().setCountry(c.since);
    panel->hide();
    EXPECT_EQ(player().country(), c.kept);
    panel->removeFromSuperview();
  }
  // What leaving stores is saved.
  player().setCountry("SE");
  auto panel = open();
  player().setCountry("DE");
  panel->hide();
  loop.advance(0.01);  // the save runs on the main queue
  // Puts a new player in place of the one in memory. The "SE" read next therefore has to come from
  // what was saved, not from the old object.
  world.makePlayer();
  EXPECT_EQ(TDPlayer::currentPlayer().country(), "SE");
}

TEST_F(PlayerPanelTest, HiddenItNoLongerFollowsTheSignInOrThePicker) {
  auto panel = open();
  // Holding the label lets the test recognise a rebuild by a changed pointer: a rebuild makes new
  // labels, and the old one cannot be freed and its address reused meanwhile.
  std::shared_ptr<Label> alias = panel->aliasLabel();
  world.center.postNotificationName(kFacebookUpdate);
  EXPECT_NE(panel->aliasLabel(), alias) << "shown, it rebuilds";
  panel->countryButton()->sendActionsForControlEvents(kControlEventTouchUpInside);
  settleAlert();
  // Hiding the panel leaves its picker up, as the count below shows, so a choice could still be
  // announced to a panel that is no longer shown.
  panel->hide();
  alias = panel->aliasLabel();
  world.center.postNotificationName(kFacebookUpdate);
  EXPECT_EQ(panel->aliasLabel(), alias);
  ASSERT_EQ(pickers().size(), 1u);
  // Set after hide(), so the store and the panel disagree. A panel still listening would switch
  // its title to "Germany" on the notification.
  player().setCountry("DE");
  NotificationCenter::defaultCenter().postNotificationName(kCountryChangedNotification);
  EXPECT_EQ(panel->countryButton()->currentTitle(), "Dustrek Nation");
  settleAlert();
}

TEST_F(PlayerPanelTest, SignedInItShowsThePictureTheAliasAndTheCountry) {
  struct Case {
    std::string country;
    std::string shown;
  };
  // Signed in, the country is a label in capitals and not a button. An unknown code such as "ZZ"
  // leaves it empty, as it does signed out.
  const Case cases[] = {{"DE", "GERMANY"}, {"xx", "DUSTREK NATION"}, {"ZZ", ""}};
  // The picture has to be on the server before a panel opens, since showing the signed-in panel
  // starts the fetch.
  graph.servePicture("graph/1001/picture", test_picture_bytes(24, 24));
  signInSocially();
  player().setAlias("Åsa");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.country);
    player().setCountry(c.country);
    // Forgets the previous case's requests, so the one found below was made by this case's panel.
    graph.clearRequests();
    auto panel = open();
    ASSERT_TRUE(panel->pictureView());
    EXPECT_FALSE(panel->aliasLabel());
    EXPECT_EQ(panel->signedInAliasLabel()->text(), "Åsa");
    EXPECT_EQ(panel->countryLabel()->text(), c.shown);
    ASSERT_TRUE(panel->signOutButton());
    // The label checks above need no waiting, but the picture arrives later, so the loop is turned
    // until the view has one.
    EXPECT_TRUE(spinUntil([&] { return panel->pictureView()->image() != nullptr; }));
    ASSERT_TRUE(panel->pictureView()->image());
    // 24 pixels is the width of the served picture, which ties the image in the view to this
    // download.
    EXPECT_EQ(panel->pictureView()->image()->pixelWidth(), 24);
    ASSERT_FALSE(graph.requestsTo("graph/1001/picture").empty());
    EXPECT_EQ(graph.requestsTo("graph/1001/picture").back().value("type"), "large");
    panel->removeFromSuperview();
  }
}

TEST_F(PlayerPanelTest, SignOutAsksInTheWarningStyleAndConfirmingRebuildsSignedOut) {
  signInSocially();
  auto panel = open();
  // Cancel comes first because it must leave everything as it was, and the second round needs the
  // panel still signed in to ask again.
  for (bool confirm : {false, true}) {
    SCOPED_TRACE(confirm ? "confirmed" : "cancelled");
    panel->signOutButton()->sendActionsForControlEvents(kControlEventTouchUpInside);
    std::shared_ptr<TDAlert> question = alertCaptioned("Are you sure you want to sign out?");
    ASSERT_TRUE(question);
    EXPECT_EQ(question->label()->text(),
              "Your records won't be posted in leaderboards and you won't be able to publish tracks.");
    EXPECT_EQ(question->confirm_type(), 2);
    // The question's entrance is over before it is answered; the second call below lets its exit
    // finish, so that it has left its superview.
    settleAlert();
    if (confirm) {
      question->confirmButton()->sendActionsForControlEvents(kControlEventTouchUpInside);
    } else {
      question->cancelButton()->sendActionsForControlEvents(kControlEventTouchUpInside);
    }
    settleAlert();
    EXPECT_FALSE(question->superview());
    EXPECT_EQ(player().isFacebookSignedIn(), !confirm);
    EXPECT_EQ(world.social.currentAccessToken().has_value(), !confirm);
    // The same panel object is rebuilt in place: after confirming, the sign-out button is gone and
    // the signed-out alias label is there instead.
    EXPECT_EQ(static_cast<bool>(panel->signOutButton()), !confirm);
    EXPECT_EQ(static_cast<bool>(panel->aliasLabel()), confirm);
  }
}

TEST_F(PlayerPanelTest, TheServerIdShowsInGroupsInBothStates) {
  struct Case {
    std::optional<std::string> id;
    std::string shown;  // empty: no id line
  };
  const Case cases[] = {
      {"ABCDEFGH", "DK:ABCD\u2013EFGH"}, {"12345", "DK:1234\u20135"}, {"", ""}, {std::nullopt, ""}};
  // Signed out has to come first, since the sign-in made for the second round lasts until the end
  // of the test.
  for (bool signedIn : {false, true}) {
    if (signedIn) signInSocially();
    for (const Case& c : cases) {
      SCOPED_TRACE(c.id.value_or("(none)") + (signedIn ? " signed in" : " signed out"));
      player().setServerID(c.id);
      auto panel = open();
      EXPECT_EQ(static_cast<bool>(panel->idLabel()), !c.shown.empty());
      if (panel->idLabel()) {
        EXPECT_EQ(panel->idLabel()->text(), c.shown);
        // The line's centre is 20 scaled points above the panel's bottom edge, whichever of the
        // two layouts is shown.
        EXPECT_NEAR(panel->idLabel()->center().y, panel->bounds().size.height - 20 * panel->ips(), 1);
      }
      panel->removeFromSuperview();
    }
  }
}

TEST_F(PlayerPanelTest, LoginOffersTheSocialSignIn) {
  // The LOGIN button exists just for a signed-in game-centre player, so this must come before the
  // panel is opened.
  gameCenter.signIn("Gus");
  auto panel = open();
  ASSERT_TRUE(panel->loginButton());
  panel->loginButton()->sendActionsForControlEvents(kControlEventTouchUpInside);
  settleAlert();
  ASSERT_TRUE(controller->alertsView());
  ASSERT_FALSE(controller->alertsView()->subviews().empty());
  // The last subview is the topmost one, so this is the alert the player would see.
  EXPECT_TRUE(std::dynamic_pointer_cast<FacebookUpsellAlert>(controller->alertsView()->subviews().back()));
}

TEST_F(PlayerPanelTest, TheOptionsHostThePanelWhereTheDialogPutsItsPanels) {
  player().setCountry("FI");
  controller->showSettingsWithActiveScreen(OptionsView::kPlayerPage);
  loop.advance(OptionsView::kSlideSeconds + 0.01);
  std::shared_ptr<OptionsView> options = controller->optionsView();
  std::shared_ptr<OptionsPlayerMenu> panel = options->playerView();
  ASSERT_TRUE(panel);
  const float ips = TorvandaController::iphone_scale();
  const bool phone = alert_layout_is_phone();
  // On a phone the panel is 460 by 270 scaled points. On a tablet it is 400 wide and as tall as
  // the screen less 50: with ips 2 and a height of 1024 that is 800 by 924.
  EXPECT_NEAR(panel->frame().size.width, (phone ? 460 : 400) * ips, 1);
  EXPECT_NEAR(panel->frame().size.height, phone ? 270 * ips : TorvandaController::h() - 50 * ips, 1);
  EXPECT_EQ(options->displayedSubmenu(), panel);
  EXPECT_FALSE(options->backButton()->isHidden());

  // Leaving through the back button hides the panel, which keeps its country.
  player().setCountry("SE");
  options->backButton()->sendActionsForControlEvents(kControlEventTouchUpInside);
  // The displayed submenu changes at once, and the panel has stored its country by then, before
  // the slide has run.
  EXPECT_EQ(options->displayedSubmenu(), options->mainView());
  EXPECT_EQ(player().country(), "FI");

  loop.advance(OptionsView::kSlideSeconds + 0.01);
  options->mainView()->playerButton()->sendActionsForControlEvents(kControlEventTouchUpInside);
  // Going back keeps the panel object, and a second visit shows the same one again.
  EXPECT_EQ(options->playerView(), panel) << "made once";
  EXPECT_EQ(options->displayedSubmenu(), panel);
}

}  // namespace
