// The game's modal alert and the garage's purchase alert: their forms, layout on a phone and a
// tablet, the show and hide animations, taps and the back action, and the delegate told once.
#include "app/toolkit/td_alert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/shell/settings_keys.h"
#include "app/toolkit/purchase_alert.h"
#include "app/toolkit/td_zooming_button.h"
#include "common/sound/sound.h"
#include "tests/app/shell/root_controller_fixture.h"
#include "tests/support/scoped_device.h"
#include "ui/image_view.h"
#include "ui/label.h"

namespace {

// Writes down each answer with the alert's caption, so a test can tell which alert answered, how,
// and how often.
struct RecordingAlertDelegate : TDAlertDelegate {
  void alertConfirmed(TDAlert& alert) override {
    answers.push_back("confirmed " + alert.captionLabel()->text());
  }
  void alertDismissed(TDAlert& alert) override {
    // An alert made without a caption has no caption label, so a dismissal from one is recorded
    // with an empty name.
    answers.push_back("dismissed " + (alert.captionLabel() ? alert.captionLabel()->text() : ""));
  }
  std::vector<std::string> answers;
};

// Whether the image shows the bundle's PNG of the name.
bool shows(const std::shared_ptr<UIImage>& image, const std::string& name) {
  std::shared_ptr<UIImage> picture = UIImage::imageNamed(name + ".png");
  // Compares the surfaces behind the two images, not the UIImage objects. A null on either side
  // counts as not shown, so a picture that fails to load can't match a view without one.
  return image && picture && image->surface() == picture->surface();
}

// Goes through the view's own bounds and converts outwards, so it works however deep the view is
// nested. The result is in the coordinates that tap() takes.
Point middle_of(const View& view) {
  const Rect bounds = view.bounds();
  return view.convertPointToView({bounds.midX(), bounds.midY()}, nullptr);
}

class AlertTest : public RootControllerTest {
 protected:
  void SetUp() override {
    sound_init();
    sound_set_sfx_volume(1);
  }
  void TearDown() override { sound_destroy(); }

  // The controller gets only a weak pointer to the delegate. The fixture's member is what keeps it
  // alive until the answer comes after the fade.
  std::shared_ptr<TDAlert> present(const TDAlert::Content& content) {
    auto alert = std::make_shared<TDAlert>(content);
    controller->showAlert(alert, std::weak_ptr<TDAlertDelegate>(delegate));
    return alert;
  }
  void tapOn(const View& view) { tap(middle_of(view)); }

  std::shared_ptr<RecordingAlertDelegate> delegate = std::make_shared<RecordingAlertDelegate>();
};

TEST_F(AlertTest, ItClosesOnceAndOnlyWhileFullyShown) {
  reachHome();
  const uint32_t confirms = sound_bank.effect_starts[SOUND_UI_CONFIRM];
  std::shared_ptr<TDAlert> alert =
      present({.message = "Sell this car?", .caption = "SELL", .cancelLabel = "No", .confirmLabel = "Yes"});
  EXPECT_EQ(sound_bank.effect_starts[SOUND_UI_CONFIRM], confirms + 1) << "its sound as it shows";
  EXPECT_EQ(alert->cancelButton()->titleForState(kControlStateNormal), "NO");
  EXPECT_EQ(alert->confirmButton()->titleForState(kControlStateNormal), "YES");

  // Taps and the back action while it slides in do nothing.
  loop.advance(0.1);
  EXPECT_FALSE(alert->isDisplayed());
  // All three ways in are tried: a touch, a direct confirm() and the back action. Each must be
  // refused by the alert itself while it isn't yet displayed.
  tapOn(*alert->confirmButton());
  alert->confirm();
  alert->back();
  loop.advance(0.14);
  // 0.1 + 0.14 s have gone by and the entrance is over. This is an assertion that stops the test,
  // because an alert that isn't displayed would ignore the taps below.
  ASSERT_TRUE(alert->isDisplayed());
  EXPECT_FLOAT_EQ(alert->alpha(), 1);
  EXPECT_FLOAT_EQ(alert->container()->center().y, TorvandaController::h() / 2.0f);
  EXPECT_TRUE(delegate->answers.empty());

  // Two quick taps on confirm: one answer, after the fade.
  tapOn(*alert->confirmButton());
  // The displayed state drops with the first tap, not at the end of the fade. That is what turns
  // away the second tap and the calls after it.
  EXPECT_FALSE(alert->isDisplayed());
  tapOn(*alert->confirmButton());
  alert->confirm();
  alert->cancel();
  alert->back();
  // During the fade the alert is still in the controller's alerts view; it leaves only when the
  // animation is done.
  EXPECT_EQ(alert->superview(), controller->alertsView().get());
  loop.advance(TDAlert::kAnimationSeconds + 0.01);
  EXPECT_EQ(delegate->answers, std::vector<std::string>{"confirmed SELL"});
  EXPECT_EQ(alert->superview(), nullptr) << "gone before its delegate heard";
  // A further second gives any answer still waiting from the ignored calls time to arrive. The
  // count must stay at one.
  loop.advance(1);
  EXPECT_EQ(delegate->answers.size(), 1u);

  // The back action dismisses; with the effects off it shows silently.
  sound_set_sfx_volume(0);
  const uint32_t silent = sound_bank.effect_starts[SOUND_UI_CONFIRM];
  std::shared_ptr<TDAlert> second = present({.message = "Quit?", .caption = "QUIT", .cancelLabel = "OK"});
  EXPECT_EQ(sound_bank.effect_starts[SOUND_UI_CONFIRM], silent);
  loop.advance(0.25);
  // Goes through the root controller, not the alert, which shows that an open alert gets the back
  // action before the screen beneath it.
  controller->back();
  loop.advance(0.25);
  EXPECT_EQ(delegate->answers.back(), "dismissed QUIT");
}

TEST_F(AlertTest, TheShownHandlerHearsEachMessageAlertAsItShows) {
  reachHome();
  std::vector<std::string> shown;
  // The handler is set on the class, so it hears alerts from anywhere. It captures the local list
  // by reference and therefore has to be taken out before the test returns.
  TDAlert::setShownHandler([&](const std::string& caption, const std::string& message) {
    shown.push_back(caption + "|" + message);
  });
  present({.message = "No connection", .caption = "Error", .cancelLabel = "OK"});
  present({.message = "Saved", .cancelLabel = "OK"});
  // An alert made from a bare frame has no content to report, so it leaves no entry in the list.
  controller->showAlert(std::make_shared<TDAlert>(rect_make(0, 0, 100, 100)),
                        std::weak_ptr<TDAlertDelegate>());
  // An empty handler switches the reporting off, and the next alert must show without calling it.
  TDAlert::setShownHandler({});
  present({.message = "Unheard", .cancelLabel = "OK"});
  EXPECT_EQ(shown, (std::vector<std::string>{"Error|No connection", "|Saved"}));
}

TEST_F(AlertTest, ItsFormsChooseTheOverlayTheFigureAndTheConfirmColour) {
  // With no overlay given, the tint follows the form: 0.5 for a plain message, 0.8 with a figure
  // added, 0.4 for a caption without a confirm button, and 0.65 once there is one. An overlay in
  // the content wins over these. Of the confirm types listed, only 2 gives the red button.
  const struct {
    const char* form;
    TDAlert::Content content;
    double overlay;
    const char* figure;
    const char* confirm;
  } rows[] = {
      {"message", {.message = "m", .cancelLabel = "OK"}, 0.5, nullptr, nullptr},
      {"overlay", {.message = "m", .cancelLabel = "OK", .overlayAlpha = 0.3}, 0.3, nullptr, nullptr},
      {"figure", {.message = "m", .cancelLabel = "OK", .figure = 5}, 0.8, "post_race_mechanic", nullptr},
      {"caption",
       {.message = "m", .caption = "c", .cancelLabel = "OK", .figure = 4},
       0.4,
       "post_race_agent",
       nullptr},
      {"confirm type 2",
       {.message = "m",
        .caption = "c",
        .cancelLabel = "No",
        .confirmLabel = "Yes",
        .figure = 3,
        .confirmType = 2},
       0.65,
       "post_race_manager_outback",
       "button_big_glossy_red_up"},
      {"confirm type 0",
       {.message = "m", .caption = "c", .cancelLabel = "No", .confirmLabel = "Yes", .confirmType = 0},
       0.65,
       nullptr,
       "button_big_glossy_blue_up"},
      {"confirm type 1",
       {.message = "m", .cancelLabel = "No", .confirmLabel = "Yes", .confirmType = 1},
       0.65,
       nullptr,
       "button_big_glossy_blue_up"},
      {"confirm type 3",
       {.message = "m", .cancelLabel = "No", .confirmLabel = "Yes", .confirmType = 3},
       0.65,
       nullptr,
       "button_big_glossy_blue_up"},
      {"banner", {.caption = "c", .cancelLabel = "OK", .figure = 9}, 0.4, "expert_champ", nullptr},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.form);
    // The alerts are only built here, never shown, so their alpha is still 0 while the frame
    // already covers the screen.
    TDAlert alert(row.content);
    // No renderer in these tests: the backdrop is the flat tint.
    EXPECT_EQ(alert.backgroundColor(), Color::white(0.2f, static_cast<float>(row.overlay)));
    EXPECT_EQ(alert.alpha(), 0);
    EXPECT_EQ(alert.frame(), rect_make(0, 0, TorvandaController::w(), TorvandaController::h()));
    if (row.figure) {
      ASSERT_TRUE(alert.figureView());
      EXPECT_TRUE(shows(alert.figureView()->image(), row.figure));
    } else {
      // A part that the content doesn't ask for must be null, not merely hidden, so code that uses
      // it has to check first.
      EXPECT_EQ(alert.figureView(), nullptr);
    }
    if (row.confirm) {
      ASSERT_TRUE(alert.confirmButton());
      EXPECT_TRUE(shows(alert.confirmButton()->backgroundImageForState(kControlStateNormal), row.confirm));
    } else {
      EXPECT_EQ(alert.confirmButton(), nullptr);
    }
    EXPECT_TRUE(shows(alert.cancelButton()->backgroundImageForState(kControlStateNormal),
                      "button_big_glossy_grey_up"));
    // Empty text makes no label at all. The banner form has a caption and no message, so its
    // label() is null.
    EXPECT_EQ(alert.label() != nullptr, !row.content.message.empty());
    EXPECT_EQ(alert.captionLabel() != nullptr, !row.content.caption.empty());
  }
  // An unknown figure has a view without a picture; no cancel label leaves its button untitled.
  TDAlert odd({.message = "m", .figure = 12});
  ASSERT_TRUE(odd.figureView());
  EXPECT_EQ(odd.figureView()->image(), nullptr);
  EXPECT_EQ(odd.cancelButton()->titleForState(kControlStateNormal), "");
}

// Base classes are constructed in the order they are listed, so DeviceFirst is complete before the
// root controller fixture inside AlertTest is built. Keep that order, since the layout depends on
// the device's size.
class AlertLayoutTest : public testing::WithParamInterface<const char*>,
                        public DeviceFirst,
                        public AlertTest {
 protected:
  // Searching backwards from position 0 can only match at the start, which makes this a test for
  // the prefix.
  bool tablet() const { return std::string(GetParam()).rfind("iPad", 0) == 0; }
};

TEST_P(AlertLayoutTest, OneButtonIsCentredAndTwoStandApartByTheGap) {
  const float w = static_cast<float>(TorvandaController::w()),
              h = static_cast<float>(TorvandaController::h());
  const float s = TorvandaController::iphone_scale(), p = TorvandaController::ipad_scale();

  TDAlert single({.message = "Saved.", .cancelLabel = "OK"});
  const Rect cancel = single.cancelButton()->frame();
  // Centres are cut to whole points, so the expected values are too: on the phone 667 / 2 becomes
  // 333, not 333.5.
  EXPECT_NEAR(cancel.midX(), std::trunc(w / 2), 0.01f);
  EXPECT_NEAR(cancel.size.width, tablet() ? 220 * p : 180 * s, 0.01f);
  EXPECT_NEAR(cancel.size.height, 77 * 0.6f * s, 0.01f);
  const Rect message = single.label()->frame();
  EXPECT_NEAR(message.midY(), std::trunc(h / 2), 0.01f);
  // On the tablet the button follows the message, 30 scaled points below it. On the phone it hangs
  // from the bottom edge: 375 - 27.07 - 11.72 is 336.21, cut to 336.
  EXPECT_NEAR(cancel.midY(),
              std::trunc(tablet() ? message.midY() + (message.size.height + cancel.size.height) / 2 + 30 * p
                                  : h - cancel.size.height / 2 - 10 * s),
              0.01f);

  TDAlert pair(
      {.message = "Sell?", .caption = "SELL", .cancelLabel = "No", .confirmLabel = "Yes", .figure = 2});
  const Rect left = pair.cancelButton()->frame(), right = pair.confirmButton()->frame();
  // Both buttons have truncated centres, which can shift the gap by up to a point; hence the wider
  // tolerance here and for the middle of the pair.
  EXPECT_NEAR(right.minX() - left.maxX(), 10 * s, 1.01f);
  EXPECT_NEAR(left.midY(), right.midY(), 0.01f);
  EXPECT_NEAR((left.midX() + right.midX()) / 2, w / 2, 1.01f);
  // The caption over the figure's lower part, the message under the caption.
  const Rect figure = pair.figureView()->frame();
  EXPECT_NEAR(figure.size.height, tablet() ? 500 * p : 262 * s, 0.01f);
  // The caption's centre lies 80 scaled points above the figure's lower edge. On the phone, where
  // the figure is 262 high, that is 131 - 80 = 51 below its middle.
  EXPECT_NEAR(pair.captionLabel()->frame().midY(),
              std::trunc(figure.midY() + figure.size.height / 2 - 80 * s), 0.01f);
  EXPECT_GT(pair.label()->frame().minY(), pair.captionLabel()->frame().maxY() - 1);

  PurchaseAlert purchase("Buy it?", "It costs 45,000.", 5, PurchaseAlert::kCarPurchase);
  const Rect no = purchase.cancelButton()->frame(), yes = purchase.confirmButton()->frame();
  // The purchase alert has no container, so its views have to be reached through their own
  // accessors. Its button titles are fixed; the caller gives only the caption, the message, the
  // figure and the action.
  EXPECT_EQ(purchase.container(), nullptr);
  EXPECT_EQ(purchase.confirmButton()->titleForState(kControlStateNormal), "PURCHASE");
  EXPECT_EQ(purchase.cancelButton()->titleForState(kControlStateNormal), "CANCEL");
  EXPECT_LT(no.maxX(), yes.minX());
  EXPECT_NEAR(yes.minX() - no.maxX(), tablet() ? 30 * p : 10 * s, 0.01f);
  EXPECT_TRUE(shows(purchase.figureView()->image(), "post_race_mechanic"));
  EXPECT_EQ(purchase.backgroundColor(), Color::white(0.2f, 0.45f));
}

TEST_P(AlertLayoutTest, TheMessageNeverRunsUnderTheButtons) {
  const float h = static_cast<float>(TorvandaController::h());
  const std::string welcome =
      "Before your first rally, you are going to need a car. I\u2019ve added some seed cash to your "
      "account so just pick any car you like and head on to race.";
  // Three copies of the text make a message too long for the usual layout, with and without a
  // caption, a figure and a second button.
  const std::string longest = welcome + " " + welcome + " " + welcome;
  const TDAlert::Content rows[] = {
      {.message = welcome, .caption = "Welcome to the team", .cancelLabel = "Continue", .figure = 1},
      {.message = longest, .caption = "Welcome to the team", .cancelLabel = "Continue", .figure = 1},
      {.message = longest, .caption = "A caption", .cancelLabel = "No", .confirmLabel = "Yes"},
      {.message = longest, .cancelLabel = "No", .confirmLabel = "Yes", .figure = 5},
      {.message = longest, .cancelLabel = "OK"},
  };
  for (const TDAlert::Content& row : rows) {
    TDAlert alert(row);
    const Rect message = alert.label()->frame();
    const Rect buttons = alert.cancelButton()->frame();
    SCOPED_TRACE(row.message.size());
    // Together with the check that the message starts at 0 or lower down, this leaves no way out
    // by pushing a long text off the top of the screen.
    EXPECT_LE(message.maxY(), buttons.minY()) << "the message's last line sits under the buttons";
    if (alert.captionLabel()) {
      EXPECT_GE(alert.captionLabel()->frame().minY(), 0.0f) << "the caption stays on screen";
      // One point of overlap is allowed, as the truncated centres can move either label by a
      // fraction.
      EXPECT_LE(alert.captionLabel()->frame().maxY(), message.minY() + 1);
    }
    // The container ends where the screen is.
    EXPECT_LE(buttons.maxY(), h);
    EXPECT_GE(message.minY(), 0.0f);
  }
}

INSTANTIATE_TEST_SUITE_P(Devices, AlertLayoutTest, testing::Values("iPhone8,1", "iPad6,3"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           // Names the tests by position, so the phone has to stay first in the
                           // list of values above.
                           return info.index == 0 ? "Phone" : "Tablet";
                         });

TEST_F(AlertTest, APurchaseAlertFadesInAndRemembersOnlyPurchasesOfUpgradesAndCars) {
  reachHome();
  // A null setting marks an action for which nothing may be remembered. The last row stands for
  // such an action, being neither of the two purchases.
  const struct {
    int action;
    const char* setting;
  } rows[] = {
      {PurchaseAlert::kUpgradePurchase, kSkipUpgradePurchaseConfirmSetting},
      {PurchaseAlert::kCarPurchase, kSkipPurchaseConfirmSetting},
      {964, nullptr},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.action);
    // The writes pile up over the rows. Without clearing them, the last row would see those of the
    // purchases before it.
    settings.writes.clear();
    auto alert = std::make_shared<PurchaseAlert>("Buy?", "Sure?", 5, row.action);
    controller->showAlert(alert, std::weak_ptr<TDAlertDelegate>(delegate));
    loop.advance(TDAlert::kAnimationSeconds + 0.01);
    ASSERT_TRUE(alert->isDisplayed());
    // Does two things in one call: it saves the setting when the action has one, and it confirms
    // as the ordinary button does. The delegate's answer is therefore the same in all rows.
    alert->confirmForever();
    loop.advance(TDAlert::kAnimationSeconds + 0.01);
    EXPECT_EQ(delegate->answers.back(), "confirmed Buy?");
    if (row.setting) {
      // The whole list is compared, so a second write, or one to the other purchase's setting,
      // would fail as well.
      EXPECT_EQ(settings.writes, std::vector<std::string>{std::string(row.setting) + "=true"});
    } else {
      EXPECT_TRUE(settings.writes.empty());
    }
  }
  // One answer for each of the three alerts, so saving the setting doesn't lead to a second
  // confirmation.
  EXPECT_EQ(delegate->answers.size(), 3u);
}

}  // namespace
