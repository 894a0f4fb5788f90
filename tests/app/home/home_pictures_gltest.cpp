// What the player sees of home once the splash is over and the logo has sprung in, drawn with GL on
// a phone and a tablet: the logo at the top left, the status bar at the top right, the menu row and
// the offer panels above it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

#include "app/home/home_screen.h"
#include "app/shell/torvanda_controller.h"
#include "app/toolkit/colored_quad.h"
#include "app/toolkit/home_special_button.h"
#include "app/toolkit/td_blurred_button.h"
#include "app/toolkit/td_status_bar.h"
#include "tests/support/device_pictures_test.h"
#include "tests/support/picture_ink.h"
#include "ui/label.h"

namespace {
namespace home_pictures {

bool white(const UIImage::Pixel& p) { return p.r > 225 && p.g > 225 && p.b > 220; }
bool logo_orange(const UIImage::Pixel& p) { return p.r > 200 && p.g > 100 && p.g < 170 && p.b < 90; }
// The status bar's text at its alpha over its backing.
bool light(const UIImage::Pixel& p) { return p.r > 190 && p.g > 185 && p.b > 175; }
// The status bar's half-black backings over the sand, and the darker menu buttons.
bool shaded(const UIImage::Pixel& p) { return p.r < 150 && p.g < 130 && p.b < 100; }
bool dark(const UIImage::Pixel& p) { return p.r < 110 && p.g < 100 && p.b < 90; }

Rect in_window(const View& view) {
  const Rect bounds = view.bounds();
  const Point origin = view.convertPointToView(bounds.origin, nullptr);
  return rect_make(origin.x, origin.y, bounds.size.width, bounds.size.height);
}

using HomePicturesTest = DevicePicturesTest;

TEST_P(HomePicturesTest, HomeShowsItsLogoTheStatusBarAndTheMenuRow) {
  std::shared_ptr<TorvandaController> controller = TorvandaController::create(world.shellServices(settings));
  loop.advance(2.5 + 0.6 + 0.9 + 0.1);  // splash, the switch, the logo's delay and spring
  auto home = std::dynamic_pointer_cast<HomeScreen>(controller->active_screen());
  ASSERT_TRUE(home);
  std::shared_ptr<TDStatusBar> bar = controller->status_bar();
  ASSERT_TRUE(bar);
  std::shared_ptr<UIImage> image = draw(*controller->view(), "home");
  ASSERT_TRUE(image);

  // The logo: its white letters and orange stroke in the top-left part, none below its frame.
  const Rect logo = in_window(*home->logo());
  EXPECT_GT(ink(*image, logo, white).count, 1500);
  EXPECT_GT(ink(*image, logo, logo_orange).count, 300);
  ASSERT_TRUE(home->ripView()) << "the career's start offered to a new player";
  const float below = in_window(*home->ripView()).minY() - logo.maxY() - 4;
  EXPECT_GT(below, 20);
  EXPECT_EQ(ink(*image, rect_make(0, logo.maxY() + 2, w() / 2, below), white).count, 0);

  // The status bar at the top right: dark backings carrying the cash and the level.
  const Rect cash = in_window(*bar->cashLabel());
  EXPECT_NEAR(cash.minY(), 0, 0.5);
  const Rect backings = rect_make(in_window(*bar->cashBg()).minX() + 22, 2, 0, 24);
  const Ink shade = ink(*image, rect_make(backings.minX(), 2, w() - backings.minX() - 4, 24), shaded);
  EXPECT_GT(shade.count, 0.6f * shade.width() * 24);
  EXPECT_GT(shade.width(), 150 * TorvandaController::iphone_scale());
  // Under the bar only the sand's own darker grains.
  const Rect under = rect_make(backings.minX(), 46 * TorvandaController::iphone_scale(), shade.width(), 24);
  EXPECT_LT(ink(*image, under, shaded).count, shade.count / 20);
  EXPECT_GT(ink(*image, cash, light).count, 10);
  EXPECT_GT(ink(*image, in_window(*bar->levelLabel()), light).count, 10);
  EXPECT_EQ(bar->cashLabel()->text(), "$0");
  EXPECT_EQ(bar->levelLabel()->text(), "1");
  // Home shows no back button.
  EXPECT_TRUE(bar->backButton()->isHidden());
  EXPECT_TRUE(bar->backBg()->isHidden());

  // The menu row: each button dark with white text or a white icon, one point apart.
  const TDBlurredButton* row[] = {home->careerButton().get(),  home->tracksButton().get(),
                                  home->editorButton().get(),  home->multiplayerButton().get(),
                                  home->garageButton().get(),  home->statsButton().get(),
                                  home->facebookButton().get()};
  for (const TDBlurredButton* button : row) {
    const Rect frame = in_window(*button);
    SCOPED_TRACE(frame.minX());
    EXPECT_GT(frame.maxY(), h() - 30 * TorvandaController::iphone_scale() - 40);
    EXPECT_GT(ink(*image, inset(frame, 3), dark).count, frame.size.width * frame.size.height / 3);
    const Ink mark = ink(*image, inset(frame, 3), white);
    EXPECT_GT(mark.count, 40);
    EXPECT_NEAR((mark.x0 + mark.x1) / 2.0, frame.midX(), 0.1 * frame.size.width);
  }
  // Nothing dark between the row and the bar: the middle of the screen is the background.
  EXPECT_EQ(ink(*image, rect_make(w() / 2, h() * 0.4f, w() / 4, h() * 0.2f), dark).count, 0);
}

// The career-start badge's yellow sash, and the panels' light caption backings.
bool sash_yellow(const UIImage::Pixel& p) { return p.r > 215 && p.g > 160 && p.g < 225 && p.b < 110; }
bool caption_light(const UIImage::Pixel& p) { return p.r > 215 && p.g > 215 && p.b > 215; }
// The small white lines at alpha 0.8 over the dark backing, smoothed at one pixel per point.
bool hint_light(const UIImage::Pixel& p) { return p.r > 150 && p.g > 150 && p.b > 150; }

TEST_P(HomePicturesTest, HomeOffersTheCareersStartAndTheTrackOfTheDayAboveItsMenu) {
  std::shared_ptr<TorvandaController> controller = TorvandaController::create(world.shellServices(settings));
  // The run's featured list is known: no request is made.
  controller->setFeaturedTracks(Json::array({{{"id", 31}, {"title", "Quarry Loop"}, {"author", "mara"}},
                                             {{"id", 32}, {"title", "Quarry Loop"}, {"author", "mara"}},
                                             {{"id", 33}, {"title", "Quarry Loop"}, {"author", "mara"}}}));
  loop.advance(2.5 + 0.6 + 0.9 + 0.1);  // splash, the switch, the logo's spring and the panels' fade
  auto home = std::dynamic_pointer_cast<HomeScreen>(controller->active_screen());
  ASSERT_TRUE(home);
  ASSERT_TRUE(home->ripView());
  ASSERT_TRUE(home->todView());
  std::shared_ptr<UIImage> image = draw(*controller->view(), "home_offers");
  ASSERT_TRUE(image);

  const float s = TorvandaController::iphone_scale();
  for (const HomeSpecialButton* panel : {home->ripView().get(), home->todView().get()}) {
    const Rect frame = in_window(*panel);
    SCOPED_TRACE(frame.minX());
    // Above the menu row, side by side.
    EXPECT_LT(frame.maxY(), in_window(*home->careerButton()).minY());
    // The dark backing under the texts (its lower part holds only the small white lines).
    const Rect lower = rect_make(frame.minX() + 4, frame.minY() + 58 * s, frame.size.width - 8, 20 * s);
    EXPECT_GT(ink(*image, lower, dark).count, 0.7f * lower.size.width * lower.size.height);
    // The light caption at the top left, dark letters in it.
    const Rect caption = rect_make(frame.minX() + 10 * s, frame.minY() + 10 * s, 60 * s, 15 * s);
    EXPECT_GT(ink(*image, caption, caption_light).count, 0.5f * caption.size.width * caption.size.height);
    EXPECT_GT(ink(*image, caption, dark).count, 10 * s);
    // The title's white letters on its grey strip.
    const Rect title =
        rect_make(frame.minX() + 12 * s, frame.minY() + 27 * s, frame.size.width - 24 * s, 26 * s);
    const Ink letters = ink(*image, title, white);
    EXPECT_GT(letters.count, 150 * s * s);
    EXPECT_GT(letters.width(), 100 * s);
    // The new badge's sash across the top right corner, running down to the right (mirrored): from
    // the badge's top edge to its right edge, nothing at its bottom left.
    const Rect badge = rect_make(frame.maxX() - 66 * s, frame.minY() - 3 * s, 69 * s, 42 * s);
    EXPECT_GT(ink(*image, badge, sash_yellow).count, 300 * s * s);
    EXPECT_GT(ink(*image, rect_make(badge.minX() + 15 * s, badge.minY(), 20 * s, 8 * s), sash_yellow).count,
              20 * s * s);
    EXPECT_GT(
        ink(*image, rect_make(badge.maxX() - 12 * s, badge.minY() + 22 * s, 10 * s, 10 * s), sash_yellow)
            .count,
        20 * s * s);
    EXPECT_EQ(ink(*image, rect_make(badge.minX(), badge.minY() + 26 * s, 22 * s, 14 * s), sash_yellow).count,
              0);
    // The small light lines at the bottom left.
    EXPECT_GT(ink(*image, rect_make(frame.minX() + 10 * s, frame.maxY() - 20 * s, 80 * s, 15 * s), hint_light)
                  .count,
              20 * s);
  }
  // The two panels leave the sand between them.
  const float gap = in_window(*home->todView()).minX() - in_window(*home->ripView()).maxX();
  EXPECT_GT(gap, 2 * s);
}

INSTANTIATE_TEST_SUITE_P(Devices, HomePicturesTest, testing::Values("iPhone8,1", "iPad6,3"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           return info.index == 0 ? "Phone" : "Tablet";
                         });

}  // namespace home_pictures
}  // namespace
