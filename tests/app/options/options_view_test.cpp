// The options dialog over the root controller on a phone and a tablet, on the hand-driven clock:
// the panel it opens on and the slides between panels, back from each, the captions, the main
// menu's rows, RATE US! and a second opening.
#include "app/options/options_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/online/rating_prompt.h"
#include "app/options/options_controls_menu.h"
#include "app/options/options_credits_menu.h"
#include "app/options/options_main_view.h"
#include "app/options/options_player_menu.h"
#include "app/player/td_player.h"
#include "app/shell/settings_keys.h"
#include "app/shell/torvanda_controller.h"
#include "app/toolkit/td_blurred_button.h"
#include "platform/foundation/user_defaults.h"
#include "tests/support/player_world.h"
#include "tests/support/recording_settings.h"
#include "tests/support/scoped_device.h"
#include "tests/support/ui_screen_test.h"
#include "ui/label.h"
#include "ui/window.h"

namespace {

// The extra hundredth of a second carries the clock past the slide's end, so checks made after
// advancing by this amount read resting positions and not the last moving frame.
constexpr double kSlide = OptionsView::kSlideSeconds + 0.01;

// Each test body runs once per device identifier. A test opens the dialog through the controller,
// reads presentation() while the clock stands still to see where an animation starts, then
// advances the loop and reads center(), alpha() or superview() for where it ended.
class OptionsDialogTest : public UiScreenTest, public testing::WithParamInterface<const char*> {
 protected:
  // The player and the stored control type are in place before the controller is created, so its
  // start-up already finds them.
  OptionsDialogTest() {
    world.makePlayer();
    UserDefaults::standardUserDefaults().setInteger(0, kControlTypeSetting);
    controller = TorvandaController::create(world.shellServices(settings));
    window = std::make_shared<Window>(rect_make(0, 0, w(), h()));
    window->setRootViewController(controller);
    loop.advance(3.2);  // splash, home, its cover gone
  }
  // The window goes first because it holds the controller as its root. Both are released while
  // settings, world and device still exist, since members are destroyed only after this body has
  // run.
  ~OptionsDialogTest() override {
    window.reset();
    controller.reset();
  }

  // Searching backwards from position 0 can only match at the very start, which makes this a
  // prefix test: "iPad7,5" gives 0 and so true, "iPhone8,1" gives npos and so false.
  bool tablet() const { return std::string(GetParam()).rfind("iPad", 0) == 0; }
  static float w() { return static_cast<float>(TorvandaController::w()); }
  static float h() { return static_cast<float>(TorvandaController::h()); }
  static float ips() { return TorvandaController::iphone_scale(); }
  // Does not move the clock, so the dialog comes back at the start of its entrance. A test that
  // needs it settled advances by kSlide itself.
  std::shared_ptr<OptionsView> open(int submenu) {
    controller->showSettingsWithActiveScreen(submenu);
    return controller->optionsView();
  }
  // The x of a panel's centre at rest, in the container's coordinates. Panels wait or end one
  // screen width to either side of it: with a container and a screen both 600 wide, rest is 300,
  // the left place -300 and the right place 900.
  static float middle(const OptionsView& options) { return options.container()->bounds().size.width / 2; }
  // Fires the button's action directly instead of sending a touch through the window, so whatever
  // lies above the button does not matter.
  static void tap(const std::shared_ptr<TDBlurredButton>& button) {
    button->sendActionsForControlEvents(kControlEventTouchUpInside);
  }

  // Members are built in the order they are declared, so the device is in force before the world,
  // the settings and the controller come into being. Keep it first.
  ScopedDevice device{GetParam()};
  PlayerWorld world{loop};
  RecordingSettings settings{loop};
  std::shared_ptr<TorvandaController> controller;
  std::shared_ptr<Window> window;
};

TEST_P(OptionsDialogTest, OpensOnItsSubmenuCentredWithoutASlideAndBackLeadsOutThroughTheMainMenu) {
  const struct {
    int submenu;
    std::string caption;
  } cases[] = {
      {OptionsView::kMainMenu, tablet() ? "SETTINGS" : ""},
      {OptionsView::kControlsPage, "STEERING AND CONTROLS"},
      {OptionsView::kPlayerPage, "YOUR DRIVER PROFILE"},
  };
  // All cases share one controller, and each ends with its dialog closed, so the next one opens
  // onto a clean screen.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.submenu);
    // Set before opening, because the player panel takes up the country it finds; the check after
    // back expects this value again.
    TDPlayer::currentPlayer().setCountry("FI");
    std::shared_ptr<OptionsView> options = open(c.submenu);
    // Kept as a shared pointer so that the panel can still be compared after the dialog has
    // closed.
    std::shared_ptr<View> first = options->displayedSubmenu();
    ASSERT_TRUE(first);
    // Read before the clock moves: a panel that was about to slide would stand a screen width away
    // here.
    EXPECT_EQ(first->presentation().center.x, middle(*options)) << "no slide for the first panel";
    EXPECT_EQ(first->presentation().alpha, 1);
    EXPECT_EQ(options->caption()->text(), c.caption);
    EXPECT_FALSE(options->backButton()->isHidden());
    // On opening it is the container that travels, carrying its panel along, while the whole
    // dialog fades in from alpha 0.
    EXPECT_GT(options->container()->presentation().center.x, w()) << "the container slides in from the right";
    EXPECT_EQ(options->presentation().alpha, 0);
    loop.advance(kSlide);
    EXPECT_EQ(options->alpha(), 1);
    EXPECT_EQ(options->container()->center().x, static_cast<float>(TorvandaController::w() / 2));
    EXPECT_EQ(options->container()->center().y, static_cast<float>(TorvandaController::h() / 2));

    if (c.submenu == OptionsView::kControlsPage) {
      EXPECT_EQ(first, options->controlsView());
      // Goes together with the end of this case, where one back from the controls panel closes the
      // dialog instead of leading to a main menu.
      EXPECT_TRUE(options->limitSubpage());
    }
    if (c.submenu == OptionsView::kPlayerPage) {
      // Back slides the main menu in from the left and the player panel, told to hide, keeps the
      // country it shows.
      TDPlayer::currentPlayer().setCountry("SE");
      options->back();
      // The displayed panel changes as soon as back is called, before the slide has run, so this
      // needs no advance.
      ASSERT_EQ(options->displayedSubmenu(), options->mainView());
      EXPECT_EQ(options->mainView()->presentation().center.x, middle(*options) - w()) << "from the left";
      // The player was switched to SE behind the panel's back, so finding FI again proves that
      // hiding the panel wrote its own country to the player. Had hiding done nothing, SE would
      // remain.
      EXPECT_EQ(TDPlayer::currentPlayer().country(), "FI");
      loop.advance(kSlide);
      EXPECT_EQ(options->mainView()->center().x, middle(*options));
      EXPECT_EQ(options->playerView()->center().x, middle(*options) + w()) << "pushed out to the right";
      EXPECT_EQ(options->caption()->text(), tablet() ? "SETTINGS" : "");
    }
    EXPECT_EQ(options->superview(), controller->view().get()) << "open until the last back";
    // From the main menu, or the controls panel opened alone, back closes the whole dialog.
    options->back();
    // The dialog leaves its superview only once its closing animation is over, hence the advance
    // before the check.
    loop.advance(kSlide);
    EXPECT_EQ(options->superview(), nullptr);
    // Closing does not clear the displayed panel. The main menu and player cases both end on the
    // main menu, the controls case on the panel it opened with.
    EXPECT_EQ(options->displayedSubmenu(), first == options->controlsView() ? first : options->mainView());
    if (c.submenu == OptionsView::kControlsPage) {
      // The first case did build a main menu, so a null here also shows that each opening gets a
      // dialog of its own.
      EXPECT_FALSE(options->mainView()) << "never built";
    }
  }
}

// Going deeper moves everything to the left: the new panel enters from the right and the main menu
// leaves on the left, the mirror image of back.
TEST_P(OptionsDialogTest, PanelsEnterFromTheRightTheCreditsWithoutACaption) {
  std::shared_ptr<OptionsView> options = open(OptionsView::kMainMenu);
  loop.advance(kSlide);
  tap(options->mainView()->creditsButton());
  std::shared_ptr<OptionsCreditsMenu> credits = options->creditsView();
  ASSERT_EQ(options->displayedSubmenu(), credits);
  EXPECT_EQ(options->caption()->text(), "");
  EXPECT_EQ(credits->presentation().center.x, middle(*options) + w()) << "from the right";
  loop.advance(kSlide);
  EXPECT_EQ(credits->center().x, middle(*options));
  EXPECT_EQ(options->mainView()->center().x, middle(*options) - w()) << "pushed out to the left";
  options->back();
  EXPECT_EQ(options->displayedSubmenu(), options->mainView());
  // Lets the return slide finish, so the next panel starts from a main menu at rest.
  loop.advance(kSlide);
  tap(options->mainView()->controlsButton());
  EXPECT_EQ(options->displayedSubmenu(), options->controlsView());
  EXPECT_EQ(options->caption()->text(), "STEERING AND CONTROLS");
  // A number without a panel must change nothing at all: both the panel and the caption are
  // checked, so that neither switches without the other.
  options->displaySubmenu(3);
  EXPECT_EQ(options->displayedSubmenu(), options->controlsView()) << "3 belongs to no panel";
  EXPECT_EQ(options->caption()->text(), "STEERING AND CONTROLS");
}

TEST_P(OptionsDialogTest, ASecondOpeningRemovesTheFirst) {
  std::shared_ptr<OptionsView> first = open(OptionsView::kMainMenu);
  // Opened without advancing the clock, so the first dialog is still on its way in. It has to be
  // gone at once, not after a closing slide.
  std::shared_ptr<OptionsView> second = open(OptionsView::kControlsPage);
  EXPECT_EQ(first->superview(), nullptr);
  EXPECT_EQ(second->superview(), controller->view().get());
  EXPECT_EQ(controller->optionsView(), second);
}

TEST_P(OptionsDialogTest, TheMainMenuRowsIconsAndInsets) {
  std::shared_ptr<OptionsView> options = open(OptionsView::kMainMenu);
  const OptionsMainView& menu = *options->mainView();
  // Two scales are in play: side margins and insets follow s on both devices, while the tablet's
  // row heights and steps follow d.
  const float s = ips(), d = TorvandaController::ipad_scale(), menuWidth = menu.bounds().size.width;
  EXPECT_EQ(menu.frame().origin.y, 20 * s);
  const float top = tablet() ? std::trunc(40 * d) : 0;
  // The step is cut to whole points before it is multiplied, so rows stay evenly spaced. With d at
  // 1.1, 65 * d is 71.5 and becomes 71, which puts the third row 142 below the first, not 143.
  const float step = tablet() ? std::trunc(65 * d) : std::trunc(54 * s);
  // Full rows keep 80 * s free on each side, and two half rows share that width around a gap of 5
  // * s. With s at 1 and a menu 480 wide, full is 320 and half 157.5: CREDITS spans 80 to 237.5
  // and RATE US! 242.5 to 400.
  const float full = menuWidth - 160 * s, half = (full - 5 * s) / 2;
  const float iconHeight = tablet() ? 60 * d : 50 * s;
  const float plainHeight = tablet() ? 60 * d : 36 * s;
  const struct {
    const char* what;
    std::shared_ptr<TDBlurredButton> button;
    std::string title;
    Rect frame;
    bool icon;
  } rows[] = {
      {"controls", menu.controlsButton(), "CONTROLS", rect_make(80 * s, top, full, iconHeight), true},
      {"sound", menu.soundButton(), "SOUND", rect_make(80 * s, top + step, full, iconHeight), true},
      {"player", menu.playerButton(), "PLAYER", rect_make(80 * s, top + 2 * step, full, iconHeight), true},
      {"credits", menu.creditsButton(), "CREDITS",
       tablet() ? rect_make(80 * s, top + 3 * step, full, iconHeight)
                : rect_make(80 * s, top + 3 * step, half, plainHeight),
       tablet()},
      {"rate", menu.rateButton(), "RATE US!",
       tablet() ? rect_make(80 * s, top + 4 * step, full, iconHeight)
                : rect_make(85 * s + half, top + 3 * step, half, plainHeight),
       tablet()},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const Rect frame = row.button->frame();
    EXPECT_NEAR(frame.origin.x, row.frame.origin.x, 0.01f);
    EXPECT_NEAR(frame.origin.y, row.frame.origin.y, 0.01f);
    EXPECT_NEAR(frame.size.width, row.frame.size.width, 0.01f);
    EXPECT_NEAR(frame.size.height, row.frame.size.height, 0.01f);
    EXPECT_EQ(row.button->titleForState(kControlStateNormal), row.title);
    EXPECT_EQ(row.button->contentEdgeInsets().left, 15 * s);
    EXPECT_EQ(row.button->contentEdgeInsets().right, 15 * s);
    EXPECT_EQ(static_cast<bool>(row.button->imageForState(kControlStateNormal)), row.icon);
    // Rows without an icon, the phone's two half rows, have no icon placement to check.
    if (!row.icon) continue;
    // The icon at the left end inside 12 points top and bottom, the title at the right end.
    EXPECT_EQ(row.button->contentHorizontalAlignment(), ContentHorizontalAlignment::Right);
    // This frame is in the button's own coordinates, so it is measured against the button's size
    // and not its place in the menu.
    const Rect icon = row.button->imageView()->frame();
    EXPECT_NEAR(icon.minX(), 10 * s, 0.5f);
    EXPECT_GE(icon.minY(), 12 * s - 0.5f);
    EXPECT_LE(icon.maxY(), frame.size.height - 12 * s + 0.5f);
    // Guards against an icon squeezed to almost nothing, which would still pass the position
    // checks above.
    EXPECT_GT(icon.size.width, 15);
    EXPECT_GT(row.button->titleLabel()->frame().minX(), icon.maxX());
    EXPECT_NEAR(row.button->titleLabel()->frame().maxX(), frame.size.width - 15 * s, 0.5f);
  }
  // Every row ends inside the menu.
  EXPECT_LE(menu.rateButton()->frame().maxY(), menu.bounds().size.height);
}

TEST_P(OptionsDialogTest, RateUsShowsTheStoresAddressAndTheControllerButtonSpeaksInGeneralWords) {
  RatingPrompt::sharedInstance().setRateURL("https://store.example/dustrek");
  std::shared_ptr<OptionsView> options = open(OptionsView::kMainMenu);
  loop.advance(kSlide);
  tap(options->mainView()->rateButton());
  ASSERT_TRUE(controller->alertsView());
  // The last subview is the topmost one, so this is the newest alert. The cast gives null for
  // another type of view, which the next assertion catches.
  auto shown = std::dynamic_pointer_cast<TDAlert>(controller->alertsView()->subviews().back());
  ASSERT_TRUE(shown);
  EXPECT_NE(shown->label()->text().find("https://store.example/dustrek"), std::string::npos);
  EXPECT_EQ(options->displayedSubmenu(), options->mainView()) << "the menu stays";

  // The alert is still open here; the action reaches the button all the same because tap()
  // bypasses touch handling.
  tap(options->mainView()->controlsButton());
  EXPECT_EQ(options->controlsView()->controllerButton()->titleForState(kControlStateNormal),
            tablet() ? "GAME CONTROLLER" : "CONTROLLER");
}

TEST_P(OptionsDialogTest, DownFromBackWalksTheMainMenuRowByRow) {
  std::shared_ptr<OptionsView> options = open(OptionsView::kMainMenu);
  loop.advance(kSlide);
  const std::shared_ptr<OptionsMainView> menu = options->mainView();
  ASSERT_TRUE(menu);
  window->setFocus(options->backButton());
  // RATE US! is left out because on the phone it sits beside CREDITS in the same row, so Down
  // cannot be expected to reach it on both devices.
  const std::vector<std::shared_ptr<TDBlurredButton>> rows = {menu->controlsButton(), menu->soundButton(),
                                                              menu->playerButton(), menu->creditsButton()};
  for (const auto& row : rows) {
    window->moveFocus(FocusDirection::Down);
    EXPECT_EQ(window->focusedControl(), std::static_pointer_cast<Control>(row))
        << row->titleForState(kControlStateNormal);
  }
  // Up again the same way, to back.
  for (auto it = rows.rbegin() + 1; it != rows.rend(); ++it) {
    // Starts one before the last row, since focus already rests on CREDITS: the stops are PLAYER,
    // SOUND and CONTROLS.
    window->moveFocus(FocusDirection::Up);
    EXPECT_EQ(window->focusedControl(), std::static_pointer_cast<Control>(*it));
  }
  window->moveFocus(FocusDirection::Up);
  EXPECT_EQ(window->focusedControl(), std::static_pointer_cast<Control>(options->backButton()));
}

INSTANTIATE_TEST_SUITE_P(Devices, OptionsDialogTest, testing::Values("iPhone8,1", "iPad7,5"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           // The name comes from the position in Values, so the order there
                           // matters. A third device would also be called Tablet, and GoogleTest
                           // rejects duplicate names.
                           return std::string(info.index == 0 ? "Phone" : "Tablet");
                         });

}  // namespace
