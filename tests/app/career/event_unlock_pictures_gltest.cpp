// The event unlock alert at its end on a phone and a tablet (headless GL): caption, ring, icon,
// title and facts in the theme's colours, and SUPER!, for a championship and a rally.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/career/event_unlock_alert.h"
#include "app/player/catalogue_values.h"
#include "app/player/td_career.h"
#include "app/shell/td_gui_helper.h"
#include "app/shell/torvanda_controller.h"
#include "app/toolkit/dashed_circle.h"
#include "app/toolkit/td_zooming_button.h"
#include "tests/support/device_pictures_test.h"
#include "tests/support/picture_ink.h"
#include "ui/emitter_view.h"
#include "ui/image_view.h"
#include "ui/label.h"

namespace {
namespace event_unlock_pictures {

// Builds a test that passes when each channel lies less than `tolerance` steps from the colour,
// whose 0 to 1 channels are cut down to whole steps first. A channel of 0.5 becomes 127, so the
// default tolerance takes 88 to 166. The channels are captured by value, so the test may outlive
// the colour passed in.
PixelTest near(const Color& c, int tolerance = 40) {
  const int r = static_cast<int>(c.r * 255), g = static_cast<int>(c.g * 255), b = static_cast<int>(c.b * 255);
  return [=](const UIImage::Pixel& p) {
    return std::abs(p.r - r) < tolerance && std::abs(p.g - g) < tolerance && std::abs(p.b - b) < tolerance;
  };
}
bool white(const UIImage::Pixel& p) { return p.r > 215 && p.g > 215 && p.b > 215; }
// The lead of more than 60 over red keeps white and grey out, however bright they are.
bool blue(const UIImage::Pixel& p) { return p.b > 150 && p.b > p.r + 60; }

class EventUnlockPicturesTest : public DevicePicturesTest {
 protected:
  void SetUp() override {
    DevicePicturesTest::SetUp();
    controller = TorvandaController::create(world.shellServices(settings));
    loop.advance(3.2);
  }
  // The alert is taken as the last subview before any time passes, so it has to be on top as soon
  // as the call returns. A last view of another type gives null, which the test asserts against.
  std::shared_ptr<EventUnlockAlert> announceAndWait(const std::string& key) {
    controller->showEventUnlockedAlert(key);
    auto alert = std::dynamic_pointer_cast<EventUnlockAlert>(controller->alertsView()->subviews().back());
    loop.advance(2.5);  // the sequence, and the burst's dust gone
    return alert;
  }
  // The size of the view's whole rectangle in picture pixels, cut to a whole number; the tests
  // take fractions of it as the least ink to expect.
  int area(const View& view) const {
    const Rect r = pixels_of(view, *controller->view());
    return static_cast<int>(r.size.width * r.size.height);
  }

  std::shared_ptr<TorvandaController> controller;
};

TEST_P(EventUnlockPicturesTest, AtItsEndEveryPartShowsInTheThemesColours) {
  for (const char* key : {"E5", "E3"}) {
    SCOPED_TRACE(key);
    std::shared_ptr<EventUnlockAlert> alert = announceAndWait(key);
    ASSERT_TRUE(alert);
    ASSERT_TRUE(alert->isDisplayed());
    // Particles still in the air would be drawn into the picture and could disturb the pixel
    // counts below.
    EXPECT_EQ(alert->emitterView()->particleCount(), 0);
    std::shared_ptr<UIImage> image = draw(*controller->view(), std::string("event_unlock_") + key);
    ASSERT_TRUE(image);
    const View& root = *controller->view();
    const ThemeColors& colors =
        TDGUIHelper::sharedInstance().colorsForThemeKey(catalogue_text(alert->event(), "theme"));
    const PixelTest key_colour = near(colors.eventUnlockKeyColor);
    // With tolerances of 40 and 30, a pixel can pass both tests only where the two colours differ
    // by at most 68 steps in every channel (39 + 29).
    const PixelTest title_colour = near(colors.eventUnlockTitleColor, 30);

    const Ink caption = ink(*image, pixels_of(*alert->caption(), root), white);
    EXPECT_GT(caption.count, 150) << "the caption";
    // A label filled with white from edge to edge would pass the count above, but not this limit
    // on the width.
    EXPECT_LT(caption.width(), pixels_of(*alert->caption(), root).size.width * 0.9f) << "centred text";

    const Rect ring = pixels_of(*alert->circle(), root);
    const Ink ringInk = ink(*image, ring, key_colour);
    EXPECT_GT(ringInk.count, area(*alert->circle()) / 6) << "the ring";
    // Ink within 4 pixels of the view's full width means the ring reaches both of its sides; a
    // count alone could come from one piece of it.
    EXPECT_NEAR(ringInk.width(), ring.size.width, 4);
    // The inset leaves out the outer 10 pixels, while the threshold is still an eighth of the
    // icon's whole area.
    EXPECT_GT(ink(*image, inset(pixels_of(*alert->icon(), root), 10), key_colour).count,
              area(*alert->icon()) / 8)
        << "the icon in the key colour";

    const Rect title = pixels_of(*alert->eventLabel(), root);
    EXPECT_GT(ink(*image, title, key_colour).count, area(*alert->eventLabel()) / 2) << "the title's plate";
    EXPECT_GT(ink(*image, inset(title, 4), title_colour).count, 30) << "the title's text";
    const Rect facts = pixels_of(*alert->detailsLabel(), root);
    // The facts swap the title's colours: the title has its plate in the key colour and its text
    // in the title colour, the facts the other way round.
    EXPECT_GT(ink(*image, facts, title_colour).count, area(*alert->detailsLabel()) / 3) << "the facts' plate";
    EXPECT_GT(ink(*image, facts, key_colour).count, 30) << "the facts' text";

    const Rect button = pixels_of(*alert->closeButton(), root);
    EXPECT_GT(ink(*image, button, blue).count, area(*alert->closeButton()) / 3) << "SUPER!";
    EXPECT_GT(
        ink(*image, inset(button, 6), [](const UIImage::Pixel& p) { return p.r < 90 && p.b < 120; }).count,
        30)
        << "its dark title";
    // From here on the layout: ring, title, facts and button follow each other downwards without
    // overlap, and the button ends within the screen. The added 1 allows for an edge that falls a
    // fraction of a pixel over.
    EXPECT_LT(button.maxY(), h() + 1);
    EXPECT_LT(ring.maxY(), title.minY());
    EXPECT_LT(title.maxY(), facts.minY() + 1);
    EXPECT_LT(facts.maxY(), button.minY());
    // Both keys run on the same controller, so the first alert is sent back and given 0.3 s before
    // the next is announced.
    alert->back();
    loop.advance(0.3);
  }
  EXPECT_TRUE(missedImages.empty());
}

INSTANTIATE_TEST_SUITE_P(Devices, EventUnlockPicturesTest, testing::Values("iPhone8,1", "iPad7,5"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           // The name goes by position, so the phone has to stay first in the list
                           // of values. The model itself cannot serve, as a test name may not hold
                           // a comma.
                           return std::string(info.index == 0 ? "Phone" : "Tablet");
                         });

}  // namespace event_unlock_pictures
}  // namespace
