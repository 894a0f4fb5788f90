// The social sign-in upsell over the root controller on the hand-driven clock, with the test's game
// centre and social service: the root controller's three cases, the reveal of the lines with and
// without sound, back, and what each button does to the sign-in.
#include "app/online/facebook_upsell_alert.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/options/options_view.h"
#include "app/player/td_player.h"
#include "app/toolkit/td_zooming_button.h"
#include "tests/app/online/reachable_root_fixture.h"
#include "tests/support/fake_game_center.h"
#include "ui/image_view.h"

namespace {
namespace facebook_upsell {

// Time moves only when a test advances the loop, so every check happens at a chosen moment counted
// from the latest offer(). Within one offer the times given to at() have to rise, because the loop
// is moved on by the difference to its present time.
class FacebookUpsellAlertTest : public GameCentreRootTest {
 protected:
  // Takes the moment of asking as the zero of at(), whether or not the upsell appears. The result
  // is null when no upsell is on top, which is how the tests recognise a refused offer.
  std::shared_ptr<FacebookUpsellAlert> offer() {
    controller->showFacebookUpsell();
    start = loop.now();
    return topAlertOf<FacebookUpsellAlert>();
  }
  void at(double seconds) { loop.advance(start + seconds - loop.now()); }
  // Reads the value presented at this instant of a fade, so that a half-finished fade can be
  // measured.
  static float alpha(const std::shared_ptr<Label>& label) { return label->presentation().alpha; }

  double start = 0;
};

TEST_F(FacebookUpsellAlertTest, TheRootControllerOffersItOnlyToASignedOutGameCentrePlayer) {
  std::shared_ptr<FacebookUpsellAlert> upsell = offer();
  ASSERT_TRUE(upsell);
  EXPECT_EQ(upsell->superview(), controller->alertsView().get());
  EXPECT_EQ(upsell->delegate(), nullptr) << "added to the layer, not shown as a delegate's alert";
  EXPECT_EQ(upsell->frame(), rect_make(0, 0, static_cast<float>(TorvandaController::w()),
                                       static_cast<float>(TorvandaController::h())));
  // The first upsell has to be gone before the next offer, or it would still be the top alert and
  // the refusals below could not be told from it. The fade takes 0.3 s, so 0.31 s is just past it.
  upsell->hide();
  loop.advance(0.31);

  TDPlayer::currentPlayer().setIsFacebookSignedIn(true);
  EXPECT_FALSE(offer());
  EXPECT_TRUE(controller->optionsView()) << "signed in: the player's options instead";

  TDPlayer::currentPlayer().setIsFacebookSignedIn(false);
  // The social flag is false again here, so only the missing game centre sign-in can be the cause
  // of the refusal.
  gameCenter.failSignIn("signed out");
  EXPECT_FALSE(offer());
  std::shared_ptr<TDAlert> required = alertCaptioned("Game centre account required");
  ASSERT_TRUE(required);
  EXPECT_EQ(required->figure(), 4);
}

TEST_F(FacebookUpsellAlertTest, TheLinesComeInOneAfterAnotherWithOrWithoutSound) {
  for (float effects : {1.0f, 0.0f}) {
    SCOPED_TRACE(effects);
    sound_set_sfx_volume(effects);
    // The counter adds up over both passes, so it is read before each offer and only the increase
    // is compared: 1 at full volume, 0 when muted.
    const uint32_t confirms = sound_bank.effect_starts[SOUND_UI_CONFIRM];
    std::shared_ptr<FacebookUpsellAlert> upsell = offer();
    ASSERT_TRUE(upsell);
    EXPECT_EQ(sound_bank.effect_starts[SOUND_UI_CONFIRM], confirms + (effects > 0 ? 1 : 0));
    const auto& lines = upsell->labels();
    ASSERT_EQ(lines.size(), 3u);
    // Each line begins as the one before it ends. For the second line the checks fall at 0.49 s,
    // when it is still invisible and the first is practically full, and at 0.6 s, halfway through
    // its own fade.
    const double starts[] = {0.3, 0.5, 0.7};
    for (size_t line = 0; line < lines.size(); ++line) {
      at(starts[line] - 0.01);
      EXPECT_FLOAT_EQ(alpha(lines[line]), 0) << line;
      if (line > 0) {
        EXPECT_NEAR(alpha(lines[line - 1]), 1, 0.02f) << line - 1;
      }
      at(starts[line] + 0.1);
      EXPECT_GT(alpha(lines[line]), 0.2f) << line;
      EXPECT_LT(alpha(lines[line]), 0.8f) << line;
    }
    // The fourth label follows a slower course: nothing at 0.89 s, partly visible at 1.2 s and
    // full by 1.51 s.
    at(0.89);
    EXPECT_FLOAT_EQ(alpha(upsell->label4()), 0);
    at(1.2);
    EXPECT_GT(alpha(upsell->label4()), 0.2f);
    EXPECT_LT(alpha(upsell->label4()), 0.8f);
    at(1.51);
    EXPECT_FLOAT_EQ(alpha(upsell->label4()), 1);
    EXPECT_EQ(upsell->animationIndex(), 3);

    controller->back();
    at(3);
    EXPECT_EQ(upsell->superview(), controller->alertsView().get()) << "back does nothing";
    // Hiding at 3 s ends at 3.3 s. The layer must be empty again before the second volume is
    // tried, and with its last alert gone it hides itself.
    upsell->hide();
    at(3.31);
    EXPECT_EQ(upsell->superview(), nullptr);
    EXPECT_TRUE(controller->alertsView()->isHidden());
  }
}

TEST_F(FacebookUpsellAlertTest, TheTextsNameASocialAccountNeverTheService) {
  std::shared_ptr<FacebookUpsellAlert> upsell = offer();
  ASSERT_TRUE(upsell);
  EXPECT_EQ(upsell->caption()->text(), "Social account sign-in");
  EXPECT_EQ(upsell->labels()[0]->text(), "Share (and see your friends\u2019) results in online leaderboards");
  EXPECT_EQ(upsell->labels()[1]->text(),
            "Race against your friends\u2019 best times on user generated tracks");
  EXPECT_EQ(upsell->labels()[2]->text(), "Create and share your own rally tracks");
  EXPECT_NE(upsell->label4()->text().find("social account"), std::string::npos);
  // The search is case-sensitive and covers the caption and all four lines of text; a failure
  // prints the offending text.
  for (const auto& label :
       {upsell->caption(), upsell->labels()[0], upsell->labels()[1], upsell->labels()[2], upsell->label4()})
    EXPECT_EQ(label->text().find("Facebook"), std::string::npos) << label->text();
  EXPECT_EQ(upsell->closeButton()->currentTitle(), "CANCEL");
  EXPECT_EQ(upsell->signButton()->currentTitle(), "SIGN IN");
  EXPECT_TRUE(missedImages.empty());
}

TEST_F(FacebookUpsellAlertTest, CancelSignsOutOnceSignInKeepsTheNewSignIn) {
  // Cancel needs a token to clear, so the player is signed in first. The updates are counted after
  // that, which leaves any posted by this sign-in out of the comparison.
  world.social.signIn("1001", "token-a");
  const int updates = world.postedCount("kFacebookUpdate");
  std::shared_ptr<FacebookUpsellAlert> cancelled = offer();
  ASSERT_TRUE(cancelled);
  at(0.4);
  tap(middleOf(*cancelled->closeButton()));
  // No time passes between the two taps, so the second meets an alert that is already fading out.
  // It must neither clear the token again nor post a second update.
  tap(middleOf(*cancelled->closeButton()));
  EXPECT_FALSE(world.social.currentAccessToken());
  EXPECT_EQ(world.social.clearings, 1);
  EXPECT_FALSE(TDPlayer::currentPlayer().isFacebookSignedIn());
  EXPECT_EQ(world.postedCount("kFacebookUpdate"), updates + 1);
  at(0.69);
  EXPECT_EQ(cancelled->superview(), controller->alertsView().get()) << "a 0.3 s fade-out";
  at(0.71);
  EXPECT_EQ(cancelled->superview(), nullptr);
  // The tap at 0.4 s came in the middle of the reveal, whose later steps would run until 1.5 s.
  // Waiting until 2 s shows that none of them brings the closed alert back.
  at(2);
  EXPECT_EQ(cancelled->superview(), nullptr) << "the rest of the reveal shows nothing";

  // This is the account the fake service hands out at the next sign-in, different from the first
  // so that the new token can be told from the old.
  world.social.account = SocialAccessToken{"2002", "token-b"};
  std::shared_ptr<FacebookUpsellAlert> signing = offer();
  ASSERT_TRUE(signing);
  at(1.6);
  tap(middleOf(*signing->signButton()));
  EXPECT_EQ(world.social.permissions, (std::vector<std::string>{"public_profile", "user_friends"}));
  ASSERT_TRUE(world.social.currentAccessToken());
  EXPECT_EQ(world.social.currentAccessToken()->userID, "2002");
  // The count still holds the one clearing from the cancelled upsell. A second would mean that
  // closing after a sign-in runs the same path as CANCEL.
  EXPECT_EQ(world.social.clearings, 1) << "the sign-in is not undone";
  EXPECT_TRUE(TDPlayer::currentPlayer().isFacebookSignedIn());
  at(1.91);
  EXPECT_EQ(signing->superview(), nullptr);
  EXPECT_TRUE(world.social.currentAccessToken());
}

}  // namespace facebook_upsell
}  // namespace
