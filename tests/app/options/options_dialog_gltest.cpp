// The options dialog as the player sees it on a phone and a tablet (headless GL, hand-driven clock):
// the main menu's titled buttons with their icons at the left end and the back arrow, the controls
// panel's scheme, picture and buttons, the layout editor over the dialog, the sensitivity dialog with the
// chosen button lit, and the controller notice with its pad.
#include <gtest/gtest.h>

#include <string>

#include "app/options/controls/options_hud.h"
#include "app/options/game_controller_alert.h"
#include "app/options/options_controls_menu.h"
#include "app/options/options_main_view.h"
#include "app/options/options_steering_sensitivity.h"
#include "app/options/options_view.h"
#include "app/shell/settings_keys.h"
#include "app/shell/torvanda_controller.h"
#include "app/toolkit/td_blurred_button.h"
#include "app/toolkit/td_select.h"
#include "app/toolkit/td_zooming_button.h"
#include "common/resources/game_resources.h"
#include "platform/foundation/user_defaults.h"
#include "tests/support/device_pictures_test.h"
#include "tests/support/picture_ink.h"
#include "ui/image_view.h"
#include "ui/label.h"

namespace {

// The whole controller view is drawn into an image, and the tests judge it by counting pixels of a
// given colour class inside the rectangle of one view. The small predicates here define the colour
// classes, pixels_of turns a view's frame into picture pixels, and ink returns the count and
// extent of the matches. A test opens a page of the dialog, advances the loop past the slide or
// fade, and only then draws, since an earlier picture would catch views in motion. The suite runs
// once on a phone and once on a tablet, so most counts are lower bounds that both must reach.
bool dialog_white(const UIImage::Pixel& p) { return p.r > 200 && p.g > 200 && p.b > 200; }
// The selected button's blue backing.
bool dialog_selected_blue(const UIImage::Pixel& p) { return p.b > 200 && p.g > 170 && p.r < 60; }
// The selector's cyan text.
bool dialog_cyan(const UIImage::Pixel& p) { return p.b > 180 && p.g > 160 && p.r < 120; }
// Cannot match the selected button's backing, whose blue lies above 200, so on a lit button it
// picks out the title alone.
bool dialog_dark(const UIImage::Pixel& p) { return p.r < 70 && p.g < 70 && p.b < 80; }
// The comparisons are strict, so rectangles that merely share an edge do not overlap: spans 0 to
// 100 and 100 to 200 fail at 100 < 100.
bool dialog_overlap(const Rect& a, const Rect& b) {
  return a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY() && b.minY() < a.maxY();
}

class OptionsDialogPicturesTest : public DevicePicturesTest {
 protected:
  // The base set-up comes first, and the scheme is stored before the controller exists. Scheme 0
  // is one of those that offer ADJUST SENSITIVITY, which the tests below look at and press.
  void SetUp() override {
    DevicePicturesTest::SetUp();
    UserDefaults::standardUserDefaults().setInteger(0, kControlTypeSetting);
    controller = TorvandaController::create(world.shellServices(settings));
    loop.advance(3.2);  // splash, home, its cover gone
  }
  // Comes back only after the slide has ended, so the caller can draw or measure at once.
  std::shared_ptr<OptionsView> open(int submenu) {
    controller->showSettingsWithActiveScreen(submenu);
    loop.advance(OptionsView::kSlideSeconds + 0.01);
    return controller->optionsView();
  }
  // Counts whatever is visible in the view's rectangle, including anything drawn over it, because
  // it reads the finished picture and not the view.
  int inkOf(const UIImage& image, const View& view, const PixelTest& test) const {
    return ink(image, pixels_of(view, *controller->view()), test).count;
  }
  // Null if no dialog is up or the topmost one is of another type.
  template <typename Dialog>
  std::shared_ptr<Dialog> shownDialog() const {
    if (!controller->alertsView() || controller->alertsView()->subviews().empty()) return nullptr;
    return std::dynamic_pointer_cast<Dialog>(controller->alertsView()->subviews().back());
  }

  std::shared_ptr<TorvandaController> controller;
};

TEST_P(OptionsDialogPicturesTest, TheMainMenuShowsTitledButtonsIconsAndTheBackArrow) {
  std::shared_ptr<OptionsView> options = open(OptionsView::kMainMenu);
  std::shared_ptr<UIImage> image = draw(*controller->view(), "options_main_menu");
  ASSERT_TRUE(image);
  const View& root = *controller->view();
  const OptionsMainView& menu = *options->mainView();
  for (const auto& button : {menu.controlsButton(), menu.soundButton(), menu.playerButton(),
                             menu.creditsButton(), menu.rateButton()}) {
    SCOPED_TRACE(button->titleForState(kControlStateNormal));
    const Rect frame = pixels_of(*button, root);
    // One pixel of slack for rounding when points become pixels.
    EXPECT_LE(frame.maxY(), h() + 1) << "on screen";
    EXPECT_GE(frame.minX(), 0);
    EXPECT_GT(inkOf(*image, *button->titleLabel(), dialog_white), 40) << "the title";
    // A button without an image has only its title checked.
    if (!button->imageForState(kControlStateNormal)) continue;
    // The icon's white in the left quarter, apart from the title.
    const Rect left = rect_make(frame.minX(), frame.minY(), frame.size.width / 4, frame.size.height);
    // The count shows that there is an icon. Its rightmost white column must also lie left of the
    // title's frame, so a title reaching into this quarter would fail the check below instead of
    // passing for an icon.
    const Ink icon = ink(*image, left, dialog_white);
    EXPECT_GT(icon.count, 40) << "the icon";
    EXPECT_LT(static_cast<float>(icon.x1), pixels_of(*button->titleLabel(), root).minX());
  }
  EXPECT_GT(inkOf(*image, *options->backButton(), dialog_white), 20) << "the back arrow";
  // On the main menu the caption is looked for on the tablet only; the controls page checks it on
  // both devices.
  if (isTablet()) {
    EXPECT_GT(inkOf(*image, *options->caption(), dialog_white), 60) << "SETTINGS";
  }
  EXPECT_TRUE(missedImages.empty());
}

TEST_P(OptionsDialogPicturesTest, TheControlsPanelShowsTheSchemeItsPictureAndItsButtons) {
  std::shared_ptr<OptionsView> options = open(OptionsView::kControlsPage);
  std::shared_ptr<OptionsControlsMenu> panel = options->controlsView();
  ASSERT_TRUE(panel);
  std::shared_ptr<UIImage> image = draw(*controller->view(), "options_controls");
  ASSERT_TRUE(image);
  EXPECT_GT(inkOf(*image, *options->caption(), dialog_white), 60) << "the caption";
  EXPECT_GT(inkOf(*image, *panel->typeSelect()->countLabel(), dialog_cyan), 40) << "the scheme's name";
  EXPECT_GT(inkOf(*image, *panel->typeImage(), dialog_white), 200) << "the layout's picture";
  for (const auto& button : {panel->adjustButton(), panel->sensitivityButton(), panel->controllerButton()}) {
    const Rect frame = pixels_of(*button, *controller->view());
    EXPECT_LE(frame.maxY(), h() + 1);
    EXPECT_LE(frame.maxX(), w() + 1);
    EXPECT_GT(inkOf(*image, *button->titleLabel(), dialog_white), 30)
        << button->titleForState(kControlStateNormal);
  }
  // Frames are compared in points here, as laid out; the checks further down work in picture
  // pixels.
  EXPECT_FALSE(dialog_overlap(panel->controllerButton()->frame(), panel->adjustButton()->frame()));
  EXPECT_FALSE(dialog_overlap(panel->controllerButton()->frame(), panel->sensitivityButton()->frame()));
  // Room of at least four points between the picture's white and CUSTOMIZE LAYOUT and between the two
  // buttons, of eight below ADJUST SENSITIVITY to the screen's bottom edge.
  const View& root = *controller->view();
  // Four points in picture pixels. For example, 1334 pixels across 667 points make two pixels a
  // point and a gap of 8.
  const float gap = 4 * static_cast<float>(image->pixelWidth()) / static_cast<float>(TorvandaController::w());
  // Measures the white actually drawn and not the image view's frame, so empty margins in the
  // picture do not count against the gap.
  const Ink picture = ink(*image, pixels_of(*panel->typeImage(), root), dialog_white);
  const Rect adjust = pixels_of(*panel->adjustButton(), root);
  const Rect sensitivity = pixels_of(*panel->sensitivityButton(), root);
  EXPECT_LE(static_cast<float>(picture.y1) + gap, adjust.minY()) << "the picture over CUSTOMIZE LAYOUT";
  EXPECT_LE(adjust.maxY() + gap, sensitivity.minY());
  // Twice the gap gives the eight points.
  EXPECT_LE(sensitivity.maxY() + 2 * gap, static_cast<float>(image->pixelHeight())) << "ADJUST SENSITIVITY";
  EXPECT_TRUE(missedImages.empty());
}

TEST_P(OptionsDialogPicturesTest, TheLayoutEditorCoversTheDialogAndIsMadeOnce) {
  // Loaded before the press that makes the editor, because the sizes of its boxes come from the
  // HUD atlas.
  res_load_hud_resources();
  std::shared_ptr<OptionsView> options = open(OptionsView::kControlsPage);
  options->controlsView()->adjustButton()->sendActionsForControlEvents(kControlEventTouchUpInside);
  std::shared_ptr<OptionsHud> hud = options->hudView();
  ASSERT_TRUE(hud);
  EXPECT_EQ(hud->superview(), options.get());
  // The last subview is drawn on top of its siblings.
  EXPECT_EQ(options->subviews().back(), hud) << "over everything";
  EXPECT_EQ(hud->frame().size.width, options->bounds().size.width);
  // Hiding takes the editor out of the dialog once the second has passed, yet the dialog keeps the
  // object: the next press must put the same one back.
  hud->hide();
  loop.advance(1);
  EXPECT_EQ(hud->superview(), nullptr);
  options->controlsView()->adjustButton()->sendActionsForControlEvents(kControlEventTouchUpInside);
  EXPECT_EQ(options->hudView(), hud) << "reused";
  EXPECT_EQ(hud->superview(), options.get());
}

TEST_P(OptionsDialogPicturesTest, TheSensitivityDialogLightsTheStoredChoice) {
  // 2 is the value of MEDIUM. It is written before the dialog is opened, so the lit button can
  // only come from the stored value.
  UserDefaults::standardUserDefaults().setInteger(2, kControlSensitivitySetting);
  std::shared_ptr<OptionsView> options = open(OptionsView::kControlsPage);
  options->controlsView()->sensitivityButton()->sendActionsForControlEvents(kControlEventTouchUpInside);
  std::shared_ptr<OptionsSteeringSensitivity> dialog = shownDialog<OptionsSteeringSensitivity>();
  ASSERT_TRUE(dialog);
  loop.advance(TDAlert::kAnimationSeconds + 0.01);
  std::shared_ptr<UIImage> image = draw(*controller->view(), "options_sensitivity");
  ASSERT_TRUE(image);
  EXPECT_GT(inkOf(*image, *dialog->titleLabel(), dialog_white), 150) << "the title";
  // Cut in by 4 pixels on each side so that the button's rim stays out of the share computed
  // below.
  const Rect medium = inset(pixels_of(*dialog->mediumButton(), *controller->view()), 4);
  // More than half of the area must be blue, which leaves room for the title. An interior of 200
  // by 60 pixels would need over 6000.
  EXPECT_GT(ink(*image, medium, dialog_selected_blue).count,
            static_cast<int>(medium.size.width * medium.size.height) / 2)
      << "MEDIUM lit";
  EXPECT_GT(ink(*image, medium, dialog_dark).count, 15) << "its dark title";
  for (const auto& other : {dialog->lowButton(), dialog->highButton()}) {
    // Exactly zero: a single pixel of the selected blue in another button fails.
    EXPECT_EQ(inkOf(*image, *other, dialog_selected_blue), 0);
    EXPECT_GT(inkOf(*image, *other->titleLabel(), dialog_white), 15);
  }
  EXPECT_GT(inkOf(*image, *dialog->noteLabel(), dialog_white), 100) << "the note";
  const Rect close = pixels_of(*dialog->cancelButton(), *controller->view());
  EXPECT_LE(close.maxY(), h() + 1);
  EXPECT_GT(close.minY(), pixels_of(*dialog->noteLabel(), *controller->view()).maxY())
      << "CLOSE under the note";
  EXPECT_TRUE(missedImages.empty());
}

TEST_P(OptionsDialogPicturesTest, TheControllerNoticeShowsAPadItsLineAndOk) {
  std::shared_ptr<OptionsView> options = open(OptionsView::kControlsPage);
  options->controlsView()->controllerButton()->sendActionsForControlEvents(kControlEventTouchUpInside);
  std::shared_ptr<GameControllerAlert> notice = shownDialog<GameControllerAlert>();
  ASSERT_TRUE(notice);
  loop.advance(GameControllerAlert::kFadeSeconds + 0.01);
  std::shared_ptr<UIImage> image = draw(*controller->view(), "options_controller_notice");
  ASSERT_TRUE(image);
  const Rect pad = pixels_of(*notice->picture(), *controller->view());
  // The bar is a fifth of the picture's area and not a fixed count, so it grows with the size the
  // notice has on each device.
  const int light =
      ink(*image, pad, [](const UIImage::Pixel& p) { return p.r > 190 && p.g > 195 && p.b > 200; }).count;
  EXPECT_GT(light, static_cast<int>(pad.size.width * pad.size.height) / 5) << "the pad's body";
  EXPECT_GT(
      ink(*image, pad, [](const UIImage::Pixel& p) { return p.r > 200 && p.g < 110 && p.b < 140; }).count, 30)
      << "a red face button";
  const Rect line = pixels_of(*notice->noticeLabel(), *controller->view());
  EXPECT_GT(ink(*image, line, dialog_white).count, 200) << "the notice";
  EXPECT_LE(line.maxX(), w() + 1);
  const Rect ok = pixels_of(*notice->cancelButton(), *controller->view());
  // The one pixel lets OK begin right where the line's frame ends.
  EXPECT_GE(ok.minY(), line.maxY() - 1) << "OK under the line";
  EXPECT_LE(ok.maxY(), h() + 1);
  EXPECT_TRUE(missedImages.empty());
}

// The test names rely on the order of the values: index 0 becomes Phone and any other Tablet. A
// third device would need its own name, because googletest requires the names in a suite to be
// unique.
INSTANTIATE_TEST_SUITE_P(Devices, OptionsDialogPicturesTest, testing::Values("iPhone8,1", "iPad7,5"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           return std::string(info.index == 0 ? "Phone" : "Tablet");
                         });

}  // namespace
