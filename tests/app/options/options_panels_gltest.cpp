// The options' sound and credits panels as the player sees them on a phone and a tablet (headless
// GL, hand-driven clock): both captions, and each slider with its end icons, the highlighted track
// left of the thumb and the thumb where the stored volume puts it; the credits' logo and lines.
#include <gtest/gtest.h>

#include "app/options/options_credits_menu.h"
#include "app/options/options_main_view.h"
#include "app/options/options_sound_menu.h"
#include "app/options/options_view.h"
#include "app/shell/settings_keys.h"
#include "app/shell/torvanda_controller.h"
#include "app/toolkit/td_blurred_button.h"
#include "tests/support/device_pictures_test.h"
#include "tests/support/picture_ink.h"
#include "ui/label.h"
#include "ui/slider.h"

namespace {

// All three channels must be high, which keeps the blue of the filled track out of the count of
// icons, thumb and text.
bool sound_white(const UIImage::Pixel& p) { return p.r > 200 && p.g > 200 && p.b > 200; }
// The filled track's blue.
bool sound_track_blue(const UIImage::Pixel& p) { return p.b > 150 && p.r < 130 && p.b > p.r + 60; }

// Starts the app as far as the home screen, opens the options, taps into a panel and draws the
// controller's whole view. Checks are made on the picture's pixels inside the areas of the panel's
// views.
class OptionsPanelPicturesTest : public DevicePicturesTest {
 protected:
  void SetUp() override {
    DevicePicturesTest::SetUp();
    controller = TorvandaController::create(world.shellServices(settings));
    loop.advance(3.2);  // splash, home, its cover gone
  }
  // Runs the clock just past the slide's length, so the menu is at rest before a button in it is
  // tapped.
  std::shared_ptr<OptionsView> openOptions() {
    controller->showSettingsWithActiveScreen(OptionsView::kMainMenu);
    loop.advance(OptionsView::kSlideSeconds + 0.01);
    return controller->optionsView();
  }
  // The main menu's button tapped and the panel's entrance over.
  void choose(const std::shared_ptr<TDBlurredButton>& button) {
    button->sendActionsForControlEvents(kControlEventTouchUpInside);
    loop.advance(OptionsView::kSlideSeconds + 0.01);
  }
  std::shared_ptr<TorvandaController> controller;
};

TEST_P(OptionsPanelPicturesTest, CaptionsSlidersIconsAndTheStoredVolumes) {
  // Stored before the panel opens, because the sliders take their values when it is shown. Two
  // different volumes also put the two thumbs in different places.
  settings.setFloat(0.25f, kSfxVolumeSetting);
  settings.setFloat(0.75f, kMusicVolumeSetting);
  std::shared_ptr<OptionsView> options = openOptions();
  choose(options->mainView()->soundButton());
  std::shared_ptr<OptionsSoundMenu> panel = options->soundView();
  ASSERT_TRUE(panel);
  std::shared_ptr<UIImage> image = draw(*controller->view(), "options_sound_panel");
  ASSERT_TRUE(image);
  const View& root = *controller->view();

  for (const auto& caption : {panel->sfxCaption(), panel->musicCaption()})
    EXPECT_GT(ink(*image, pixels_of(*caption, root), sound_white).count, 40) << caption->text();
  for (const auto& slider : {panel->sfxSlider(), panel->musicSlider()}) {
    const Rect area = pixels_of(*slider, root);
    EXPECT_LE(area.maxY(), h() + 1);
    // The thumb's centre in picture pixels. thumbRect is in the slider's own points and is scaled
    // by drawn width over bounds width: with a slider 200 wide drawn 400 pixels wide, a thumb at x
    // 40 and 20 wide has its centre at 50, so 100 pixels right of the area's left edge.
    const float thumb = area.origin.x + (slider->thumbRect().origin.x + slider->thumbRect().size.width / 2) *
                                            area.size.width / slider->bounds().size.width;
    // The split runs through the thumb's centre, so each side holds part of the thumb as well as
    // its icon.
    const Rect left = rect_make(area.origin.x, area.origin.y, thumb - area.origin.x, area.size.height);
    const Rect right = rect_make(thumb, area.origin.y, area.maxX() - thumb, area.size.height);
    const Ink blue = ink(*image, area, sound_track_blue);
    EXPECT_GT(blue.count, 20) << "the filled track";
    // x1 is the right end of the blue found anywhere in the slider. The 4 pixels are slack for
    // blended pixels around the thumb's centre.
    EXPECT_LT(blue.x1, thumb + 4) << "blue only left of the thumb";
    EXPECT_GT(ink(*image, left, sound_white).count, 10) << "the quiet icon";
    EXPECT_GT(ink(*image, right, sound_white).count, 40) << "the thumb and the loud icon";
  }
  EXPECT_TRUE(missedImages.empty());
}

TEST_P(OptionsPanelPicturesTest, CreditsShowTheLogoAndTheLinesInsideThePanel) {
  std::shared_ptr<OptionsView> options = openOptions();
  choose(options->mainView()->creditsButton());
  std::shared_ptr<OptionsCreditsMenu> panel = options->creditsView();
  ASSERT_TRUE(panel);
  loop.advance(1.5);  // the entrance
  EXPECT_EQ(panel->credits()->alpha(), 1);
  // A negative offset places the top of the content 60 points below the top of the list once the
  // entrance has ended.
  EXPECT_EQ(panel->credits()->contentOffset().y, -60);
  std::shared_ptr<UIImage> image = draw(*controller->view(), "options_credits");
  ASSERT_TRUE(image);
  const View& root = *controller->view();
  const Rect logo = pixels_of(*panel->logo(), root);
  // The green band from 110 to 170 and the low blue pick out orange: white text fails on blue, and
  // a pure red fails on green.
  EXPECT_GT(ink(*image, logo,
                [](const UIImage::Pixel& p) { return p.r > 200 && p.g > 110 && p.g < 170 && p.b < 90; })
                .count,
            50)
      << "the logo's orange stripe";
  EXPECT_GE(logo.origin.y, 0);
  const Rect list = pixels_of(*panel->credits(), root);
  const Ink text = ink(*image, list, sound_white);
  EXPECT_GT(text.count, 300) << "the credit lines";
  // A count alone could come from one dense line. The height of the area covered by white pixels
  // shows that the text is spread down the list.
  EXPECT_GT(text.height(), list.size.height / 3) << "lines down the list";
  EXPECT_TRUE(missedImages.empty());
}

INSTANTIATE_TEST_SUITE_P(Devices, OptionsPanelPicturesTest, testing::Values("iPhone8,1", "iPad7,5"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           return std::string(info.index == 0 ? "Phone" : "Tablet");
                         });

}  // namespace
