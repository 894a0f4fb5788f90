// The track rating dialog with three stars lit and the problem report with a reason chosen, on a
// phone and a tablet (headless GL).
#include <gtest/gtest.h>

#include "app/online/problem_alert.h"
#include "app/online/problem_alert_cell.h"
#include "app/online/rating_alert.h"
#include "app/online/rating_star.h"
#include "app/shell/torvanda_controller.h"
#include "app/toolkit/td_zooming_button.h"
#include "tests/support/device_pictures_test.h"
#include "tests/support/picture_ink.h"
#include "ui/image_view.h"
#include "ui/label.h"
#include "ui/window.h"

namespace {
namespace track_dialogs_pictures {

// Two strengths of white: the caption and the lit stars are held to the stricter one, while
// light() also accepts the softer pixels of the status line and the note.
bool white(const UIImage::Pixel& p) { return p.r > 215 && p.g > 215 && p.b > 215; }
bool light(const UIImage::Pixel& p) { return p.r > 170 && p.g > 170 && p.b > 170; }
bool blue(const UIImage::Pixel& p) { return p.b > 150 && p.b > p.r + 60; }
// Any neutral tone above 150 passes, white included; red may differ from green and from blue by
// less than 20.
bool grey(const UIImage::Pixel& p) {
  return p.r > 150 && std::abs(p.r - p.b) < 20 && std::abs(p.r - p.g) < 20;
}
// The chosen reason's box.
bool accent(const UIImage::Pixel& p) { return p.r < 90 && p.g > 170 && p.b > 210; }
// The reasons' texts.
bool dark(const UIImage::Pixel& p) { return p.r < 90 && p.g < 90 && p.b < 90; }
// The other reasons' half-clear white boxes over the dirt.
bool pale(const UIImage::Pixel& p) { return p.r > 150 && p.g > 130 && p.b > 115; }

class TrackDialogsPicturesTest : public DevicePicturesTest {
 protected:
  void SetUp() override {
    DevicePicturesTest::SetUp();
    controller = TorvandaController::create(world.shellServices(settings));
    window = std::make_shared<Window>(rect_make(0, 0, w(), h()));
    window->setRootViewController(controller);
    // Once it is the window's root, the controller gets 3.2 seconds of loop time before a test
    // opens a dialog on it.
    loop.advance(3.2);
  }
  // The reverse of SetUp: the window holds the controller as its root, so it is let go first, and
  // both references are dropped before the base tears down.
  void TearDown() override {
    window.reset();
    controller.reset();
    DevicePicturesTest::TearDown();
  }
  // Measured against the controller's view because that is the view the tests draw, so the
  // rectangles match the picture's pixels.
  Rect at(const View& view) const { return pixels_of(view, *controller->view()); }
  // The box's size in pixels. Ink limits given as a share of it hold on both devices, where a
  // fixed count would mean different shares.
  int area(const View& view) const {
    const Rect r = at(view);
    return static_cast<int>(r.size.width * r.size.height);
  }
  void tapOn(const View& view) {
    // A null target converts to window coordinates, which the window's touch calls take. Beginning
    // and ending at the same point makes it a tap.
    const Point middle = view.convertPointToView({view.bounds().midX(), view.bounds().midY()}, nullptr);
    window->touchBegan(1, middle);
    window->touchEnded(1, middle);
  }

  std::shared_ptr<TorvandaController> controller;
  std::shared_ptr<Window> window;
};

TEST_P(TrackDialogsPicturesTest, TheRatingDialogLightsThreeStarsUnderTheCaption) {
  auto alert = std::make_shared<RatingAlert>(Json{{"id", "77"}});
  controller->showAlert(alert, TorvandaController::kAlertNone);
  loop.advance(TDAlert::kAnimationSeconds + 0.01);
  alert->setRating(3);
  alert->updateStatus("Slide along the stars");
  // Leaves time for the stars' animation and two status fades, with a little to spare, so the
  // picture shows the final state.
  loop.advance(RatingStar::kAnimationSeconds + 2 * RatingAlert::kStatusFadeSeconds + 0.02);
  std::shared_ptr<UIImage> image = draw(*controller->view(), "rating_alert");
  ASSERT_TRUE(image);

  const Ink caption = ink(*image, at(*alert->captionLabel()), white);
  EXPECT_GT(caption.count, 150) << "RATE THIS TRACK";
  // Judged by the ink's left and right ends, not the label's frame, so text sitting off centre
  // inside a centred label would fail.
  EXPECT_NEAR((caption.x0 + caption.x1) / 2.0, w() / 2, 6) << "centred";
  // Both start values give way to real counts: the loop keeps the weakest lit star and the
  // strongest dim one, so the checks after it hold for every star. If the weakest lit star has 600
  // white pixels, each dim one must stay below 60.
  int litInk = 1 << 30;
  int dimInk = 0;
  for (size_t i = 0; i < alert->stars().size(); ++i) {
    const int count = ink(*image, at(*alert->stars()[i]), white).count;
    if (i < 3) {
      litInk = std::min(litInk, count);
    } else {
      dimInk = std::max(dimInk, count);
      // Dim must not mean gone: more than a fifth of the star's box needs a red value above 80.
      EXPECT_GT(ink(*image, at(*alert->stars()[i]), [](const UIImage::Pixel& p) { return p.r > 80; }).count,
                area(*alert->stars()[i]) / 5)
          << "a dim star still shows " << i;
    }
  }
  EXPECT_GT(litInk, area(*alert->stars()[0]) / 6) << "the three lit stars are bright";
  EXPECT_LT(dimInk, litInk / 10) << "the others are dim";
  EXPECT_GT(at(*alert->stars()[2]).size.width, at(*alert->stars()[3]).size.width) << "and larger";
  EXPECT_GT(ink(*image, at(*alert->statusLabel()), light).count, 40) << "the status line";
  EXPECT_GT(ink(*image, at(*alert->cancelButton()), grey).count, area(*alert->cancelButton()) / 3);
  EXPECT_LT(at(*alert->statusLabel()).maxY(), at(*alert->cancelButton()).minY());
  EXPECT_TRUE(missedImages.empty());
}

TEST_P(TrackDialogsPicturesTest, TheProblemDialogMarksTheChosenReason) {
  controller->showProblemAlert(Json{{"id", "77"}});
  loop.advance(TDAlert::kAnimationSeconds + 0.01);
  // The controller builds this alert itself, so the test picks it up as the last subview, which is
  // the topmost.
  auto alert = std::dynamic_pointer_cast<ProblemAlert>(controller->alertsView()->subviews().back());
  ASSERT_TRUE(alert);
  // The layout comes before the tap, so that the table has its cells in place when one is asked
  // for.
  alert->table()->layoutIfNeeded();
  tapOn(*alert->table()->cellForItemAtIndexPath({0, 1}));
  loop.advance(ProblemAlertCell::kHighlightSeconds + 0.01);
  std::shared_ptr<UIImage> image = draw(*controller->view(), "problem_alert");
  ASSERT_TRUE(image);

  EXPECT_GT(ink(*image, at(*alert->captionLabel()), white).count, 150) << "REPORT A PROBLEM";
  for (int item = 0; item < 3; ++item) {
    SCOPED_TRACE(item);
    auto cell =
        std::dynamic_pointer_cast<ProblemAlertCell>(alert->table()->cellForItemAtIndexPath({0, item}));
    ASSERT_TRUE(cell);
    const Rect box = at(*cell->v());
    const int accentInk = ink(*image, box, accent).count;
    if (item == 1) {
      EXPECT_GT(accentInk, area(*cell->v()) / 2) << "the chosen box in the accent colour";
      EXPECT_GT(ink(*image, at(*cell->tag()), white).count, 10) << "with its check mark";
    } else {
      // Exactly none: choosing one reason must leave the other boxes without a trace of the
      // accent.
      EXPECT_EQ(accentInk, 0);
      EXPECT_GT(ink(*image, box, pale).count, area(*cell->v()) / 2) << "a pale box";
    }
    const Ink text = ink(*image, at(*cell->title()), dark);
    EXPECT_GT(text.count, 80) << "the reason";
    EXPECT_LT(text.x0, box.minX() + 40 * alert->ips()) << "from the left of its box";
  }
  const Ink note = ink(*image, at(*alert->noteLabel()), light);
  EXPECT_GT(note.count, 100) << "the note";
  // A pixel of slack here and in the check below allows for edges that touch after rounding.
  EXPECT_LT(at(*alert->noteLabel()).maxY(), at(*alert->reportButton()).minY() + 1) << "above the buttons";
  auto last = alert->table()->cellForItemAtIndexPath({0, 2});
  EXPECT_GT(at(*alert->noteLabel()).minY(), at(*last).maxY() - 1) << "below the reasons";
  EXPECT_GT(ink(*image, at(*alert->reportButton()), blue).count, area(*alert->reportButton()) / 3);
  EXPECT_GT(ink(*image, at(*alert->cancelButton()), grey).count, area(*alert->cancelButton()) / 3);
  EXPECT_TRUE(missedImages.empty());
}

// The names go by position: index 0 is Phone, anything after it Tablet. gtest needs unique names,
// so a third device would need a name of its own.
INSTANTIATE_TEST_SUITE_P(Devices, TrackDialogsPicturesTest, testing::Values("iPhone8,1", "iPad7,5"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           return std::string(info.index == 0 ? "Phone" : "Tablet");
                         });

}  // namespace track_dialogs_pictures
}  // namespace
