// What the player sees of the toolkit's dialogs and controls, drawn with GL on a phone and a tablet:
// an alert over the home screen, the garage's purchase alert, every button style, a segmented
// control and a plus/minus select.
#include <gtest/gtest.h>

#include <string>

#include "app/shell/td_gui_helper.h"
#include "app/shell/torvanda_controller.h"
#include "app/toolkit/purchase_alert.h"
#include "app/toolkit/td_alert.h"
#include "app/toolkit/td_select.h"
#include "tests/support/device_pictures_test.h"
#include "tests/support/picture_ink.h"
#include "ui/button.h"
#include "ui/image_view.h"
#include "ui/label.h"
#include "ui/segmented_control.h"

namespace {

// Reads a pixel as white lettering only when all three channels pass 205, so half-blended letter
// edges stay uncounted and the thresholds below speak of solid strokes.
bool white_text(const UIImage::Pixel& p) { return p.r > 205 && p.g > 205 && p.b > 205; }
bool dark_text(const UIImage::Pixel& p) { return p.r < 70 && p.g < 70 && p.b < 70; }
// Blue has to lead red by more than 60 but may sit close to green: (40, 120, 220) passes, while
// white and the greys fail because their red equals their blue.
bool glossy_blue(const UIImage::Pixel& p) { return p.b > 150 && p.b > p.r + 60 && p.g > 70; }
bool glossy_green(const UIImage::Pixel& p) { return p.g > 120 && p.g > p.r + 25 && p.g > p.b + 60; }
bool glossy_red(const UIImage::Pixel& p) { return p.r > 150 && p.r > p.g + 80 && p.r > p.b + 80; }
// There is no upper limit, so white lettering on a grey button counts towards its body as well.
bool light_grey(const UIImage::Pixel& p) {
  return p.r > 160 && std::abs(p.r - p.g) < 14 && std::abs(p.g - p.b) < 16;
}
bool dark_grey(const UIImage::Pixel& p) {
  return p.r > 30 && p.r < 110 && std::abs(p.r - p.g) < 14 && std::abs(p.g - p.b) < 16;
}
// The forest manager's green jacket and the mechanic's orange overalls.
bool jacket_green(const UIImage::Pixel& p) { return p.g > 70 && p.g > p.r + 30 && p.g > p.b + 20; }
// The two gaps force the order red, green, blue: (220, 130, 40) passes, but a pure red such as
// (220, 0, 0) fails because its green does not lead its blue.
bool overall_orange(const UIImage::Pixel& p) { return p.r > 150 && p.r > p.g + 50 && p.g > p.b + 40; }
// Each channel may stray by at most 13 from the band's colour (83, 138, 164), which leaves room
// for blending but not for another blue.
bool caption_band(const UIImage::Pixel& p) {
  return std::abs(p.r - 0x53) < 14 && std::abs(p.g - 0x8A) < 14 && std::abs(p.b - 0xA4) < 14;
}
// The select's text colour 0x2AD5FA, or (42, 213, 250), passes; the low limit on red keeps white
// out.
bool select_cyan(const UIImage::Pixel& p) { return p.b > 180 && p.g > 160 && p.r < 120; }

// Runs each test once per device name. The alert tests show their alert through the controller and
// draw its whole view, while the control tests draw a bare stage() instead; both then count pixels
// of an expected colour inside the rectangle where a control should be.
class ToolkitPicturesTest : public DevicePicturesTest {
 protected:
  void SetUp() override {
    DevicePicturesTest::SetUp();
    controller = TorvandaController::create(world.shellServices(settings));
    // The alert tests also look at what lies behind the alert, so the start-up sequence has to be
    // over before they begin.
    loop.advance(3.2);  // splash, home, its cover gone
  }
  // A plain grey screen for controls to stand on.
  std::shared_ptr<View> stage() {
    auto screen = std::make_shared<View>(rect_make(0, 0, w(), h()));
    // Opaque grey of 0.35 * 255, about 89 in each channel; the select test expects this very value
    // outside its control.
    screen->setBackgroundColor(Color::white(0.35f, 1));
    return screen;
  }

  std::shared_ptr<TorvandaController> controller;
};

// The rectangles come from the alert's own views, converted to the root view's pixels, so the same
// checks hold for the different layouts of both devices.
TEST_P(ToolkitPicturesTest, AnAlertShowsItsFigureCaptionMessageAndButtonsOverAFrostedBackdrop) {
  auto alert = std::make_shared<TDAlert>(TDAlert::Content{
      .message = "Your first rally starts in the forest. Win a stage to earn cash for upgrades.",
      .caption = "Welcome to the team",
      .cancelLabel = "Later",
      .confirmLabel = "Continue",
      .figure = 1});
  controller->showAlert(alert, 0);
  // Goes just past the animation's end, so that positions and opacity are at rest when they are
  // measured.
  loop.advance(TDAlert::kAnimationSeconds + 0.01);
  ASSERT_TRUE(alert->isDisplayed());
  const View& root = *controller->view();
  std::shared_ptr<UIImage> image = draw(*controller->view(), "alert");
  ASSERT_TRUE(image);

  const Rect figure = pixels_of(*alert->figureView(), root);
  const Ink jacket = ink(*image, figure, jacket_green);
  // The limits scale with the view: a figure of 160 by 240 pixels needs more than 4800 green ones.
  EXPECT_GT(jacket.count, figure.size.width * figure.size.height / 8);
  // Shows that the green counted above belongs to the figure and not to the home screen: the upper
  // strip to its left, ending 2 pixels before it, has none.
  EXPECT_EQ(ink(*image, rect_make(0, 0, figure.minX() - 2, h() / 2), jacket_green).count, 0);

  // The caption's white letters on its dark band over the figure's lower part.
  const Rect caption = pixels_of(*alert->captionLabel(), root);
  // Together with the next check this puts the caption's middle in the lower half of the figure:
  // for a figure from 100 to 300, between 200 and 300.
  EXPECT_LT(caption.midY(), figure.maxY());
  EXPECT_GT(caption.midY(), figure.midY());
  const Ink captionText = ink(*image, caption, white_text);
  EXPECT_GT(captionText.count, 80);
  // The count alone could come from a few thick letters; the spread shows that the text runs
  // across more than half of the label.
  EXPECT_GT(captionText.width(), caption.size.width / 2);
  const Rect message = pixels_of(*alert->label(), root);
  // Allows the message to reach up to 2 pixels into the caption's rectangle.
  EXPECT_GT(message.minY(), caption.maxY() - 2);
  EXPECT_GT(ink(*image, message, white_text).count, 100);

  // Grey cancel left of a blue confirm, both titled in dark capitals.
  const Rect cancel = pixels_of(*alert->cancelButton(), root);
  const Rect confirm = pixels_of(*alert->confirmButton(), root);
  EXPECT_LT(cancel.maxX(), confirm.minX());
  // The inset keeps the button's edges out of the count, and asking for a third of the full area
  // leaves room for the title: a 120 by 40 button needs more than 1600 pixels.
  EXPECT_GT(ink(*image, inset(cancel, 6), light_grey).count, cancel.size.width * cancel.size.height / 3);
  EXPECT_GT(ink(*image, inset(confirm, 6), glossy_blue).count, confirm.size.width * confirm.size.height / 3);
  EXPECT_GT(ink(*image, inset(cancel, 6), dark_text).count, 30);
  EXPECT_GT(ink(*image, inset(confirm, 6), dark_text).count, 30);

  // The home screen behind is darkened and blurred: no bright pixel, and its neighbours differ
  // little along a row.
  const int row = static_cast<int>(h() / 2);
  int brightest = 0, sharpest = 0;
  // Starts at 1 because each pixel is compared with its left neighbour, and stops 4 pixels before
  // the figure, whose outline would count as a sharp step.
  for (int x = 1; x < static_cast<int>(figure.minX()) - 4; ++x) {
    const UIImage::Pixel p = image->pixelAt(x, row), q = image->pixelAt(x - 1, row);
    brightest = std::max(brightest, p.r);
    sharpest = std::max(sharpest, std::abs(p.r - q.r));
  }
  EXPECT_LT(brightest, 170);
  // A blur spreads an edge out: a rise of 150 over five pixels gives steps of 30 and passes, while
  // a single jump of 60 fails.
  EXPECT_LT(sharpest, 40);
}

TEST_P(ToolkitPicturesTest, APurchaseAlertShowsTheMechanicTheCaptionBandAndItsTwoButtons) {
  auto alert = std::make_shared<PurchaseAlert>("Buy the Rallye GT?", "It costs 45,000 cash.", 5,
                                               PurchaseAlert::kCarPurchase);
  // The empty weak pointer leaves the alert without a delegate; nothing is tapped here, so no
  // answer has to be delivered.
  controller->showAlert(alert, std::weak_ptr<TDAlertDelegate>());
  loop.advance(TDAlert::kAnimationSeconds + 0.01);
  const View& root = *controller->view();
  std::shared_ptr<UIImage> image = draw(*controller->view(), "purchase_alert");
  ASSERT_TRUE(image);

  const Rect figure = pixels_of(*alert->figureView(), root);
  EXPECT_GT(ink(*image, figure, overall_orange).count, figure.size.width * figure.size.height / 8);
  const Rect caption = pixels_of(*alert->captionLabel(), root);
  // The band itself is counted here, not just its letters; a third of the label is enough because
  // the lettering covers part of it.
  EXPECT_GT(ink(*image, caption, caption_band).count, caption.size.width * caption.size.height / 3);
  EXPECT_GT(ink(*image, caption, white_text).count, 60);
  const Rect message = pixels_of(*alert->label(), root);
  EXPECT_GT(ink(*image, message, white_text).count, 30);
  EXPECT_LT(message.maxY(), pixels_of(*alert->cancelButton(), root).minY());
  const Rect purchase = pixels_of(*alert->confirmButton(), root);
  const Rect cancel = pixels_of(*alert->cancelButton(), root);
  EXPECT_LT(cancel.maxX(), purchase.minX()) << "CANCEL left of PURCHASE";
  EXPECT_GT(ink(*image, inset(purchase, 6), glossy_blue).count,
            purchase.size.width * purchase.size.height / 3);
  EXPECT_GT(ink(*image, inset(cancel, 6), light_grey).count, cancel.size.width * cancel.size.height / 3);
  EXPECT_GT(purchase.minY(), figure.midY());
}

TEST_P(ToolkitPicturesTest, EachButtonStyleShowsItsArtwork) {
  std::shared_ptr<View> screen = stage();
  TDGUIHelper& helper = TDGUIHelper::sharedInstance();
  // The order matters: the lock check below takes the unlock button as rows[4], so a row added
  // above it would shift that index. Style 5 is left out because it has no body colour to count,
  // and is checked separately.
  const struct {
    const char* title;
    std::shared_ptr<Button> button;
    PixelTest body;
  } rows[] = {
      {"green", helper.buttonWithStyle(0, 0.6f, 200), glossy_green},
      {"blue", helper.buttonWithStyle(1, 0.6f, 200), glossy_blue},
      {"dark", helper.buttonWithStyle(2, 0.6f, 200), dark_grey},
      {"grey", helper.buttonWithStyle(3, 0.6f, 200), light_grey},
      {"unlock", helper.buttonWithStyle(4, 0.6f, 200), glossy_green},
      {"red", helper.buttonWithStyle(6, 0.6f, 200), glossy_red},
      {"big green", helper.greenButtonWithScale(0.6f, 200), glossy_green},
      {"big grey", helper.greyButtonWithScale(0.6f, 200), light_grey},
      {"inset", helper.insetButtonWithStyle(0, 0.6f, 200), glossy_blue},
  };
  float y = 10;
  float x = 20;
  for (const auto& row : rows) {
    row.button->setTitle(row.title, kControlStateNormal);
    const Size shown = row.button->frame().size;
    // Starts a new column when the button would come within 10 of the bottom: with a height of
    // 375, a button 30 high at y = 340 would end at 370, past 365, and moves to the top of the
    // next column.
    if (y + shown.height > h() - 10) {
      y = 10;
      x += 240;
    }
    // Moving the centre leaves the size as the helper made it; a button 200 wide at x = 20 is
    // centred on 120.
    row.button->setCenter({x + shown.width / 2, y + shown.height / 2});
    screen->addSubview(row.button);
    y += shown.height + 8;
  }
  auto plain = helper.buttonWithStyle(5, 0.6f, 200);
  plain->setTitle("plain", kControlStateNormal);
  // x still holds the last column used, so the plain button stands one column further right, where
  // no other button's colours can enter its area.
  plain->setCenter({x + 240 + 100, 40});
  screen->addSubview(plain);
  std::shared_ptr<UIImage> image = draw(*screen, "button_styles");
  ASSERT_TRUE(image);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.title);
    const Rect body = inset(pixels_of(*row.button, *screen), 6);
    EXPECT_GT(ink(*image, body, row.body).count, body.size.width * body.size.height / 3);
  }
  // The unlock button's lock in its left cap.
  const Rect unlock = pixels_of(*rows[4].button, *screen);
  // Looks only at a strip 30 pixels wide near the left end, so that the title's white letters
  // further right are not taken for the lock.
  EXPECT_GT(ink(*image, rect_make(unlock.minX() + 8, unlock.minY() + 8, 30, unlock.size.height - 16),
                [](const UIImage::Pixel& p) { return p.r > 220 && p.g > 220 && p.b > 200; })
                .count,
            40);
  // The plain style has no background: only the screen's grey around its title.
  const Rect plainArea = pixels_of(*plain, *screen);
  // Neutral colours have equal red and blue, so the grey screen and a white or dark title count as
  // nothing, while a blue body such as (40, 120, 220) would show a gap of 180.
  EXPECT_EQ(ink(*image, plainArea, [](const UIImage::Pixel& p) { return std::abs(p.r - p.b) > 20; }).count,
            0);
}

TEST_P(ToolkitPicturesTest, ASegmentedControlShowsItsSelectedSegmentInBlue) {
  std::shared_ptr<View> screen = stage();
  std::shared_ptr<SegmentedControl> control = TDGUIHelper::sharedInstance().segmentedControlWithItems(
      {"Day", "Dusk", "Night"}, rect_make(40, 40, 330, 40));
  screen->addSubview(control);
  std::shared_ptr<UIImage> image = draw(*screen, "segmented_control");
  ASSERT_TRUE(image);
  for (int segment = 0; segment < 3; ++segment) {
    SCOPED_TRACE(segment);
    // Three equal segments share the width of 330, starting at 40, 150 and 260. The inset keeps a
    // neighbour's blue out of the zero count below.
    const Rect area = inset(rect_make(40 + 110.0f * static_cast<float>(segment), 40, 110, 40), 6);
    const Ink blue = ink(*image, area, glossy_blue);
    // The test selects nothing itself, so this also fixes the first segment as the one selected
    // from the start.
    if (segment == 0) {
      EXPECT_GT(blue.count, area.size.width * area.size.height / 3);
    } else {
      EXPECT_EQ(blue.count, 0);
      EXPECT_GT(ink(*image, area, dark_grey).count, area.size.width * area.size.height / 3);
    }
    EXPECT_GT(ink(*image, area, white_text).count, 15) << "its title";
  }
}

TEST_P(ToolkitPicturesTest, ASelectShowsItsValueBetweenItsRoundButtons) {
  std::shared_ptr<View> screen = stage();
  auto select = std::make_shared<TDSelect>(rect_make(40, 60, 260, 49));
  select->updateText("7 LAPS");
  screen->addSubview(select);
  std::shared_ptr<UIImage> image = draw(*screen, "select");
  ASSERT_TRUE(image);
  // The minus button's frame (4, 3, 53, 42) within the select, moved by the select's origin (40,
  // 60).
  const Ink minus = ink(*image, rect_make(44, 63, 53, 42), select_cyan);
  // The plus button starts 55 before the select's right end: 40 + 260 - 55 = 245.
  const Ink plus = ink(*image, rect_make(40 + 260 - 55, 63, 53, 42), select_cyan);
  EXPECT_GT(minus.count, 60) << "the minus button's ring";
  EXPECT_GT(plus.count, 60) << "the plus button's ring";
  const Ink count = ink(*image, rect_make(100, 60, 140, 49), select_cyan);
  EXPECT_GT(count.count, 40) << "the value's text";
  // The middle of the text's extent has to lie within 6 of the select's own middle, 40 + 260 / 2 =
  // 170.
  EXPECT_NEAR((count.x0 + count.x1) / 2.0, 170, 6);
  // The backing spans the select: dark between the buttons, the screen's grey outside.
  EXPECT_LT(image->pixelAt(110, 100).r, 60);
  // This point is 20 to the left of the select, so it shows the stage's 89.
  EXPECT_NEAR(image->pixelAt(20, 84).r, 89, 6);
}

INSTANTIATE_TEST_SUITE_P(Devices, ToolkitPicturesTest, testing::Values("iPhone8,1", "iPad6,3"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           // Every index after the first is called "Tablet", so a third device
                           // needs a name of its own: the test framework does not accept duplicate
                           // names.
                           return info.index == 0 ? "Phone" : "Tablet";
                         });

}  // namespace
