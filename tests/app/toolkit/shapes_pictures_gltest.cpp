// What the player sees of the progress bar, the progress ring, the filled shapes, the dashed ring,
// the car-class badge and a pressed home panel, drawn with GL on a phone and a tablet over a black
// stage.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "app/shell/torvanda_controller.h"
#include "app/toolkit/colored_quad.h"
#include "app/toolkit/dashed_circle.h"
#include "app/toolkit/home_special_button.h"
#include "app/toolkit/td_car_class_icon.h"
#include "app/toolkit/td_circle_progress_view.h"
#include "app/toolkit/td_progress_view.h"
#include "tests/support/device_pictures_test.h"
#include "tests/support/picture_ink.h"
#include "ui/color.h"
#include "ui/label.h"

namespace {
namespace shapes_pictures {

bool lit(const UIImage::Pixel& p) { return p.r > 60 || p.g > 60 || p.b > 60; }
bool white(const UIImage::Pixel& p) { return p.r > 230 && p.g > 230 && p.b > 230; }
bool fill_green(const UIImage::Pixel& p) { return p.g > 100 && p.g > p.r + 30 && p.g > p.b + 50; }
bool fill_grey(const UIImage::Pixel& p) {
  return p.r > 140 && std::abs(p.r - p.g) < 12 && std::abs(p.g - p.b) < 14;
}
bool dark_text(const UIImage::Pixel& p) { return p.r < 90 && p.g < 90 && p.b < 90; }
// Close to a colour of the game's palette.
PixelTest near_hex(uint32_t rgb, int tolerance) {
  const int r = static_cast<int>((rgb >> 16) & 0xFF), g = static_cast<int>((rgb >> 8) & 0xFF),
            b = static_cast<int>(rgb & 0xFF);
  return [=](const UIImage::Pixel& p) {
    return std::abs(p.r - r) <= tolerance && std::abs(p.g - g) <= tolerance && std::abs(p.b - b) <= tolerance;
  };
}

class ShapesPicturesTest : public DevicePicturesTest {
 protected:
  void SetUp() override {
    DevicePicturesTest::SetUp();
    controller = TorvandaController::create(world.shellServices(settings));
    stage = std::make_shared<View>(rect_make(0, 0, w(), h()));
    stage->setBackgroundColor(Color::white(0, 1));
  }

  std::shared_ptr<UIImage> drawStage(const std::string& name) {
    loop.advance(0.5);
    return draw(*stage, name);
  }

  std::shared_ptr<TorvandaController> controller;
  std::shared_ptr<View> stage;
};

TEST_P(ShapesPicturesTest, ABarFillsFromFourPointsInToItsFractionInItsStyle) {
  // Rows 40 points apart: 0.01, 1.0, 0, style 0 full, style 7 full.
  const struct {
    int style;
    float fraction;
  } rows[] = {{3, 0.01f}, {3, 1}, {3, 0}, {0, 1}, {7, 1}};
  for (int i = 0; i < 5; ++i) {
    auto bar = std::make_shared<TDProgressView>(rows[i].style, rect_make(20, 20 + 40.0f * i, 200, 22));
    bar->setProgress(rows[i].fraction);
    stage->addSubview(bar);
  }
  std::shared_ptr<UIImage> image = drawStage("progress_bars");
  ASSERT_TRUE(image);
  const auto row = [](int i) { return rect_make(0, 20 + 40.0f * i + 6, 260, 10); };

  const Ink small = ink(*image, row(0), fill_green);
  EXPECT_NEAR(small.x0, 24, 1);
  EXPECT_NEAR(small.width(), 10, 2);
  const Ink full = ink(*image, row(1), fill_green);
  EXPECT_NEAR(full.x0, 24, 1);
  EXPECT_NEAR(full.width(), 192, 2);
  EXPECT_EQ(ink(*image, row(2), fill_green).count, 0);
  // The empty track stays dark whatever the style says.
  EXPECT_EQ(ink(*image, row(3), fill_green).count, 0);
  EXPECT_EQ(ink(*image, row(3), fill_grey).count, 0);
  EXPECT_GT(ink(*image, row(2), lit).count, 0);  // the track itself shows
  const Ink grey = ink(*image, row(4), fill_grey);
  EXPECT_NEAR(grey.width(), 192, 3);
  EXPECT_EQ(ink(*image, row(4), fill_green).count, 0);
}

TEST_P(ShapesPicturesTest, ARingDrawsItsFractionWithinZeroAndOneAndAFullRingAsADiscWhenInversed) {
  const struct {
    float progress;
    bool inversed;
  } rows[] = {{1.5f, false}, {-0.2f, false}, {1, true}, {0.25f, false}};
  for (int i = 0; i < 4; ++i) {
    auto ring = std::make_shared<TDCircleProgressView>(rect_make(20 + 80.0f * i, 20, 60, 60));
    ring->setColor(Color::white(1, 1));
    ring->setRenderBackground(false);
    ring->setRenderFullInversed(rows[i].inversed);
    ring->setProgress(rows[i].progress);
    stage->addSubview(ring);
  }
  std::shared_ptr<UIImage> image = drawStage("progress_rings");
  ASSERT_TRUE(image);
  const auto box = [](int i) { return rect_make(20 + 80.0f * i, 20, 60, 60); };
  const auto centre = [](int i) { return rect_make(20 + 80.0f * i + 22, 42, 16, 16); };

  // Above 1: the whole stroked ring, its middle empty.
  const Ink over = ink(*image, box(0), white);
  EXPECT_GE(over.width(), 56);
  EXPECT_GE(over.height(), 56);
  EXPECT_EQ(ink(*image, centre(0), lit).count, 0);
  // Below 0: nothing.
  EXPECT_EQ(ink(*image, box(1), lit).count, 0);
  // Full and inversed: a disc.
  EXPECT_EQ(ink(*image, centre(2), white).count, 16 * 16);
  // A quarter: the top right only, clockwise from the top.
  EXPECT_GT(ink(*image, rect_make(20 + 240 + 32, 20, 28, 28), white).count, 20);
  EXPECT_EQ(ink(*image, rect_make(20 + 240, 20 + 32, 28, 28), lit).count, 0);
}

TEST_P(ShapesPicturesTest, AQuadFillsItsPointsWhiteUnlessColouredAndNothingWithoutThem) {
  auto triangle = std::make_shared<ColoredQuad>(rect_make(20, 20, 100, 100));
  triangle->setPoints({{0, 0}, {100, 0}, {0, 100}});
  auto red = std::make_shared<ColoredQuad>(rect_make(140, 20, 100, 100));
  red->setColor(Color::rgba(1, 0, 0, 1));
  red->setPoints({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
  auto empty = std::make_shared<ColoredQuad>(rect_make(260, 20, 100, 100));
  empty->setColor(Color::white(1, 1));
  for (const auto& quad : {triangle, red, empty}) stage->addSubview(quad);
  std::shared_ptr<UIImage> image = drawStage("colored_quads");
  ASSERT_TRUE(image);

  // The triangle's upper-left half is white, its lower-right half stays black.
  EXPECT_GT(ink(*image, rect_make(25, 25, 30, 30), white).count, 850);
  EXPECT_EQ(ink(*image, rect_make(85, 85, 30, 30), lit).count, 0);
  EXPECT_NEAR(ink(*image, rect_make(20, 20, 100, 100), white).count, 5000, 250);
  EXPECT_EQ(ink(*image, rect_make(142, 22, 96, 96), near_hex(0xFF0000, 8)).count, 96 * 96);
  EXPECT_EQ(ink(*image, rect_make(260, 20, 100, 100), lit).count, 0);
}

TEST_P(ShapesPicturesTest, ADashedRingStartsWithAGapAtTheTopAndZeroDashesCloseIt) {
  const int counts[] = {15, 0, -1};
  for (int i = 0; i < 3; ++i) {
    auto ring = std::make_shared<DashedCircle>(rect_make(20 + 120.0f * i, 20, 100, 100));
    ring->setLineWidth(4);
    ring->setDashCount(counts[i]);
    stage->addSubview(ring);
  }
  std::shared_ptr<UIImage> image = drawStage("dashed_rings");
  ASSERT_TRUE(image);
  // Just right of the top, within the first twelfth of a period's arc.
  const auto top = [](int i) { return rect_make(20 + 120.0f * i + 51, 18, 6, 8); };
  const auto whole = [](int i) { return rect_make(20 + 120.0f * i - 2, 18, 104, 104); };

  // 15 dashes: the gap comes first, clockwise from the top; about half the ring is drawn.
  EXPECT_EQ(ink(*image, top(0), lit).count, 0);
  const int dashed = ink(*image, whole(0), lit).count;
  const int closed = ink(*image, whole(1), lit).count;
  EXPECT_GT(ink(*image, top(1), lit).count, 0);
  EXPECT_NEAR(static_cast<double>(dashed) / closed, 0.5, 0.1);
  EXPECT_EQ(ink(*image, whole(2), lit).count, 0);
}

TEST_P(ShapesPicturesTest, TheClassBadgeTakesItsColourFromTheStyleOrTheClass) {
  const struct {
    int style;
    const char* carClass;
    uint32_t colour;
  } rows[] = {{2, "C", 0xFFB704}, {2, "A", 0xEEF97A}, {3, "C", 0xCEF44D}};
  for (int i = 0; i < 3; ++i) {
    auto badge = std::make_shared<TDCarClassIcon>(1.0f, Point{90, 50 + 70.0f * i}, rows[i].style);
    badge->setRating(420, rows[i].carClass);
    stage->addSubview(badge);
  }
  std::shared_ptr<UIImage> image = drawStage("class_badges");
  ASSERT_TRUE(image);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    // The class letter on the badge's dark right end.
    const Rect letter = rect_make(102, 50 + 70.0f * i - 22, 44, 44);
    EXPECT_GT(ink(*image, letter, near_hex(rows[i].colour, 12)).count, 30);
    for (const auto& other : rows) {
      if (other.colour != rows[i].colour) {
        EXPECT_LT(ink(*image, letter, near_hex(other.colour, 12)).count, 5);
      }
    }
  }
  // The yellow plate of class C in style 2.
  EXPECT_GT(ink(*image, rect_make(34, 30, 60, 40), near_hex(0xFFB704, 12)).count, 1000);
}

TEST_P(ShapesPicturesTest, APressedHomePanelDarkensOnlyItsLabelsOnAClearBackground) {
  auto panel = std::make_shared<HomeSpecialButton>(rect_make(40, 40, 240, 120));
  panel->setHighlighted(false);
  auto plain = std::make_shared<Label>(rect_make(10, 10, 220, 40));
  auto boxed = std::make_shared<Label>(rect_make(10, 70, 220, 40));
  for (const auto& label : {plain, boxed}) {
    label->setFont(UIFont::fontWithName("EtelkaText-Bold", 26));
    label->setTextColor(Color::white(1, 1));
    label->setText("TRACK OF THE DAY");
    panel->contentView()->addSubview(label);
  }
  boxed->setBackgroundColor(colorWithHex(0x1F6FD1));
  stage->addSubview(panel);
  panel->setHighlighted(true);
  std::shared_ptr<UIImage> image = drawStage("home_panel_pressed");
  ASSERT_TRUE(image);

  // The panel is near white; the plain label's text turns dark over it.
  EXPECT_GT(ink(*image, rect_make(45, 45, 230, 8), white).count, 0);
  const Rect plainArea = rect_make(52, 52, 216, 36);
  EXPECT_GT(ink(*image, plainArea, dark_text).count, 80);
  // The label with its own backing keeps its white text on blue.
  const Rect boxedArea = rect_make(52, 112, 216, 36);
  EXPECT_GT(ink(*image, boxedArea, white).count, 80);
  EXPECT_EQ(ink(*image, boxedArea, dark_text).count, 0);
  EXPECT_EQ(plain->textColor(), Color::white(0.2f, 1));
  EXPECT_EQ(boxed->textColor(), Color::white(1, 1));
}

INSTANTIATE_TEST_SUITE_P(Devices, ShapesPicturesTest, testing::Values("iPhone8,1", "iPad6,3"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param).rfind("iPad", 0) == 0 ? "tablet" : "phone";
                         });

}  // namespace shapes_pictures
}  // namespace
