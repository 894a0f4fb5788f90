// The career event screen as drawn on a phone and a tablet: a rally won (the gold medal on the theme's
// circle and smudges, the orange place, the COMPLETED tab) and a new event (the dashed ring and the
// green NEW EVENT tab), both with their header, stage panels with the road outlines and the flag.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "app/career/career_event_screen.h"
#include "app/career/career_event_screen_cell.h"
#include "app/player/td_career.h"
#include "app/player/td_player.h"
#include "app/shell/app_shell.h"
#include "app/shell/torvanda_controller.h"
#include "app/toolkit/colored_circle.h"
#include "app/toolkit/colored_quad.h"
#include "app/toolkit/dashed_circle.h"
#include "app/toolkit/td_zooming_button.h"
#include "tests/support/career_screen_save.h"
#include "tests/support/device_pictures_test.h"
#include "tests/support/picture_ink.h"
#include "ui/image_view.h"
#include "ui/label.h"

namespace {
namespace career_event_pictures {

bool near(const UIImage::Pixel& p, uint32_t hex, int tolerance) {
  const int r = (hex >> 16) & 0xFF, g = (hex >> 8) & 0xFF, b = hex & 0xFF;
  return std::abs(p.r - r) <= tolerance && std::abs(p.g - g) <= tolerance && std::abs(p.b - b) <= tolerance;
}
bool white(const UIImage::Pixel& p) { return p.r > 225 && p.g > 225 && p.b > 225; }
bool dark(const UIImage::Pixel& p) { return p.r < 90 && p.g < 90 && p.b < 90; }
// The gold medal's face.
bool gold(const UIImage::Pixel& p) { return p.r > 200 && p.g > 160 && p.g < 215 && p.b < 110; }
bool orange(const UIImage::Pixel& p) { return near(p, 0xD84D17, 40); }
bool green(const UIImage::Pixel& p) { return near(p, 0xB8E931, 30); }
// The forest theme's title background, which tints the circle and the smudges.
bool forest_key(const UIImage::Pixel& p) { return near(p, 0xDED890, 30); }

class CareerEventPicturesTest : public DevicePicturesTest {
 protected:
  void SetUp() override {
    DevicePicturesTest::SetUp();
    controller = TorvandaController::create(world.shellServices(settings));
    AppShell::setSharedInstance(world.shell);
    career_screen_finish_rally(TDPlayer::currentPlayer(), "E1", 0);
  }
  void TearDown() override {
    DevicePicturesTest::TearDown();
    screen.reset();
    controller.reset();
  }

  std::shared_ptr<UIImage> drawEvent(const char* eventKey, const std::string& name) {
    screen =
        std::make_shared<CareerEventScreen>(rect_make(0, 0, w(), h()), *TDCareer::career().event(eventKey));
    screen->show();
    screen->colView()->layoutIfNeeded();
    loop.advance(0.5);
    return draw(*screen, name);
  }
  Rect pixelsOf(const View& view) { return pixels_of(view, *screen); }

  // What both pictures share: the title in the theme's white, the stage panels' outlines, the flag,
  // the rally button.
  void expectHeaderPanelsAndLocation(const UIImage& image) {
    EXPECT_GT(ink(image, pixelsOf(*screen->titleLabel()), white).count, 60);
    auto cell =
        std::dynamic_pointer_cast<CareerEventScreenCell>(screen->colView()->cellForItemAtIndexPath({0, 0}));
    ASSERT_TRUE(cell);
    const Ink outline = ink(image, pixelsOf(*cell->previewView()), dark);
    EXPECT_GT(outline.count, 80) << "the road's outline";
    EXPECT_GT(outline.width(), pixelsOf(*cell->previewView()).size.width / 3);
    EXPECT_GT(ink(image, pixelsOf(*cell->titleLabel()), dark).count, 20);
    // The flag's white and black over the green picture.
    const Ink flag = ink(image, pixelsOf(*screen->flag()), [](const UIImage::Pixel& p) {
      return white(p) || (p.r < 40 && p.g < 40 && p.b < 40);
    });
    EXPECT_GT(flag.count, 20) << "the flag";
    // The place in light grey.
    EXPECT_GT(ink(image, pixelsOf(*screen->locationLabel()),
                  [](const UIImage::Pixel& p) { return p.r > 170 && p.g > 170 && p.b > 170; })
                  .count,
              30);
    EXPECT_GT(ink(image, pixelsOf(*screen->rallyButton()),
                  [](const UIImage::Pixel& p) { return p.b > 180 && p.r < 120; })
                  .count,
              200)
        << "the blue rally button";
  }

  std::shared_ptr<TorvandaController> controller;
  std::shared_ptr<CareerEventScreen> screen;
};

TEST_P(CareerEventPicturesTest, AWonRallyShowsItsMedalOnTheThemesCircleAndThePlace) {
  std::shared_ptr<UIImage> image = drawEvent("E1", "career_event_won");
  ASSERT_TRUE(image);
  expectHeaderPanelsAndLocation(*image);
  const Rect circle = pixelsOf(*screen->coloredCircle());
  EXPECT_GT(ink(*image, circle, gold).count, circle.size.width * circle.size.height / 10) << "the gold medal";
  EXPECT_GT(ink(*image, circle, forest_key).count, 20) << "the circle round the medal";
  const Ink place = ink(*image, pixelsOf(*screen->resultLabel()), orange);
  EXPECT_GT(place.count, 40) << "1ST PLACE";
  EXPECT_GT(ink(*image, pixelsOf(*screen->resultCaption()), dark).count, 20) << "BEST RESULT";
  // The smudge lights the place from behind in the theme's colour, at least in the gaps of the text.
  EXPECT_GT(ink(*image, pixelsOf(*screen->resultCaption()), forest_key).count, 20);
  EXPECT_GT(ink(*image, pixelsOf(*screen->completedBg()), orange).count, 40) << "the COMPLETED tab";
  EXPECT_EQ(ink(*image, pixelsOf(*screen->completedBg()), green).count, 0);
}

TEST_P(CareerEventPicturesTest, ANewEventShowsTheDashedRingAndTheGreenTab) {
  // A forest event the player never finished.
  std::shared_ptr<UIImage> image = drawEvent("E8", "career_event_new");
  ASSERT_TRUE(image);
  expectHeaderPanelsAndLocation(*image);
  const Rect ring = pixelsOf(*screen->dashedCircle());
  EXPECT_EQ(ink(*image, ring, gold).count, 0) << "no medal";
  // The dashes darken the picture along the ring's edge, not in its middle.
  const UIImage::Pixel middle = image->pixelAt(static_cast<int>(ring.midX()), static_cast<int>(ring.midY()));
  const auto darkened = [&](const UIImage::Pixel& p) { return p.g + 30 < middle.g && p.r + 30 < middle.r; };
  const Ink edge = ink(*image, ring, darkened);
  EXPECT_GT(edge.count, 30);
  EXPECT_GT(edge.width(), 0.9f * ring.size.width);
  EXPECT_EQ(ink(*image, inset(ring, ring.size.width / 3), darkened).count, 0);
  EXPECT_GT(ink(*image, pixelsOf(*screen->completedBg()), green).count, 40) << "the NEW EVENT tab";
  EXPECT_EQ(ink(*image, pixelsOf(*screen->resultLabel()), orange).count, 0) << "no place";
  // The tab reaches left from the ring without crossing it: none of its green within the ring's
  // outer edge.
  const Rect tab = pixelsOf(*screen->completedBg());
  const float outer = ring.size.width / 2 + 2;
  int crossing = 0;
  for (int y = static_cast<int>(tab.minY()); y < static_cast<int>(tab.maxY()); ++y) {
    for (int x = static_cast<int>(tab.minX()); x < static_cast<int>(tab.maxX()); ++x) {
      if (green(image->pixelAt(x, y)) && std::hypot(x + 0.5f - ring.midX(), y + 0.5f - ring.midY()) < outer)
        ++crossing;
    }
  }
  EXPECT_EQ(crossing, 0) << "the tab crosses the ring";
}

INSTANTIATE_TEST_SUITE_P(Devices, CareerEventPicturesTest, testing::Values("iPhone8,1", "iPad6,3"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           return info.index == 0 ? "Phone" : "Tablet";
                         });

}  // namespace career_event_pictures
}  // namespace
