// What the player sees of the race cover, the modal loader and a side menu, drawn with GL on a
// phone and a tablet.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/shell/torvanda_controller.h"
#include "app/toolkit/td_modal_loader_view.h"
#include "app/toolkit/td_side_button.h"
#include "tests/support/device_pictures_test.h"
#include "tests/support/picture_ink.h"

namespace {

// Splatter orange, of any of its three tones.
bool orange(const UIImage::Pixel& p) { return p.r > 120 && p.r > p.g + 50 && p.g > p.b + 20; }
bool near_white(const UIImage::Pixel& p) { return p.r > 215 && p.g > 210 && p.b > 200; }
bool wisp_blue(const UIImage::Pixel& p) { return p.b > 180 && p.g > 140 && p.r < 140; }
bool caption_green(const UIImage::Pixel& p) { return p.g > 180 && p.r > 150 && p.b < 130; }
bool selected_green(const UIImage::Pixel& p) { return p.g > 200 && p.r > 150 && p.r < 230 && p.b < 140; }
bool light_grey(const UIImage::Pixel& p) {
  return p.r > 150 && std::abs(p.r - p.g) < 12 && std::abs(p.g - p.b) < 12;
}

using ShellPicturesTest = DevicePicturesTest;

TEST_P(ShellPicturesTest, TheRaceCoverShowsTheSplashArtworkAndItsSpinner) {
  std::shared_ptr<TorvandaController> controller = TorvandaController::create(world.shellServices(settings));
  loop.advance(3.2);  // splash, home, its cover gone
  controller->setupTransition(TorvandaController::kTransitionRace);
  controller->transitionBg()->setAlpha(1);
  loop.advance(0.4);  // the spinner faded in
  std::shared_ptr<UIImage> image = draw(*controller->view(), "race_cover");
  ASSERT_TRUE(image);
  ASSERT_EQ(image->pixelWidth(), static_cast<int>(w()));

  // The splatter: 654 x 308 above the middle on a phone, 654.5 x 308.5 (x h / 768) on a tablet.
  const float s = isTablet() ? TorvandaController::ipad_scale() : 1;
  const float splatterWidth = isTablet() ? 654.5f * s : 654;
  const float splatterHeight = isTablet() ? 308.5f * s : 308;
  const float splatterY = static_cast<float>(static_cast<int>(h()) / 2) - (isTablet() ? 80 * s : 30);
  const Rect splatter =
      rect_make(w() / 2 - splatterWidth / 2, splatterY - splatterHeight / 2, splatterWidth, splatterHeight);
  // Its mud lies where the picture's own mud lies, scaled to that frame.
  std::shared_ptr<UIImage> art = UIImage::imageNamed("splash_splatter");
  ASSERT_TRUE(art);
  const float artWidth = static_cast<float>(art->pixelWidth()),
              artHeight = static_cast<float>(art->pixelHeight());
  const Ink own = ink(*art, rect_make(0, 0, artWidth, artHeight), orange);
  const Ink mud = ink(*image, rect_make(0, 0, w(), h()), orange);
  EXPECT_NEAR(mud.x0, splatter.minX() + own.x0 / artWidth * splatterWidth, 3);
  EXPECT_NEAR(mud.x1, splatter.minX() + own.x1 / artWidth * splatterWidth, 3);
  EXPECT_NEAR(mud.y0, splatter.minY() + own.y0 / artHeight * splatterHeight, 3);
  EXPECT_NEAR(mud.y1, splatter.minY() + own.y1 / artHeight * splatterHeight, 3);

  // The logo's letters in the middle.
  const float logoWidth = isTablet() ? 376 * s : 376;
  const float logoHeight = isTablet() ? 141.5f * s : 141;
  Ink letters =
      ink(*image, rect_make(w() / 2 - logoWidth / 2, h() / 2 - logoHeight / 2, logoWidth, logoHeight),
          near_white);
  EXPECT_GT(letters.width(), 0.7f * logoWidth);
  EXPECT_GT(letters.count, 2000 * s * s);
  EXPECT_EQ(ink(*image, rect_make(0, 0, w(), h() / 2 - logoHeight / 2 - 2), near_white).count, 0);

  // The blue wisp spins 85 points from the right and bottom edges.
  Ink wisp = ink(*image, rect_make(w() - 115, h() - 115, 60, 60), wisp_blue);
  EXPECT_GT(wisp.count, 40);
  EXPECT_NEAR((wisp.x0 + wisp.x1) / 2.0, w() - 85, 16);
  EXPECT_NEAR((wisp.y0 + wisp.y1) / 2.0, h() - 85, 16);
  EXPECT_EQ(ink(*image, rect_make(0, h() - 115, w() - 120, 115), wisp_blue).count, 0);

  // The splash background: dark, warm and brighter in the middle than in the corners.
  const UIImage::Pixel corner = image->pixelAt(4, 4);
  EXPECT_LT(corner.r, 60);
  EXPECT_GE(corner.r, corner.b);
  const UIImage::Pixel side = image->pixelAt(static_cast<int>(w() / 2), static_cast<int>(h()) - 20);
  EXPECT_GT(side.r, corner.r);
  EXPECT_GT(side.r, side.b);
}

TEST_P(ShellPicturesTest, TheModalLoaderDimsTheScreenUnderItsPanel) {
  std::shared_ptr<TorvandaController> controller = TorvandaController::create(world.shellServices(settings));
  auto screen = std::make_shared<View>(rect_make(0, 0, w(), h()));
  screen->setBackgroundColor(Color::white(1, 1));
  auto modal = std::make_shared<TDModalLoaderView>(screen->bounds());
  screen->addSubview(modal);
  modal->showWithCaption("Loading tracks");
  loop.advance(0.25);
  std::shared_ptr<UIImage> image = draw(*screen, "modal_loader");
  ASSERT_TRUE(image);

  // The veil: white under black at 0.3.
  const UIImage::Pixel veil = image->pixelAt(5, 5);
  EXPECT_NEAR(veil.r, 178, 6);
  EXPECT_NEAR(veil.g, 178, 6);
  const float cx = static_cast<float>(static_cast<int>(w()) / 2);
  const float cy = static_cast<float>(static_cast<int>(h()) / 2);
  const Rect panel = rect_make(cx - 197.5f, cy - 62.5f, 395, 125);
  const UIImage::Pixel inside = image->pixelAt(static_cast<int>(cx) - 160, static_cast<int>(cy) + 40);
  EXPECT_LT(inside.r, 50);
  EXPECT_EQ(ink(*image, rect_make(0, 0, w(), panel.minY() - 1), caption_green).count, 0);

  // The caption's capitals left of the middle, the wisp at the panel's right.
  Ink caption = ink(*image, rect_make(cx - 135, cy - 28, 240, 30), caption_green);
  EXPECT_GT(caption.count, 150);
  EXPECT_GT(caption.width(), 100);
  EXPECT_LT(caption.x0, cx - 120);
  Ink wisp = ink(*image, rect_make(cx + 115, cy - 35, 40, 40), caption_green);
  EXPECT_GT(wisp.count, 20);
  EXPECT_EQ(ink(*image, rect_make(cx + 100, cy - 35, 10, 40), caption_green).count, 0);
}

TEST_P(ShellPicturesTest, ASideMenuShowsItsSelectedEntryAsAGreenCaption) {
  std::shared_ptr<TorvandaController> controller = TorvandaController::create(world.shellServices(settings));
  auto screen = std::make_shared<View>(rect_make(0, 0, w(), h()));
  screen->setBackgroundColor(Color::white(0.1f, 1));
  // The menu's buttons stand at x = 780; the menu sits so they end 20 points from the right edge.
  auto menu = std::make_shared<View>(rect_make(w() - 990, 40, 990, 260));
  screen->addSubview(menu);
  const char* titles[] = {"Career", "Tracks", "Garage", "Options"};
  std::vector<std::shared_ptr<TDSideButton>> buttons;
  for (int i = 0; i < 4; ++i) {
    buttons.push_back(std::make_shared<TDSideButton>(titles[i], 60 * i, i));
    menu->addSubview(buttons.back());
  }
  buttons[1]->setSelected(true);
  std::shared_ptr<UIImage> image = draw(*screen, "side_menu");
  ASSERT_TRUE(image);

  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(titles[i]);
    const Rect area = rect_make(w() - 210, 40 + 60.0f * i, 190, 50);
    Ink green = ink(*image, area, selected_green);
    Ink grey = ink(*image, area, light_grey);
    if (i == 1) {
      // Large bold capitals: taller than the plain entries' 13-point text.
      EXPECT_GT(green.count, 300);
      EXPECT_GT(green.height(), 15);
      EXPECT_EQ(grey.count, 0);
    } else {
      EXPECT_EQ(green.count, 0);
      EXPECT_GT(grey.count, 40);
      EXPECT_LT(grey.height(), 13);
      EXPECT_LT(grey.x0, area.minX() + 6) << "aligned left";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Devices, ShellPicturesTest, testing::Values("iPhone8,1", "iPad6,3"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           return info.index == 0 ? "Phone" : "Tablet";
                         });

}  // namespace
