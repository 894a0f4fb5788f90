// The options' controls panel and the dialogs it opens, over the root controller on the hand-driven
// clock: stepping the scheme stores and announces it at once, which schemes offer the sensitivity,
// tilt without a sensor, stored values the panel does not know, the sensitivity dialog's choices
// and the controller notice, neither of which the back action closes.
#include "app/options/options_controls_menu.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/options/controls/control_settings.h"
#include "app/options/controls/pick_controls_item.h"
#include "app/options/game_controller_alert.h"
#include "app/options/options_steering_sensitivity.h"
#include "app/shell/default_control_layouts.h"
#include "app/shell/settings_keys.h"
#include "app/toolkit/td_blurred_button.h"
#include "app/toolkit/td_zooming_button.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "tests/app/shell/root_controller_fixture.h"
#include "ui/image_view.h"
#include "ui/label.h"
#include "ui/text_layout.h"

namespace {

// The tests press the panel's buttons by sending them touch-up events and read the outcome in
// three places: the panel's getters, the integers in the standard user defaults, and two counters
// raised by notification observers. The fixture first brings the root controller to the home
// screen and then stores scheme 0 and sensitivity 3, so a test that needs other values writes them
// before it builds its panel. Dialogs are looked up as the topmost subview of the controller's
// alerts view. Time passes only when a test advances the loop, so fades are stepped past by hand
// before alpha or superview is checked.
class ControlsPanelTest : public RootControllerTest {
 protected:
  void SetUp() override {
    reachHome();
    defaults().setInteger(0, kControlTypeSetting);
    defaults().setInteger(3, kControlSensitivitySetting);
    NotificationCenter& center = NotificationCenter::defaultCenter();
    center.addObserver(owner, kControlsChangedNotification, nullptr,
                       [this](const Notification&) { ++schemes; });
    center.addObserver(owner, kSensitivityChangedNotification, nullptr,
                       [this](const Notification&) { ++sensitivities; });
  }
  static UserDefaults& defaults() { return UserDefaults::standardUserDefaults(); }
  static int storedType() { return static_cast<int>(defaults().integerForKey(kControlTypeSetting)); }
  // The panel goes straight into the root view, without the options dialog around it, and its
  // dialogs still land in the controller's alerts view. Tilt availability is an argument, so both
  // cases can be tested whatever the machine has.
  std::shared_ptr<OptionsControlsMenu> panel(bool tiltAvailable = true) {
    const float ips = TorvandaController::iphone_scale();
    auto made = std::make_shared<OptionsControlsMenu>(rect_make(0, 0, 460 * ips, 270 * ips), tiltAvailable);
    controller->view()->addSubview(made);
    made->show();
    return made;
  }
  static std::string shownName(const OptionsControlsMenu& menu) {
    return menu.typeSelect()->countLabel()->text();
  }
  // Gives null when there is no alerts view, when it is empty, or when its topmost subview is of
  // another type, so one ASSERT_TRUE covers all three. Comparing a later result with the first one
  // also proves that the same object is still on top.
  template <typename Dialog>
  std::shared_ptr<Dialog> shownDialog() const {
    if (!controller->alertsView() || controller->alertsView()->subviews().empty()) return nullptr;
    return std::dynamic_pointer_cast<Dialog>(controller->alertsView()->subviews().back());
  }
  // Sends the control event itself instead of a touch at a point, so the button's place and
  // anything lying over it play no part.
  static void tap(const std::shared_ptr<Button>& button) {
    button->sendActionsForControlEvents(kControlEventTouchUpInside);
  }

  std::shared_ptr<int> owner = std::make_shared<int>();
  int schemes = 0;
  int sensitivities = 0;
};

TEST_F(ControlsPanelTest, EachStepStoresAndAnnouncesOnceWrappingAtBothEnds) {
  auto menu = panel();
  EXPECT_EQ(shownName(*menu), "Traditional");
  // The walk starts at the stored 0. The one minus step wraps 0 to 4, the next plus wraps 4 back
  // to 0, and five more pluses pass 1, 2, 3 and 4 and wrap to 0 again. Sensitivity is offered for
  // 0, 1 and 3 and hidden for 2 and 4.
  const struct {
    bool plus;
    int shown;
    std::string name;
    bool sensitivity;
  } steps[] = {
      {false, 4, "Steering Wheel", false}, {true, 0, "Traditional", true},
      {true, 1, "Oldschool", true},        {true, 2, "Tilt Steering", false},
      {true, 3, "Full Throttle", true},    {true, 4, "Steering Wheel", false},
      {true, 0, "Traditional", true},
  };
  int announced = 0;
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    if (step.plus) {
      tap(menu->typeSelect()->plusButton());
    } else {
      tap(menu->typeSelect()->minusButton());
    }
    EXPECT_EQ(menu->controlsType(), step.shown);
    EXPECT_EQ(storedType(), step.shown) << "stored at once";
    // The expected count grows by one per step, so a step that posts twice, or not at all, fails
    // under its own scheme name.
    EXPECT_EQ(schemes, ++announced) << "announced once";
    EXPECT_EQ(shownName(*menu), step.name);
    EXPECT_EQ(menu->sensitivityButton()->isHidden(), !step.sensitivity) << "ADJUST SENSITIVITY";
    EXPECT_TRUE(menu->typeImage()->image());
    EXPECT_TRUE(menu->unavailableNote()->isHidden());
  }
  EXPECT_TRUE(missedImages.empty());
}

TEST_F(ControlsPanelTest, EachSchemeHasTheNameOfItsPickerCard) {
  auto menu = panel();
  // One scheme fewer than the count: cards exist here for 0 to 3. The plus tap at the end of each
  // pass keeps the panel on the same scheme as the next card, and after the fourth tap it stands
  // on 4.
  for (int scheme = 0; scheme < OptionsControlsMenu::kSchemeCount - 1; ++scheme) {
    SCOPED_TRACE(scheme);
    // The card sets its title in capitals.
    EXPECT_EQ(text_uppercase(shownName(*menu)), PickControlsItem(scheme).title()->text());
    tap(menu->typeSelect()->plusButton());
  }
  EXPECT_EQ(shownName(*menu), "Steering Wheel") << "the picker leaves the wheel to the options";
}

TEST_F(ControlsPanelTest, WithoutATiltSensorTiltSaysItIsNotAvailableAndIsNeverStored) {
  defaults().setInteger(1, kControlTypeSetting);
  auto menu = panel(false);
  tap(menu->typeSelect()->plusButton());
  EXPECT_EQ(menu->controlsType(), 2);
  EXPECT_EQ(shownName(*menu), "Tilt Steering");
  EXPECT_FALSE(menu->unavailableNote()->isHidden());
  EXPECT_NE(menu->unavailableNote()->text().find("NOT AVAILABLE"), std::string::npos);
  EXPECT_FALSE(menu->adjustButton()->isEnabled()) << "no layout of a scheme it cannot use";
  // The panel shows 2 while the stored scheme is still 1, and no notification has gone out.
  EXPECT_EQ(storedType(), 1);
  EXPECT_EQ(schemes, 0);
  // The next step counts from the shown 2 and not from the stored 1, which is why 3 is stored and
  // the single announcement belongs to it.
  tap(menu->typeSelect()->plusButton());
  EXPECT_EQ(storedType(), 3);
  EXPECT_EQ(schemes, 1);
  EXPECT_TRUE(menu->unavailableNote()->isHidden());
  EXPECT_TRUE(menu->adjustButton()->isEnabled());
}

TEST_F(ControlsPanelTest, AStoredNotChosenBecomesClassicWithEveryLayoutResetAtCreation) {
  defaults().setInteger(kControlTypeNotChosen, kControlTypeSetting);
  // Every layout is seeded with an object holding just left_x, so a layout that creation failed to
  // reset would differ from the default it is compared with below.
  for (const char* key : kControlLayoutSettings) defaults().setObject(Json{{"left_x", 1}}, key);
  auto menu = panel();
  EXPECT_EQ(storedType(), 0);
  EXPECT_EQ(menu->controlsType(), 0);
  // Default layouts depend on the screen, so the expected ones are computed for the screen the
  // controller runs on.
  const ControlLayoutScreen screen =
      ControlLayoutScreen::current(TorvandaController::w(), TorvandaController::h());
  for (int type = 0; type < OptionsControlsMenu::kSchemeCount; ++type)
    EXPECT_EQ(ControlSettings::standard().layout(type), default_control_layout(type, screen)) << type;
}

TEST_F(ControlsPanelTest, AStoredSchemeOutsideTheFiveShowsAndStepsAsClassicStoredOnlyOnAStep) {
  for (int stored : {-1, 7, 99}) {
    SCOPED_TRACE(stored);
    defaults().setInteger(stored, kControlTypeSetting);
    // The tap at the end of the previous pass raised the counter, so it goes back to zero before
    // the new panel is made.
    schemes = 0;
    auto menu = panel();
    EXPECT_EQ(menu->controlsType(), 0);
    EXPECT_EQ(shownName(*menu), "Traditional");
    EXPECT_EQ(storedType(), stored) << "not stored by showing";
    EXPECT_EQ(schemes, 0);
    tap(menu->typeSelect()->plusButton());
    EXPECT_EQ(storedType(), 1);
    // Takes this pass's panel out of the root view so that panels do not pile up there over the
    // three passes.
    menu->removeFromSuperview();
  }
}

TEST_F(ControlsPanelTest, SensitivityMarksTheStoredChoiceAndStoresEveryTapWhileStayingOpen) {
  // 0 is not a value that any of the three buttons stores: LOW writes 3, MEDIUM 2 and HIGH 1. The
  // dialog must still light a button for it.
  defaults().setInteger(0, kControlSensitivitySetting);
  auto menu = panel();
  tap(menu->sensitivityButton());
  auto dialog = shownDialog<OptionsSteeringSensitivity>();
  ASSERT_TRUE(dialog);
  // The extra hundredth of a second puts the clock past the end of the animation, so alpha can be
  // compared with exactly 1.
  loop.advance(TDAlert::kAnimationSeconds + 0.01);
  EXPECT_EQ(dialog->alpha(), 1);
  EXPECT_TRUE(dialog->highButton()->isSelected()) << "0 reads as HIGH";
  EXPECT_FALSE(dialog->lowButton()->isSelected());
  EXPECT_EQ(dialog->noteLabel()->text(), "High sensitivity for skilled drivers and fast-paced racing style");

  // LOW comes twice in a row: the second tap changes nothing in the stored value but must still be
  // announced.
  const struct {
    std::shared_ptr<TDBlurredButton> button;
    int stored;
    std::string note;
  } taps[] = {
      {dialog->lowButton(), 3, "Low sensitivity is default option, perfect for early game and rookies"},
      {dialog->lowButton(), 3, "Low sensitivity is default option, perfect for early game and rookies"},
      {dialog->mediumButton(), 2, "Medium sensitivity is balanced option for most players"},
      {dialog->highButton(), 1, "High sensitivity for skilled drivers and fast-paced racing style"},
  };
  int announced = 0;
  for (const auto& t : taps) {
    tap(t.button);
    EXPECT_EQ(defaults().integerForKey(kControlSensitivitySetting), t.stored);
    EXPECT_EQ(sensitivities, ++announced) << "also for the selected button";
    EXPECT_TRUE(t.button->isSelected());
    EXPECT_EQ(dialog->noteLabel()->text(), t.note);
  }
  controller->back();
  // A full second passes so that a closing set off by the back action would have time to show.
  loop.advance(1);
  EXPECT_EQ(shownDialog<OptionsSteeringSensitivity>(), dialog) << "back leaves it open";
  tap(dialog->cancelButton());
  EXPECT_EQ(dialog->cancelButton()->titleForState(kControlStateNormal), "CLOSE");
  // The local pointer keeps the dialog alive after it leaves the alerts view, so its superview can
  // still be asked for.
  loop.advance(TDAlert::kAnimationSeconds + 0.01);
  EXPECT_EQ(dialog->superview(), nullptr);
  // Sensitivity has its own notification; none of the four taps may count as a change of scheme.
  EXPECT_EQ(schemes, 0);
}

TEST_F(ControlsPanelTest, TheControllerNoticeClosesOnlyThroughOk) {
  auto menu = panel();
  tap(menu->controllerButton());
  auto notice = shownDialog<GameControllerAlert>();
  ASSERT_TRUE(notice);
  EXPECT_EQ(notice->noticeLabel()->text(),
            "When connected, your game controller will automatically be active during race");
  loop.advance(GameControllerAlert::kFadeSeconds + 0.01);
  EXPECT_EQ(notice->alpha(), 1);
  // Back comes after the fade-in has ended, so the notice is tested when fully shown and not
  // halfway through its entrance.
  controller->back();
  loop.advance(1);
  EXPECT_EQ(shownDialog<GameControllerAlert>(), notice) << "back leaves it open";
  EXPECT_EQ(notice->cancelButton()->titleForState(kControlStateNormal), "OK");
  tap(notice->cancelButton());
  loop.advance(GameControllerAlert::kFadeSeconds + 0.01);
  EXPECT_EQ(notice->superview(), nullptr);
  EXPECT_TRUE(missedImages.empty());
}

}  // namespace
