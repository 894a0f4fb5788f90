// The on-screen layout editor on a phone and a tablet (headless GL): the classic layout at its stored
// places, a drag through the window with one pointer, the red pair and the disabled Save while two
// controls overlap, Save, Hide and Reset, and what a scheme without controls does.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/options/controls/control_settings.h"
#include "app/options/controls/options_hud.h"
#include "app/options/controls/options_hud_image_view.h"
#include "app/shell/settings_keys.h"
#include "app/shell/torvanda_controller.h"
#include "app/toolkit/td_blurred_button.h"
#include "common/resources/game_resources.h"
#include "common/resources/sprite_atlas.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "tests/support/device_pictures_test.h"
#include "tests/support/picture_ink.h"
#include "ui/window.h"

namespace {

// Green and blue are capped as well as red being high, so white and orange pixels do not count:
// (220, 140, 50) passes on red and blue but fails on green.
bool hud_red(const UIImage::Pixel& p) { return p.r > 170 && p.g < 90 && p.b < 70; }
// Green has to lead both other channels by more than 40. A grey or white pixel, whose channels are
// about equal, is bright enough but has no such lead.
bool gas_green(const UIImage::Pixel& p) { return p.g > 120 && p.g > p.r + 40 && p.g > p.b + 40; }
bool arrow_blue(const UIImage::Pixel& p) { return p.b > 130 && p.b > p.r + 50; }

// Gives each test a controller, a window and a known starting point: control type 0 with freshly
// reset layouts. The tests press through the window or fire the buttons' actions, then compare the
// editor's boxes with the stored layout and count announcements in `posted`.
class OptionsHudTest : public DevicePicturesTest {
 protected:
  void SetUp() override {
    DevicePicturesTest::SetUp();
    controller = TorvandaController::create(world.shellServices(settings));
    res_load_hud_resources();
    defaults().setInteger(0, kControlTypeSetting);
    // The stored places are put back for this device's screen size, so no test depends on what an
    // earlier one saved. It runs before the observer is added, which keeps anything it announces
    // out of `posted`.
    ControlSettings::standard().resetDefaultLayouts(
        ControlSettings::kAllLayouts,
        ControlLayoutScreen::current(TorvandaController::w(), TorvandaController::h()));
    window = std::make_shared<Window>(rect_make(0, 0, w(), h()));
    NotificationCenter::defaultCenter().addObserver(owner, kControlsChangedNotification, nullptr,
                                                    [this](const Notification&) { ++posted; });
  }
  static UserDefaults& defaults() { return UserDefaults::standardUserDefaults(); }
  // Adds the editor to the window, shows it and runs the clock 0.35 s, by when the slide-in is
  // over and the boxes can be pressed where they are drawn.
  std::shared_ptr<OptionsHud> open() {
    auto hud = std::make_shared<OptionsHud>(rect_make(0, 0, w(), h()));
    window->addSubview(hud);
    hud->show();
    loop.advance(0.35);
    return hud;
  }
  // One pointer pressed at the point, moved by (dx, dy) in steps, and released.
  void drag(Point from, float dx, float dy) {
    window->touchBegan(1, from);
    // Ten moves 0.02 s apart, each a tenth of the way. With dx = -100 the pointer goes to -10, -20
    // and so on to -100, so the release at the full offset adds no movement of its own.
    for (int i = 1; i <= 10; ++i) {
      loop.advance(0.02);
      window->touchMoved(
          1, {from.x + dx * static_cast<float>(i) / 10, from.y + dy * static_cast<float>(i) / 10});
    }
    window->touchEnded(1, {from.x + dx, from.y + dy});
  }
  static Point centre(const HudBox& box) { return {(box.x0 + box.x1) / 2, (box.y0 + box.y1) / 2}; }

  std::shared_ptr<TorvandaController> controller;
  std::shared_ptr<Window> window;
  std::shared_ptr<int> owner = std::make_shared<int>();
  int posted = 0;
};

TEST_P(OptionsHudTest, TheClassicLayoutShowsAtItsStoredPlacesAndADragMovesOneControl) {
  auto hud = open();
  EXPECT_NEAR(hud->frame().minY(), 0, 1) << "slid in over the screen";
  // Stored layouts are in layout units and boxes in points. Dividing a stored value by `unit`
  // gives the box place, and saving multiplies it back.
  const float unit = hud->metrics().unit;
  const Json stored = ControlSettings::standard().layout(0);
  const HudBox gas = hud->box(HUD_ACCELERATOR);
  EXPECT_FLOAT_EQ(gas.x0, stored["accelerator_x"].get<float>() / unit);
  EXPECT_FLOAT_EQ(gas.y0, stored["accelerator_y"].get<float>() / unit);
  for (int c = 0; c < HUD_CONTROL_COUNT; ++c) {
    const bool shown = hud->controlView(c) && !hud->controlView(c)->isHidden();
    // Scheme 0 uses the two steering buttons and the two pedals. A control outside the scheme may
    // have no view or a hidden one, and `shown` is false for both.
    EXPECT_EQ(shown, c == HUD_LEFT || c == HUD_RIGHT || c == HUD_ACCELERATOR || c == HUD_BRAKE) << c;
  }
  EXPECT_TRUE(hud->saveButton()->isEnabled());

  std::shared_ptr<UIImage> image = draw(*window, "options_hud_classic");
  ASSERT_TRUE(image);
  const Rect gas_pixels = pixels_of(*hud->controlView(HUD_ACCELERATOR), *window);
  // The inset of 4 keeps the picture's edges out of the count, while the limit is a third of the
  // whole area, so a few stray green pixels cannot pass for a drawn pedal.
  EXPECT_GT(ink(*image, inset(gas_pixels, 4), gas_green).count,
            gas_pixels.size.width * gas_pixels.size.height / 3);
  const Rect left_pixels = pixels_of(*hud->controlView(HUD_LEFT), *window);
  EXPECT_GT(ink(*image, inset(left_pixels, 4), arrow_blue).count,
            left_pixels.size.width * left_pixels.size.height / 4);
  EXPECT_EQ(ink(*image, rect_make(0, 0, w(), h()), hud_red).count, 0) << "nothing overlaps";

  // The gas pedal dragged 150 points to the left and 40 up; the pointer down shows its down picture
  // while it moves.
  window->touchBegan(1, centre(gas));
  loop.advance(0.02);
  // Half the way first, so that the drag index is checked while the pointer is still down. It
  // names the dragged control until the release sets it to -1.
  window->touchMoved(1, {centre(gas).x - 75, centre(gas).y - 20});
  EXPECT_EQ(hud->dragIndex(), HUD_ACCELERATOR);
  window->touchMoved(1, {centre(gas).x - 150, centre(gas).y - 40});
  EXPECT_TRUE(hud->controlView(HUD_ACCELERATOR)->useImageDown());
  window->touchEnded(1, {centre(gas).x - 150, centre(gas).y - 40});
  EXPECT_EQ(hud->dragIndex(), -1);
  EXPECT_FALSE(hud->controlView(HUD_ACCELERATOR)->useImageDown());
  EXPECT_NEAR(hud->box(HUD_ACCELERATOR).x0, gas.x0 - 150, 0.01);
  // Upward movement stops at `min_y`. With y0 at 45 and min_y at 20 the pedal would end at 20, not
  // at 5, hence the max; sideways the full 150 points are expected.
  EXPECT_NEAR(hud->box(HUD_ACCELERATOR).y0, std::max(gas.y0 - 40, hud->metrics().min_y), 0.01);

  // Hide keeps the stored layout; the next show puts the pedal back.
  hud->hideButton()->sendActionsForControlEvents(kControlEventTouchUpInside);
  // The slide-out has to finish before the editor leaves its superview, which is why the test must
  // add it to the window again before the next show.
  loop.advance(0.35);
  EXPECT_FALSE(hud->superview());
  EXPECT_EQ(ControlSettings::standard().layout(0), stored);
  EXPECT_EQ(posted, 0);
  window->addSubview(hud);
  hud->show();
  // Showing reads the stored layout again, so the unsaved drag is dropped although the same editor
  // object is reused.
  EXPECT_FLOAT_EQ(hud->box(HUD_ACCELERATOR).x0, gas.x0);

  // Moved and saved: stored in layout units, announced, hidden.
  drag(centre(gas), -100, 0);
  hud->saveButton()->sendActionsForControlEvents(kControlEventTouchUpInside);
  EXPECT_FLOAT_EQ(ControlSettings::standard().layout(0)["accelerator_x"].get<float>(),
                  hud->box(HUD_ACCELERATOR).x0 * unit);
  // Counted without turning the loop after the tap: the announcement is made during the save
  // action itself.
  EXPECT_EQ(posted, 1);
}

TEST_P(OptionsHudTest, OverlappingControlsTintRedAndDisableSaveUntilMovedApart) {
  auto hud = open();
  // Both boxes are copied before the drag, so the way back can be worked out from the original
  // distance.
  const HudBox brake = hud->box(HUD_BRAKE), gas = hud->box(HUD_ACCELERATOR);
  // The gas pedal pulled down onto the brake.
  drag(centre(gas), 0, (brake.y0 - gas.y0) * 0.6f);
  // The pedal went down 60% of the distance between the two tops. With tops 100 points apart it
  // stops 40 above the brake's top, so the two overlap, and both of them take the tint, not just
  // the one that was dragged.
  EXPECT_EQ(hud->controlView(HUD_ACCELERATOR)->hudTint(), OptionsHud::invalidColor());
  EXPECT_EQ(hud->controlView(HUD_BRAKE)->hudTint(), OptionsHud::invalidColor());
  EXPECT_FALSE(hud->controlView(HUD_LEFT)->hudTint());
  EXPECT_FALSE(hud->saveButton()->isEnabled());

  std::shared_ptr<UIImage> image = draw(*window, "options_hud_red_pair");
  ASSERT_TRUE(image);
  const Rect brake_pixels = pixels_of(*hud->controlView(HUD_BRAKE), *window);
  EXPECT_GT(ink(*image, inset(brake_pixels, 4), hud_red).count,
            brake_pixels.size.width * brake_pixels.size.height / 3);
  const Rect left_pixels = pixels_of(*hud->controlView(HUD_LEFT), *window);
  EXPECT_EQ(ink(*image, left_pixels, hud_red).count, 0) << "the steering buttons stay untinted";

  // Back where it was: valid again.
  drag(centre(hud->box(HUD_ACCELERATOR)), 0, -(brake.y0 - gas.y0) * 0.6f);
  // The reverse drag undoes the same 60%. Ending the overlap clears the brake's tint too, although
  // the brake itself was not touched.
  EXPECT_FALSE(hud->controlView(HUD_BRAKE)->hudTint());
  EXPECT_TRUE(hud->saveButton()->isEnabled());
}

TEST_P(OptionsHudTest, ResetRewritesOnlyTheCurrentSchemeAndASchemeAboveFourShowsNothing) {
  defaults().setInteger(4, kControlTypeSetting);
  ControlSettings settings = ControlSettings::standard();
  const Json moved = {{"wheel_x", 321.0}, {"accelerator_x", 5.0}};
  settings.setLayout(4, moved);
  settings.setLayout(1, moved);
  // Counting starts after the two layouts are written, so what follows counts the editor's own
  // announcements.
  posted = 0;
  auto hud = open();
  EXPECT_TRUE(hud->enabled(HUD_WHEEL));
  // Proves the editor took scheme 4's stored layout and not the default one: 321 layout units
  // become 321 / unit points.
  EXPECT_FLOAT_EQ(hud->box(HUD_WHEEL).x0, 321.0f / hud->metrics().unit);
  hud->resetButton()->sendActionsForControlEvents(kControlEventTouchUpInside);
  // Reset writes to the store at once, with no tap on Save. Layout 1 held the same values, so
  // finding it unchanged shows that the other scheme was left alone.
  EXPECT_NE(settings.layout(4), moved);
  EXPECT_EQ(settings.layout(1), moved) << "only the current scheme";
  EXPECT_EQ(posted, 1);
  EXPECT_TRUE(hud->recognizer()) << "a fresh recogniser";

  // No scheme: no controls, Save stores nothing but announces and closes.
  defaults().setInteger(kControlTypeNotChosen, kControlTypeSetting);
  // A snapshot of the whole store, so a write under any key by the Save below would show up in the
  // comparison.
  const Json before = defaults().dictionaryRepresentation();
  // The editor is still up from before; a second show makes it take over the newly set control
  // type.
  hud->show();
  for (int c = 0; c < HUD_CONTROL_COUNT; ++c) {
    EXPECT_FALSE(hud->enabled(c));
    if (hud->controlView(c)) {
      EXPECT_TRUE(hud->controlView(c)->isHidden());
    }
  }
  hud->saveButton()->sendActionsForControlEvents(kControlEventTouchUpInside);
  loop.advance(0.35);
  EXPECT_EQ(defaults().dictionaryRepresentation(), before);
  // One announcement from Reset and one from this Save, which is made even with nothing to store.
  EXPECT_EQ(posted, 2);
  EXPECT_FALSE(hud->superview());
}

INSTANTIATE_TEST_SUITE_P(Devices, OptionsHudTest, testing::Values("iPhone8,1", "iPad7,5"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           // The index follows the order of the device values above: 0 is the
                           // phone and 1 the tablet.
                           return std::string(info.index == 0 ? "Phone" : "Tablet");
                         });

}  // namespace
