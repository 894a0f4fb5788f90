// The rate-the-game prompt, the social sign-in upsell with every line, and the publish consent
// on a phone and a tablet (headless GL), each once it has come in.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/online/facebook_upsell_alert.h"
#include "app/online/publish_consent_alert.h"
#include "app/online/rating_prompt_alert.h"
#include "app/shell/torvanda_controller.h"
#include "app/toolkit/td_zooming_button.h"
#include "tests/support/device_pictures_test.h"
#include "tests/support/picture_ink.h"
#include "ui/image_view.h"
#include "ui/label.h"

namespace {
namespace community_dialogs_pictures {

// Checks rendered dialogs by counting pixels of an expected colour inside the area of each view.
// Each test puts a dialog on the controller, moves the clock past its entrance, draws the
// controller's view once and measures that image with `ink` and the colour tests below. `at` maps
// a view to pixels of the same root view that is drawn, so its rectangles fit the image. Text is
// checked by a minimum count and by its outermost pixels, buttons by a share of their area, so
// small drawing differences do not matter.
bool white(const UIImage::Pixel& p) { return p.r > 200 && p.g > 200 && p.b > 200; }
// A lower bar than `white`, for smaller text whose strokes are blended with the background.
bool light(const UIImage::Pixel& p) { return p.r > 170 && p.g > 170 && p.b > 170; }
// Blue has to stand out from red by more than 60, which keeps white and grey out. The cyan of the
// upsell's lines passes too.
bool blue(const UIImage::Pixel& p) { return p.b > 150 && p.b > p.r + 60; }
// Takes any bright neutral colour, pure white included, so button lettering counts along with the
// grey face.
bool grey(const UIImage::Pixel& p) {
  return p.r > 150 && std::abs(p.r - p.b) < 20 && std::abs(p.r - p.g) < 20;
}
// The limit on blue is what separates gold from white.
bool gold(const UIImage::Pixel& p) { return p.r > 200 && p.g > 150 && p.b < 120; }
// The upsell's lines.
bool cyan(const UIImage::Pixel& p) { return p.b > 180 && p.g > 150 && p.r < 90; }
bool dark(const UIImage::Pixel& p) { return p.r < 60 && p.g < 60 && p.b < 60; }

class CommunityDialogsPicturesTest : public DevicePicturesTest {
 protected:
  // The base fixture is set up first because the controller is built from its world and settings.
  // The controller then runs for 3.2 seconds before a test adds its dialog.
  void SetUp() override {
    DevicePicturesTest::SetUp();
    controller = TorvandaController::create(world.shellServices(settings));
    loop.advance(3.2);
  }
  Rect at(const View& view) const { return pixels_of(view, *controller->view()); }
  // Cut to whole pixels, for comparing a pixel count with a share of the view.
  int area(const View& view) const {
    const Rect r = at(view);
    return static_cast<int>(r.size.width * r.size.height);
  }
  Rect screen() const { return rect_make(0, 0, w(), h()); }

  std::shared_ptr<TorvandaController> controller;
};

TEST_P(CommunityDialogsPicturesTest, ThePromptShowsPictureQuestionAndThreeButtons) {
  auto alert = std::make_shared<RatingPromptAlert>();
  controller->addAlert(alert);
  // `addAlert` is followed by the dialog's own show call here and in the upsell test; the consent
  // goes through `showAlert` alone.
  alert->showWithTrigger("Short");
  loop.advance(1.3);
  std::shared_ptr<UIImage> image = draw(*controller->view(), "rating_prompt");
  ASSERT_TRUE(image);
  EXPECT_GT(ink(*image, at(*alert->motive()), gold).count, 400) << "the stars of the picture";
  EXPECT_GT(ink(*image, at(*alert->caption()), white).count, 100) << "the caption";
  // More than half of the caption's area must be dark, so white letters on some other background
  // would fail.
  EXPECT_GT(ink(*image, at(*alert->caption()), dark).count, area(*alert->caption()) / 2)
      << "on its dark band";
  EXPECT_GT(ink(*image, at(*alert->subcaption()), [](const UIImage::Pixel& p) { return p.r > 130; }).count,
            40)
      << "the question in grey";
  // A third of the area is enough, which leaves room for the lettering, edges and shading of the
  // button.
  EXPECT_GT(ink(*image, at(*alert->nowButton()), blue).count, area(*alert->nowButton()) / 3);
  EXPECT_GT(ink(*image, at(*alert->laterButton()), grey).count, area(*alert->laterButton()) / 3);
  EXPECT_GT(ink(*image, at(*alert->neverButton()), grey).count, area(*alert->neverButton()) / 3);
  for (const auto& button : {alert->neverButton(), alert->laterButton(), alert->nowButton()}) {
    EXPECT_LE(at(*button).maxY(), h());
    // Together with the check above, this keeps each button below the question and inside the
    // screen.
    EXPECT_GT(at(*button).minY(), at(*alert->subcaption()).maxY());
  }
  // From left to right never, later, now, with a gap between neighbours.
  EXPECT_LT(at(*alert->neverButton()).maxX(), at(*alert->laterButton()).minX());
  EXPECT_LT(at(*alert->laterButton()).maxX(), at(*alert->nowButton()).minX());
  EXPECT_TRUE(missedImages.empty());
}

TEST_P(CommunityDialogsPicturesTest, TheUpsellShowsEveryLineAndTheNote) {
  auto upsell = std::make_shared<FacebookUpsellAlert>(screen());
  controller->addAlert(upsell);
  upsell->show();
  loop.advance(1.6);
  std::shared_ptr<UIImage> image = draw(*controller->view(), "facebook_upsell");
  ASSERT_TRUE(image);
  const Rect caption = at(*upsell->caption());
  const Ink captionText = ink(*image, caption, white);
  EXPECT_GT(captionText.count, 150) << "the caption";
  // Ink within 10 pixels of either side would mean a caption that runs to the edge of its band or
  // is cut off there.
  EXPECT_GT(captionText.x0, caption.minX() + 10) << "the caption fits its band";
  EXPECT_LT(captionText.x1, caption.maxX() - 10);
  float previous = 0;
  for (const auto& line : upsell->labels()) {
    const Ink text = ink(*image, at(*line), cyan);
    EXPECT_GT(text.count, 60) << line->text();
    // Uses the middle of the visible letters, not of the label's frame. After a line inked from
    // 100 to 120, the next one's middle must lie below 120.
    const float middle = (text.y0 + text.y1) / 2.0f;
    EXPECT_GT(middle, previous + 10) << "one under the other";
    previous = middle;
  }
  const Ink note = ink(*image, at(*upsell->label4()), light);
  EXPECT_GT(note.count, 100) << "the privacy note";
  EXPECT_GT(note.height(), 14) << "on more than one line";
  EXPECT_GT(
      ink(*image, at(*upsell->motive()), [](const UIImage::Pixel& p) { return p.r > 150 && p.g < 60; }).count,
      200)
      << "the picture's red banner";
  EXPECT_GT(ink(*image, at(*upsell->signButton()), blue).count, area(*upsell->signButton()) / 3);
  EXPECT_GT(ink(*image, at(*upsell->closeButton()), grey).count, area(*upsell->closeButton()) / 3);
  // The extra pixel allows for rounding where the note's frame and the button touch.
  EXPECT_LT(at(*upsell->label4()).maxY(), at(*upsell->signButton()).minY() + 1)
      << "the note clears the buttons";

  // The caption lies over the picture's lower part: the picture's lettering stays clear of it.
  upsell->caption()->setHidden(true);
  // A second drawing with the caption hidden, since the first one cannot show what lies beneath
  // it.
  std::shared_ptr<UIImage> bare = draw(*controller->view(), "facebook_upsell_no_caption");
  ASSERT_TRUE(bare);
  const auto lettering = [](const UIImage::Pixel& p) { return white(p) || gold(p); };
  const Rect motive = at(*upsell->motive());
  // The rows shared by picture and caption: a picture from 100 to 400 and a caption from 340 to
  // 420 give 340 to 400.
  const float top = std::max(motive.minY(), caption.minY()), bottom = std::min(motive.maxY(), caption.maxY());
  const Ink covered = ink(*bare, rect_make(motive.minX(), top, motive.size.width, bottom - top), lettering);
  const Ink shown = ink(*bare, motive, lettering);
  // Must hold for the next check to mean something. Of 2000 lettering pixels, fewer than 100 may
  // lie under the caption.
  EXPECT_GT(shown.count, 1000) << "the picture's title";
  EXPECT_LT(covered.count, shown.count / 20) << "under the caption";
  EXPECT_TRUE(missedImages.empty());
}

TEST_P(CommunityDialogsPicturesTest, TheConsentShowsItsTextInThePanelAndBothButtons) {
  auto consent = std::make_shared<PublishConsentAlert>(screen());
  controller->showAlert(consent, 0);
  loop.advance(TDAlert::kAnimationSeconds + 0.01);
  std::shared_ptr<UIImage> image = draw(*controller->view(), "publish_consent");
  ASSERT_TRUE(image);
  const Ink caption = ink(*image, at(*consent->captionLabel()), white);
  EXPECT_GT(caption.count, 150) << "PUBLISH NOW?";
  // Takes the midpoint between the outermost white pixels, so it is the visible text that must be
  // centred, to within 6 pixels.
  EXPECT_NEAR((caption.x0 + caption.x1) / 2.0, w() / 2, 6) << "centred";
  const Rect panel = at(*consent->panel());
  const Ink text = ink(*image, panel, light);
  EXPECT_GT(text.count, 800) << "the consent text";
  EXPECT_GT(text.height(), 60) << "over several lines";
  // The text keeps more than 10 pixels from both sides of the panel.
  EXPECT_GT(text.x0, panel.minX() + 10);
  EXPECT_LT(text.x1, panel.maxX() - 10);
  EXPECT_LT(panel.maxY(), at(*consent->confirmButton()).minY());
  EXPECT_GT(ink(*image, at(*consent->confirmButton()), blue).count, area(*consent->confirmButton()) / 3);
  EXPECT_GT(ink(*image, at(*consent->cancelButton()), grey).count, area(*consent->cancelButton()) / 3);
  EXPECT_TRUE(missedImages.empty());
}

INSTANTIATE_TEST_SUITE_P(Devices, CommunityDialogsPicturesTest, testing::Values("iPhone8,1", "iPad7,5"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           // googletest allows only letters, digits and underscores in these
                           // names, so the device strings with their commas cannot serve. A third
                           // device would get "Tablet" again, and names must be unique.
                           return std::string(info.index == 0 ? "Phone" : "Tablet");
                         });

}  // namespace community_dialogs_pictures
}  // namespace
