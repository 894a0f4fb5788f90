#include "ui/view_content.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <numbers>

#include "tests/ui/ui_test_loop.h"
#include "ui/graphics_context.h"
#include "ui/label.h"
#include "ui/ui_image.h"
#include "ui/view.h"

namespace {

// A view drawing with the custom-drawing calls: a filled triangle, a stroked ellipse, a quarter
// arc and a Bézier curve, each in its own corner of a 100 x 100 square.
class SketchView : public View {
 public:
  using View::View;
  bool drawsContent() const override { return true; }
  void drawRect(GraphicsContext& c, const Rect& /*rect*/) override {
    c.setFillColor(Color::rgba(1, 0, 0, 1));
    c.beginPath();
    c.addPolygon({{5, 45}, {25, 5}, {45, 45}});
    c.fillPath();
    c.setStrokeColor(Color::rgba(0, 1, 0, 1));
    c.setLineWidth(4);
    c.strokeEllipseInRect(rect_make(55, 5, 40, 40));
    c.setStrokeColor(Color::rgba(0, 0, 1, 1));
    c.beginPath();
    c.addArc({25, 75}, 20, 0, std::numbers::pi_v<float> / 2, true);  // right to bottom
    c.strokePath();
    c.setStrokeColor(Color::rgba(1, 1, 0, 1));
    c.beginPath();
    c.moveTo({55, 95});
    c.addCurveTo({95, 95}, {55, 55}, {95, 55});
    c.strokePath();
  }
};

class ViewContentTest : public UiLoopTest {
 protected:
  // The view's picture at scale 1 and the offset of the bounds' corner in it.
  std::shared_ptr<UIImage> raster(View& view, Point* corner = nullptr) {
    ViewContentRaster r = view_content_rasterise(view, view.presentation(), 1);
    if (corner) *corner = {-r.rect.minX(), -r.rect.minY()};
    return r.surface ? UIImage::imageWithSurface(r.surface, 1) : nullptr;
  }
};

TEST_F(ViewContentTest, CornersBorderAndMaskShapeTheBackground) {
  View view(rect_make(0, 0, 40, 40));
  view.setBackgroundColor(Color::rgba(1, 0, 0, 1));
  view.layer().cornerRadius = 10;
  view.layer().maskedCorners = kLayerMinXMinYCorner | kLayerMaxXMinYCorner;
  view.layer().borderWidth = 3;
  view.layer().borderColor = Color::rgba(0, 0, 1, 1);
  auto image = raster(view);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->pixelAt(0, 0).a, 0);  // top corners rounded
  EXPECT_EQ(image->pixelAt(39, 0).a, 0);
  EXPECT_EQ(image->pixelAt(0, 39).b, 255);  // bottom corners square, under the border
  EXPECT_EQ(image->pixelAt(1, 20).b, 255);
  EXPECT_EQ(image->pixelAt(20, 20).r, 255);
  EXPECT_EQ(image->pixelAt(20, 20).b, 0);
}

TEST_F(ViewContentTest, ShadowFallsOutsideTheBoundsByItsOffset) {
  View view(rect_make(0, 0, 40, 20));
  view.setBackgroundColor(Color::rgba(1, 1, 1, 1));
  view.layer().shadowOpacity = 1;
  view.layer().shadowOffset = {0, 6};
  view.layer().shadowRadius = 2;
  Point corner;
  auto image = raster(view, &corner);
  ASSERT_GT(corner.y, 6);
  int x = static_cast<int>(corner.x) + 20;
  UIImage::Pixel below = image->pixelAt(x, static_cast<int>(corner.y) + 20 + 3);
  UIImage::Pixel above = image->pixelAt(x, static_cast<int>(corner.y) - 3);
  EXPECT_GT(below.a, 150);
  EXPECT_LT(below.r, 10);
  EXPECT_LT(above.a, 60);
  EXPECT_EQ(image->pixelAt(x, static_cast<int>(corner.y) + 10).r, 255);  // the view over its shadow
}

TEST_F(ViewContentTest, GlowSurroundsTheContentInItsColour) {
  View view(rect_make(0, 0, 20, 20));
  view.setBackgroundColor(Color::rgba(1, 1, 1, 1));
  view.layer().glowColor = Color::rgba(0, 1, 0, 1);
  view.layer().glowRadius = 8;
  view.layer().glowIntensity = 1;
  Point corner;
  auto image = raster(view, &corner);
  ASSERT_GT(corner.x, 8);
  UIImage::Pixel halo = image->pixelAt(static_cast<int>(corner.x) - 2, static_cast<int>(corner.y) + 10);
  EXPECT_GT(halo.a, 60);
  EXPECT_GT(halo.g, 200);
  EXPECT_LT(halo.r, 40);
  EXPECT_EQ(image->pixelAt(0, 0).a, 0);  // fades out

  // A pulse from nothing: at the start no halo, half-way a fainter one.
  LayerAnimation pulse;
  pulse.keyPath = "glowIntensity";
  pulse.fromValue = 0;
  pulse.duration = 1;
  view.addAnimation(pulse, "pulse");
  int x = static_cast<int>(corner.x) - 2, y = static_cast<int>(corner.y) + 10;
  EXPECT_EQ(raster(view)->pixelAt(x, y).a, 0);
  loop.advance(0.5);
  int half = raster(view)->pixelAt(x, y).a;
  EXPECT_GT(half, 10);
  EXPECT_LT(half, halo.a);
}

TEST_F(ViewContentTest, CustomDrawingDrawsPolygonsEllipsesArcsAndCurves) {
  SketchView view(rect_make(0, 0, 100, 100));
  auto image = raster(view);
  EXPECT_EQ(image->pixelAt(25, 35).r, 255);            // inside the triangle
  EXPECT_EQ(image->pixelAt(5, 10).a, 0);               // outside it
  EXPECT_EQ(image->pixelAt(75, 5).g, 255);             // top of the ellipse
  EXPECT_EQ(image->pixelAt(75, 25).a, 0);              // its middle
  EXPECT_GT(image->pixelAt(25 + 14, 75 + 14).b, 200);  // arc at 45 degrees, below the centre
  EXPECT_EQ(image->pixelAt(25 + 14, 75 - 14).a, 0);    // not above it
  UIImage::Pixel curve = image->pixelAt(75, 65);       // the curve bulges up to y 65 mid-way
  EXPECT_GT(curve.a, 100);
  EXPECT_GT(curve.g, 200);
}

TEST_F(ViewContentTest, LabelColourRangeColoursOnlyItsPart) {
  Label label(rect_make(0, 0, 200, 40));
  label.setFont(UIFont::fontWithName("EtelkaText-Bold", 30));
  label.setTextColor(Color::rgba(0, 0, 0, 1));
  label.setAttributedText("MMM MMM", {{4, 3, Color::rgba(1, 0, 0, 1)}});
  auto image = raster(label);
  float split = text_size("MMM ", label.font()).width;
  int red_left = 0, red_right = 0, black_left = 0;
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 200; ++x) {
      UIImage::Pixel p = image->pixelAt(x, y);
      if (p.a < 200) continue;
      bool left = static_cast<float>(x) < split;
      if (p.r > 200 && p.g < 50) (left ? red_left : red_right)++;
      if (p.r < 50 && left) ++black_left;
    }
  }
  EXPECT_GT(red_right, 50);
  EXPECT_EQ(red_left, 0);
  EXPECT_GT(black_left, 50);
}

}  // namespace
