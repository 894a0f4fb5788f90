// The rate-the-game prompt over the root controller on the hand-driven clock: which unlocks ask
// and with which label, the dialog's sequence and buttons, the question owed while offline, the
// store stand-in, and what a restart remembers.
#include "app/online/rating_prompt.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/online/rating_prompt_alert.h"
#include "app/toolkit/td_zooming_button.h"
#include "tests/app/online/reachable_root_fixture.h"
#include "tests/support/log_capture.h"
#include "ui/image_view.h"

namespace {
namespace rating_prompt {

// Reports rally unlocks to the shared rating prompt, plays its dialog on the hand-driven clock and
// reads the outcome from the settings, the log and the alert layer. Two settings carry state over
// a restart(): one silences the prompt once the player has rated or declined, the other marks a
// question still owed from offline play. An owed question is taken up when home shows with the
// network there. Tests run shown() before pressing a button, because the buttons start below the
// screen and come in last.
class RatingPromptTest : public ReachableRootTest {
 protected:
  void SetUp() override {
    ReachableRootTest::SetUp();
    // The setting belongs to the controller that the base SetUp() has just made. restart() builds
    // a new controller, so a test that checks events after it has to turn this on again.
    controller->setCanUseAnalytics(true);
  }
  RatingPrompt& prompt() { return RatingPrompt::sharedInstance(); }
  std::shared_ptr<RatingPromptAlert> dialog() { return topAlertOf<RatingPromptAlert>(); }
  // The dialog's whole sequence.
  void shown() { loop.advance(4 * RatingPromptAlert::kStepSeconds + 0.01); }
  // Plays out the closing animation so that callers can check at once that the dialog is gone. The
  // RATE NOW test taps directly instead, as it needs two taps before the dialog closes.
  void press(const std::shared_ptr<TDZoomingButton>& button) {
    tap(middleOf(*button));
    loop.advance(TDAlert::kAnimationSeconds + 0.01);
  }
  // Home shown again, to the end of its logo's spring.
  void homeAgain() {
    showHomeAgain();
    loop.advance(1.0);
  }
  bool didRate() const { return settings.boolForKey(RatingPrompt::kDidRateSetting); }
  // The presence of the key counts, not its value: a key left behind holding false would still
  // read as owed.
  bool owed() const { return settings.hasKey(RatingPrompt::kPromptWhenOnlineSetting); }
};

TEST_F(RatingPromptTest, ThreeUnlocksAskWithTheirLabelsAndLaterOnlyReports) {
  const struct {
    const char* key;
    const char* trigger;  // "" none
  } rows[] = {{"E2", "Short"}, {"E6", "Mid"}, {"2E4", "Long"}, {"E3", ""}, {"E1", ""}, {"", ""}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.key);
    // A fresh capture for each row keeps a line logged by an earlier unlock from satisfying this
    // row's checks.
    LogCapture log;
    prompt().rallyUnlocked(row.key);
    if (!*row.trigger) {
      EXPECT_FALSE(dialog());
      EXPECT_FALSE(log.contains("show rating alert"));
      continue;
    }
    std::shared_ptr<RatingPromptAlert> alert = dialog();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->trigger(), row.trigger);
    EXPECT_EQ(prompt().trigger(), row.trigger);
    shown();
    controller->back();
    loop.advance(0.5);
    EXPECT_EQ(alert->superview(), controller->alertsView().get()) << "back never closes it";
    press(alert->laterButton());
    EXPECT_EQ(alert->superview(), nullptr);
    EXPECT_TRUE(
        log.contains(std::string("Fuse Event: Rate App -> Rate App Reponse = ") + row.trigger + "NotNow"));
    EXPECT_TRUE(log.contains("\"rallies_completed\"")) << "with the player's figures";
    // LATER leaves the setting unset, which is why the next row can ask again in the same run.
    EXPECT_FALSE(didRate());
    EXPECT_TRUE(controller->alertsView()->isHidden());
  }
}

TEST_F(RatingPromptTest, TheDialogComesInStepByStep) {
  prompt().rallyUnlocked("E2");
  std::shared_ptr<RatingPromptAlert> alert = dialog();
  ASSERT_TRUE(alert);
  const float s = alert->ips();
  const float h = static_cast<float>(TorvandaController::h());
  EXPECT_EQ(alert->caption()->text(), "Thanks for playing Dustrek!");
  EXPECT_EQ(alert->subcaption()->text(), "Why not rate us in the store?");
  EXPECT_EQ(alert->neverButton()->currentTitle(), "NEVER");
  EXPECT_EQ(alert->laterButton()->currentTitle(), "LATER");
  EXPECT_EQ(alert->nowButton()->currentTitle(), "RATE NOW");
  EXPECT_GT(alert->nowButton()->frame().minY(), h - 1) << "the buttons wait below the screen";
  const float captionHeight = alert->caption()->frame().size.height;
  // The advances add up to 0.31, 0.61, 0.91 and 1.21 seconds. Each lands just past a 0.3 second
  // step, when one part has arrived and the next has barely begun.
  loop.advance(0.31);
  EXPECT_FLOAT_EQ(alert->presentation().alpha, 1);
  EXPECT_LT(alert->caption()->presentation().alpha, 0.05f) << "the caption follows the fade-in";
  loop.advance(0.3);
  EXPECT_FLOAT_EQ(alert->caption()->presentation().alpha, 1);
  // The centre lies half the caption's height plus 15 scaled points below mid-screen, so the
  // caption's top edge is 15 scaled points below the middle.
  EXPECT_FLOAT_EQ(alert->caption()->center().y, h / 2 + captionHeight / 2 + 15 * s);
  EXPECT_LT(alert->motive()->presentation().alpha, 0.1f);
  loop.advance(0.3);
  EXPECT_FLOAT_EQ(alert->subcaption()->presentation().alpha, 1);
  EXPECT_NEAR(alert->subcaption()->frame().minY(), alert->caption()->frame().maxY() + s, 0.01);
  // The motive fades over two steps, not one: it starts at about 0.6 seconds, is near half here at
  // 0.91 and is full at 1.21.
  EXPECT_GT(alert->motive()->presentation().alpha, 0.3f);
  EXPECT_LT(alert->motive()->presentation().alpha, 0.7f);
  loop.advance(0.3);
  for (const auto& button : {alert->neverButton(), alert->laterButton(), alert->nowButton()}) {
    EXPECT_FLOAT_EQ(button->presentation().alpha, 1);
    // At rest, a button's lower edge is 10 scaled points above the bottom of the screen, whatever
    // its height.
    EXPECT_FLOAT_EQ(button->presentation().center.y, h - button->frame().size.height / 2 - 10 * s);
  }
  EXPECT_FLOAT_EQ(alert->motive()->presentation().alpha, 1);
  EXPECT_TRUE(missedImages.empty());
}

TEST_F(RatingPromptTest, RateNowShowsTheStoreStandInThenThanksAndNeverAsksAgain) {
  for (const std::string address : {"https://dustrek.example/rate", ""}) {
    SCOPED_TRACE(address);
    // The first pass leaves this setting on. It has to be removed before restart(), because a new
    // run that finds it starts with the prompt off.
    settings.removeObjectForKey(RatingPrompt::kDidRateSetting);
    restart();
    controller->setCanUseAnalytics(true);
    prompt().setRateURL(address);
    LogCapture log;
    prompt().rallyUnlocked("E6");
    std::shared_ptr<RatingPromptAlert> alert = dialog();
    ASSERT_TRUE(alert);
    shown();
    tap(middleOf(*alert->nowButton()));
    // The clock does not move between the two taps, so the second comes before the dialog has
    // closed. The alert count below shows that it had no effect.
    tap(middleOf(*alert->nowButton()));
    std::shared_ptr<TDAlert> store = alertCaptioned("Rate Dustrek");
    ASSERT_TRUE(store) << "the store stand-in";
    EXPECT_EQ(store->label()->text().find(address) != std::string::npos, true);
    EXPECT_EQ(store->label()->text().find("http") != std::string::npos, !address.empty());
    EXPECT_TRUE(log.contains("= MidRate"));
    loop.advance(TDAlert::kAnimationSeconds + 0.01);
    EXPECT_EQ(alert->superview(), nullptr);
    EXPECT_TRUE(didRate());
    EXPECT_FALSE(prompt().master());
    std::shared_ptr<TDAlert> thanks = alertCaptioned("THANKS FOR RATING!");
    ASSERT_TRUE(thanks);
    EXPECT_EQ(thanks->cancelButton()->currentTitle(), "OK");
    EXPECT_EQ(thanks->confirmButton(), nullptr);
    EXPECT_EQ(alertsOf<TDAlert>().size(), 2u) << "one store stand-in, one thanks: RATE NOW acted once";

    prompt().rallyUnlocked("2E4");
    EXPECT_FALSE(dialog());
    // The refusal above came from the running prompt; after this restart it has to come from the
    // saved setting.
    restart();
    EXPECT_FALSE(prompt().master());
    prompt().rallyUnlocked("E2");
    EXPECT_FALSE(dialog());
  }
}

TEST_F(RatingPromptTest, NeverDeclinesForThisRunAndTheNext) {
  LogCapture log;
  prompt().rallyUnlocked("E2");
  std::shared_ptr<RatingPromptAlert> alert = dialog();
  ASSERT_TRUE(alert);
  shown();
  press(alert->neverButton());
  EXPECT_TRUE(log.contains("= ShortNever"));
  // NEVER saves the same setting as a rating does, so the next run treats both alike. Only the
  // thanks alert is missing.
  EXPECT_TRUE(didRate());
  EXPECT_EQ(alert->superview(), nullptr);
  EXPECT_FALSE(alertCaptioned("THANKS FOR RATING!"));
  prompt().rallyUnlocked("2E4");
  EXPECT_FALSE(dialog()) << "declined: no further question in this run";
  // Asks directly, without an unlock, to show that this way in is closed too.
  prompt().showRatingAlert();
  EXPECT_FALSE(dialog());
  EXPECT_TRUE(log.contains("master is NO : user either rated or opted-out or rating is disabled"));
  // The capture opened at the top of the test is still running, so it also sees what the new run
  // logs as it starts.
  restart();
  EXPECT_TRUE(log.contains("rating prompt init: OFF"));
  prompt().rallyUnlocked("2E4");
  EXPECT_FALSE(dialog());
}

TEST_F(RatingPromptTest, OfflineTheQuestionIsOwedUntilHomeShowsWithTheNetwork) {
  LogCapture log;
  setReachable(false);
  prompt().rallyUnlocked("E6");
  EXPECT_FALSE(dialog());
  EXPECT_TRUE(log.contains("prompt will not display - user offline"));
  EXPECT_TRUE(settings.boolForKey(RatingPrompt::kPromptWhenOnlineSetting));
  homeAgain();
  EXPECT_FALSE(dialog());
  EXPECT_TRUE(owed()) << "still owed while offline";

  setReachable(true);
  homeAgain();
  ASSERT_TRUE(dialog());
  EXPECT_EQ(dialog()->trigger(), "Mid") << "the label of this run";
  EXPECT_FALSE(owed());
  shown();
  press(dialog()->laterButton());
  homeAgain();
  EXPECT_FALSE(dialog()) << "asked once";

  // Owed over a restart: asked with the label a new run starts with.
  setReachable(false);
  prompt().rallyUnlocked("2E4");
  EXPECT_TRUE(owed());
  // Sets only the flag, not setReachable(), so the old run's monitor hears nothing and cannot lead
  // to the question early. The monitor made by restart() takes its state from this flag.
  reachable = true;
  restart();
  loop.advance(1.0);  // the first home show's logo
  ASSERT_TRUE(dialog());
  // The label is not kept with the owed question: 2E4 would have asked as "Long", but the new run
  // asks as "Short".
  EXPECT_EQ(dialog()->trigger(), "Short");
  EXPECT_FALSE(owed());
  shown();
  press(dialog()->laterButton());

  // Rated meanwhile: the owed question is dropped without asking.
  setReachable(false);
  prompt().rallyUnlocked("E2");
  // Written straight to the settings while the owed key is still there, so the new run finds both
  // and has to let the rating win.
  settings.setBool(true, RatingPrompt::kDidRateSetting);
  reachable = true;
  restart();
  loop.advance(1.0);
  EXPECT_FALSE(dialog());
  EXPECT_FALSE(owed());
}

}  // namespace rating_prompt
}  // namespace
