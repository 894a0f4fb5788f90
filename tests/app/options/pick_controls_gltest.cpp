// The control-scheme picker on a phone and a tablet (headless GL, hand-driven clock): the order of its
// cards, what choosing stores, the reset of the layouts, back, the arrows during the first fade, and
// each card as the player sees it, the tilt card with and without a motion sensor.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/options/controls/control_settings.h"
#include "app/options/controls/pick_controls_alert.h"
#include "app/options/controls/pick_controls_button.h"
#include "app/options/controls/pick_controls_item.h"
#include "app/shell/settings_keys.h"
#include "app/shell/torvanda_controller.h"
#include "app/toolkit/td_zooming_button.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "tests/support/device_pictures_test.h"
#include "tests/support/picture_ink.h"
#include "ui/image_view.h"
#include "ui/label.h"

namespace {

// All three channels must be high, so tinted pixels drop out: 230, 230, 230 counts, 230, 230, 180
// does not.
bool white(const UIImage::Pixel& p) { return p.r > 215 && p.g > 215 && p.b > 215; }
// Small white text's anti-aliased strokes too.
bool light(const UIImage::Pixel& p) { return p.r > 170 && p.g > 170 && p.b > 170; }
// The ceiling on red is what separates the tag's cyan from white text, whose green and blue are
// just as high.
bool tag_cyan(const UIImage::Pixel& p) { return p.b > 200 && p.g > 180 && p.r < 110; }
bool note_red(const UIImage::Pixel& p) { return p.r > 170 && p.g < 100 && p.b < 80; }
// Compares blue with red instead of capping red, so lighter blues still count while white and grey
// fail: 90, 160, 230 passes because 230 is above 150, but 255, 255, 255 does not.
bool button_blue(const UIImage::Pixel& p) { return p.b > 150 && p.b > p.r + 60; }

// Whether the areas share more than their edges' pixel.
bool overlapping(const Rect& a, const Rect& b) {
  // Both axes must overlap by more than one pixel. Spans 0 to 10 and 9.5 to 20 merely touch, since
  // 9.5 + 1 is not below 10; a span starting at 8 would overlap.
  return a.minX() + 1 < b.maxX() && b.minX() + 1 < a.maxX() && a.minY() + 1 < b.maxY() &&
         b.minY() + 1 < a.maxY();
}

// Counts how the picker ended, so a test can tell a choice from a dismissal and notice either one
// happening when it should not.
class RecordingDelegate : public TDAlertDelegate {
 public:
  void alertConfirmed(TDAlert&) override { ++confirmed; }
  void alertDismissed(TDAlert&) override { ++dismissed; }
  int confirmed = 0, dismissed = 0;
};

class PickControlsTest : public DevicePicturesTest {
 protected:
  void SetUp() override {
    DevicePicturesTest::SetUp();
    controller = TorvandaController::create(world.shellServices(settings));
    loop.advance(3.2);  // splash, home, its cover gone
    // Cleared last, after the controller has started, so every test begins with no scheme chosen
    // whatever start-up stored.
    defaults().setInteger(kControlTypeNotChosen, kControlTypeSetting);
  }
  static UserDefaults& defaults() { return UserDefaults::standardUserDefaults(); }
  // The flag tells the picker whether the device has a motion sensor. The clock is not advanced,
  // so no card is shown yet on return.
  std::shared_ptr<PickControlsAlert> open(bool tilt = false) {
    auto picker = std::make_shared<PickControlsAlert>(rect_make(0, 0, w(), h()), tilt);
    controller->showAlert(picker, delegate);
    return picker;
  }
  // Turns the card's position into the number that gets stored. The two differ: positions 0, 1, 2,
  // 3 carry options 3, 0, 2, 1. Before the first card the position is negative and this gives -1.
  static int shownOption(const PickControlsAlert& picker) {
    return picker.currentOptionIndex() < 0
               ? -1
               : picker.items()[static_cast<size_t>(picker.currentOptionIndex())]->option();
  }
  // Call it only once a card is shown: a negative position turned into size_t would index far
  // outside the list.
  static std::string shownTitle(const PickControlsAlert& picker) {
    return picker.items()[static_cast<size_t>(picker.currentOptionIndex())]->title()->text();
  }

  std::shared_ptr<TorvandaController> controller;
  std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
};

TEST_P(PickControlsTest, TheCardsCycleFromFullThrottleAndChoosingStoresTheShownScheme) {
  auto picker = open();
  picker->button()->sendActionsForControlEvents(kControlEventTouchUpInside);
  EXPECT_EQ(defaults().integerForKey(kControlTypeSetting), kControlTypeNotChosen)
      << "nothing to choose before the first card";
  loop.advance(PickControlsAlert::kFadeSeconds + 0.01);
  EXPECT_EQ(shownTitle(*picker), "FULL THROTTLE");
  // Stepping back from the first card wraps round to the last.
  picker->previous();
  EXPECT_EQ(shownTitle(*picker), "OLDSCHOOL");
  picker->next();
  EXPECT_EQ(shownTitle(*picker), "FULL THROTTLE");
  // Four steps from FULL THROTTLE, option 3, pass every card and come back to it, which proves the
  // wrap forwards too.
  const int order[] = {0, 2, 1, 3};
  for (int option : order) {
    picker->rightButton()->sendActionsForControlEvents(kControlEventTouchUpInside);
    EXPECT_EQ(shownOption(*picker), option);
  }

  // Back leaves it open.
  controller->back();
  picker->back();
  // Long enough for a closing animation to finish, so a picker that had started to close would be
  // gone by the next check.
  loop.advance(1);
  EXPECT_TRUE(picker->superview());
  EXPECT_EQ(delegate->dismissed, 0);

  // Oldschool chosen: 1 stored, announced, closed confirmed.
  int posted = 0;
  auto owner = std::make_shared<int>();
  NotificationCenter::defaultCenter().addObserver(owner, kControlsChangedNotification, nullptr,
                                                  [&](const Notification&) { ++posted; });
  // The round above ended on option 3, the first card, so one step back wraps to OLDSCHOOL.
  picker->previous();
  ASSERT_EQ(shownOption(*picker), 1);
  picker->button()->sendActionsForControlEvents(kControlEventTouchUpInside);
  // The card's option is stored, not its position, which would be 3.
  EXPECT_EQ(defaults().integerForKey(kControlTypeSetting), 1);
  EXPECT_EQ(posted, 1);
  loop.advance(TDAlert::kAnimationSeconds + 0.01);
  EXPECT_FALSE(picker->superview());
  EXPECT_EQ(delegate->confirmed, 1);
}

TEST_P(PickControlsTest, TiltIsStoredAsTwoWithASensorAndCannotBeChosenWithout) {
  for (bool sensor : {true, false}) {
    SCOPED_TRACE(sensor ? "sensor" : "none");
    // The round with a sensor stores 2, so without this reset the second round could not show that
    // nothing was stored.
    defaults().setInteger(kControlTypeNotChosen, kControlTypeSetting);
    auto picker = open(sensor);
    loop.advance(PickControlsAlert::kFadeSeconds + 0.01);
    picker->next();
    picker->next();
    ASSERT_EQ(shownOption(*picker), 2);
    EXPECT_EQ(picker->button()->isEnabled(), sensor);
    // Sent whether or not the button is enabled, so without a sensor the press itself must have no
    // effect on the stored scheme.
    picker->button()->sendActionsForControlEvents(kControlEventTouchUpInside);
    EXPECT_EQ(defaults().integerForKey(kControlTypeSetting), sensor ? 2 : kControlTypeNotChosen);
    if (!sensor) {
      // The button's state belongs to the card on show and has to be renewed at each step, or the
      // tilt card would leave it disabled for its neighbours.
      picker->next();
      EXPECT_TRUE(picker->button()->isEnabled()) << "the next card can be chosen";
      picker->hide(false);
    }
    // Lets this round's picker finish closing before the next one opens on the same controller.
    loop.advance(1);
  }
}

TEST_P(PickControlsTest, OpeningResetsAllFiveLayoutsToTheirDefaults) {
  // A layout that cannot pass for a default: it lacks the screen_ratio entry every default is
  // expected to have.
  const Json moved = {{"left_x", 3.5}};
  for (const char* key : kControlLayoutSettings) defaults().setObject(moved, key);
  // Opening alone must do the reset; no card is shown and nothing is pressed.
  auto picker = open();
  const ControlSettings settings = ControlSettings::standard();
  for (int type = 0; type < 5; ++type) {
    // Two checks per layout: it is no longer the planted value, and it holds real content, so
    // merely emptying the entry would fail as well.
    EXPECT_NE(settings.layout(type), moved) << type;
    EXPECT_TRUE(settings.layout(type).contains("screen_ratio")) << type;
  }
}

TEST_P(PickControlsTest, AnArrowDuringTheFirstFadeShowsACardAtOnceAndTheFadesEndStepsOnce) {
  auto picker = open();
  // Stops a third of the way into the fade, while there is still no current card.
  loop.advance(PickControlsAlert::kFadeSeconds / 3);
  EXPECT_EQ(picker->currentOptionIndex(), -1);
  picker->next();
  EXPECT_EQ(shownOption(*picker), 3);
  // Together with the third already run this passes the fade's end, whose own step then moves on
  // from the card the arrow brought up: option 3 gives way to option 0.
  loop.advance(PickControlsAlert::kFadeSeconds);
  EXPECT_EQ(shownOption(*picker), 0) << "the end of the fade steps on";
  loop.advance(1);
  // Once the change has settled only the second card is visible; the one it replaced has faded out
  // completely.
  EXPECT_EQ(picker->items()[0]->alpha(), 0);
  EXPECT_EQ(picker->items()[1]->alpha(), 1);
}

TEST_P(PickControlsTest, EachCardShowsItsNameTagPictureAndDescription) {
  auto picker = open();
  // The extra second lets the first card finish fading in, since half-transparent pixels would
  // miss the colour thresholds.
  loop.advance(PickControlsAlert::kFadeSeconds + 1);
  const View& root = *controller->view();
  // Listed in the order of the cards, because the loop uses one index for both. Reordering the
  // cards means reordering these.
  const char* names[] = {"pick_controls_full_throttle", "pick_controls_traditional",
                         "pick_controls_tilt_none", "pick_controls_oldschool"};
  for (size_t i = 0; i < picker->items().size(); ++i) {
    SCOPED_TRACE(names[i]);
    const PickControlsItem& card = *picker->items()[i];
    std::shared_ptr<UIImage> image = draw(*controller->view(), names[i]);
    ASSERT_TRUE(image);
    const Rect title = pixels_of(*card.title(), root);
    EXPECT_GT(ink(*image, title, white).count, 40) << "the name";
    const Rect tag = pixels_of(*card.tag(), root);
    // Measured against the tag's area, so one threshold serves both screens: a tag of 90 by 30
    // pixels needs more than 900 cyan ones, leaving room for its lettering.
    EXPECT_GT(ink(*image, tag, tag_cyan).count, tag.size.width * tag.size.height / 3) << "the tag";
    const Rect picture = pixels_of(*card.picture(), root);
    // The layout is drawn in sparse white shapes, so a thirtieth of the area is enough to show
    // that it is there.
    EXPECT_GT(ink(*image, picture, white).count, picture.size.width * picture.size.height / 30)
        << "the layout";
    EXPECT_GT(ink(*image, pixels_of(*card.description(), root), light).count, 100) << "the description";
    const Rect button = pixels_of(*picker->button(), root);
    const int blue = ink(*image, button, button_blue).count;
    const bool tilt = card.option() == 2;
    // Holds both ways: the button must be mostly blue on a card that can be chosen, and must not
    // be on the tilt card without a sensor.
    EXPECT_EQ(blue > button.size.width * button.size.height / 4, !tilt) << "CHOOSE THIS";
    // The missing sensor's note stands clear of the layout and the texts.
    EXPECT_EQ(ink(*image, picture, note_red).count, 0) << "red over the layout";
    // The note exists on the tilt card and on no other. This is an assertion because the note is
    // dereferenced right below.
    ASSERT_EQ(card.unavailableNote() != nullptr, tilt);
    if (tilt) {
      const Rect note = pixels_of(*card.unavailableNote(), root);
      EXPECT_GT(ink(*image, note, note_red).count, note.size.width * note.size.height / 2) << "the note";
      for (const Rect& other : {title, tag, picture, pixels_of(*card.description(), root)})
        EXPECT_FALSE(overlapping(note, other)) << "the note over another part";
    }
    // After the last card this wraps to the first, which does no harm as the loop is over.
    picker->next();
    loop.advance(1);
  }
}

TEST_P(PickControlsTest, TheTiltCardWithASensorHasNoNoteAndCanBeChosen) {
  auto picker = open(true);
  loop.advance(PickControlsAlert::kFadeSeconds + 0.01);
  picker->next();
  picker->next();
  loop.advance(1);
  const View& root = *controller->view();
  std::shared_ptr<UIImage> image = draw(*controller->view(), "pick_controls_tilt_sensor");
  ASSERT_TRUE(image);
  // Two steps from position 0 lead here, so this is the card that was just drawn.
  const PickControlsItem& card = *picker->items()[2];
  EXPECT_FALSE(card.unavailableNote());
  EXPECT_EQ(ink(*image, pixels_of(*card.picture(), root), note_red).count, 0);
  const Rect button = pixels_of(*picker->button(), root);
  // The same quarter of the area that the tilt card must stay below without a sensor, so the pair
  // of tests pins the button's look to the sensor.
  EXPECT_GT(ink(*image, button, button_blue).count, button.size.width * button.size.height / 4);
}

INSTANTIATE_TEST_SUITE_P(Devices, PickControlsTest, testing::Values("iPhone8,1", "iPad7,5"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           // Names follow the position in Values, so the phone must stay first,
                           // and a further device needs a name of its own to keep them unique.
                           return std::string(info.index == 0 ? "Phone" : "Tablet");
                         });

}  // namespace
