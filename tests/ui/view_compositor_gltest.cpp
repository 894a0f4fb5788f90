#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <vector>

#include "common/gfx/gfx_state.h"
#include "common/texture/image_file.h"
#include "common/utils/files.h"
#include "tests/support/gl_test_context.h"
#include "tests/ui/ui_test_loop.h"
#include "ui/gl_view.h"
#include "ui/image_view.h"
#include "ui/label.h"
#include "ui/shape_view.h"
#include "ui/view_compositor.h"
#include "ui/view_snapshot.h"

namespace {

// A 12 x 12 button picture: a blue frame 4 pixels wide around a white middle.
std::shared_ptr<UIImage> framed_button_image() {
  std::vector<uint8_t> rgba(12 * 12 * 4);
  for (int y = 0; y < 12; ++y) {
    for (int x = 0; x < 12; ++x) {
      bool frame = x < 4 || y < 4 || x >= 8 || y >= 8;
      uint8_t* p = &rgba[static_cast<size_t>(y * 12 + x) * 4];
      p[0] = frame ? 0 : 255;
      p[1] = frame ? 0 : 255;
      p[2] = 255;
      p[3] = 255;
    }
  }
  return UIImage::imageWithRGBA(rgba.data(), 12, 12, 1)->resizableImageWithCapInsets({4, 4, 4, 4});
}

std::shared_ptr<UIImage> plain_image(uint8_t r, uint8_t g, uint8_t b) {
  std::vector<uint8_t> rgba(8 * 8 * 4);
  for (size_t i = 0; i < rgba.size(); i += 4) {
    rgba[i] = r;
    rgba[i + 1] = g;
    rgba[i + 2] = b;
    rgba[i + 3] = 255;
  }
  return UIImage::imageWithRGBA(rgba.data(), 8, 8, 1);
}

struct Screen {
  std::shared_ptr<View> root;
  std::shared_ptr<ImageView> button;
  std::shared_ptr<ImageView> rounded;
  std::shared_ptr<View> gradient;
  std::shared_ptr<ShapeView> circle;
  std::shared_ptr<Label> title;
  std::shared_ptr<Label> shadowed;
  std::shared_ptr<Label> shrinking;
};

Screen small_screen() {
  Screen s;
  s.root = std::make_shared<View>(rect_make(0, 0, kTestDrawableWidth, kTestDrawableHeight));
  s.root->setBackgroundColor(Color::white(0.2f, 1));
  s.button = std::make_shared<ImageView>(rect_make(10, 10, 120, 40));
  s.button->setImage(framed_button_image());
  s.root->addSubview(s.button);
  s.title = std::make_shared<Label>(s.button->bounds());
  s.title->setFont(UIFont::fontWithName("EtelkaText-Bold", 16));
  s.title->setText("GO");
  s.title->setTextAlignment(TextAlignment::Center);
  s.button->addSubview(s.title);
  s.rounded = std::make_shared<ImageView>(rect_make(150, 10, 60, 60));
  s.rounded->setImage(plain_image(0, 255, 0));
  s.rounded->layer().cornerRadius = 20;
  s.rounded->setClipsToBounds(true);
  s.root->addSubview(s.rounded);
  s.gradient = std::make_shared<View>(rect_make(10, 70, 100, 40));
  s.gradient->layer().gradient.colors = {Color::rgba(1, 0, 0, 1), Color::rgba(0, 0, 1, 1)};
  s.root->addSubview(s.gradient);
  s.circle = std::make_shared<ShapeView>(rect_make(230, 90, 80, 80));
  s.circle->setPath(BezierPath::withArc({40, 40}, 30, 0, 2 * std::numbers::pi_v<float>, true));
  s.circle->setStrokeColor(Color::rgba(1, 1, 0, 1));
  s.circle->setLineWidth(4);
  s.circle->setLineDashPattern({10, 10});
  s.root->addSubview(s.circle);
  s.shadowed = std::make_shared<Label>(rect_make(120, 80, 100, 30));
  s.shadowed->setFont(UIFont::fontWithName("EtelkaText-Bold", 24));
  s.shadowed->setText("III");
  s.shadowed->setTextColor(Color::rgba(1, 0, 0, 1));
  s.shadowed->setShadowColor(Color::rgba(0, 0, 1, 1));
  s.shadowed->setShadowOffset({6, 4});
  s.root->addSubview(s.shadowed);
  s.shrinking = std::make_shared<Label>(rect_make(10, 130, 100, 20));
  s.shrinking->setFont(UIFont::fontWithName("EtelkaMedium", 18));
  s.shrinking->setText("THIS TITLE IS FAR TOO LONG FOR ITS PLACE");
  s.shrinking->setTextColor(Color::rgba(1, 1, 1, 1));
  s.shrinking->setAdjustsFontSizeToFitWidth(true);
  s.shrinking->setMinimumScaleFactor(0.3f);
  s.root->addSubview(s.shrinking);
  return s;
}

bool near(const UIImage::Pixel& p, int r, int g, int b, int tolerance = 24) {
  return std::abs(p.r - r) <= tolerance && std::abs(p.g - g) <= tolerance && std::abs(p.b - b) <= tolerance;
}

class ViewCompositorGlTest : public UiLoopTest {
 protected:
  void SetUp() override { test_gfx_prepare(); }
};

TEST_F(ViewCompositorGlTest, SmallScreenRendersEachElementWhereItsFrameIs) {
  Screen s = small_screen();
  std::shared_ptr<UIImage> image = view_render_to_image(*s.root, 1);
  ASSERT_NE(image, nullptr);
  ASSERT_EQ(image->pixelWidth(), kTestDrawableWidth);
  std::string png = (std::filesystem::temp_directory_path() / "dustrek_ui_small_screen.png").string();
  ASSERT_TRUE(image->writePNG(png));
  std::optional<Image> decoded = image_decode(utils_read_file(png), png.c_str());
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(decoded->width, kTestDrawableWidth);
  std::filesystem::remove(png);

  struct Probe {
    const char* what;
    int x, y;
    int r, g, b;
  };
  const Probe probes[] = {
      {"background", 5, 5, 51, 51, 51},
      {"button cap stays 4 points", 12, 30, 0, 0, 255},
      {"button middle stretches", 30, 30, 255, 255, 255},
      {"button right cap", 127, 30, 0, 0, 255},
      {"rounded image middle", 180, 40, 0, 255, 0},
      {"rounded corner clipped", 151, 11, 51, 51, 51},
      {"gradient top", 60, 71, 240, 0, 15},
      {"gradient bottom", 60, 108, 15, 0, 240},
      {"circle middle", 270, 130, 51, 51, 51},
  };
  for (const Probe& probe : probes) {
    UIImage::Pixel p = image->pixelAt(probe.x, probe.y);
    EXPECT_TRUE(near(p, probe.r, probe.g, probe.b)) << probe.what << ": " << p.r << " " << p.g << " " << p.b;
  }
  // Counts the pixels of a colour in a rectangle, and their mean place.
  struct Found {
    int count = 0;
    float x = 0, y = 0;
    int max_x = -1, max_y = -1;
  };
  auto find = [&](const Rect& r, int cr, int cg, int cb, int tolerance) {
    Found f;
    for (int y = static_cast<int>(r.minY()); y < static_cast<int>(r.maxY()); ++y) {
      for (int x = static_cast<int>(r.minX()); x < static_cast<int>(r.maxX()); ++x) {
        if (!near(image->pixelAt(x, y), cr, cg, cb, tolerance)) continue;
        ++f.count;
        f.x += static_cast<float>(x);
        f.y += static_cast<float>(y);
        f.max_x = std::max(f.max_x, x);
        f.max_y = std::max(f.max_y, y);
      }
    }
    if (f.count) {
      f.x /= static_cast<float>(f.count);
      f.y /= static_cast<float>(f.count);
    }
    return f;
  };
  // The title: dark text in the middle of the button.
  Found title = find(rect_make(10, 10, 120, 40), 0, 0, 0, 60);
  EXPECT_GT(title.count, 20);
  EXPECT_NEAR(title.x, 70, 3);
  EXPECT_NEAR(title.y, 30, 3);
  // The shadowed label: red strokes with blue ones 6 right and 4 down (seen past the red's edges).
  Found red = find(rect_make(110, 70, 120, 50), 255, 0, 0, 40);
  Found blue = find(rect_make(110, 70, 120, 50), 0, 0, 255, 40);
  EXPECT_GT(red.count, 20);
  EXPECT_GT(blue.count, 20);
  EXPECT_NEAR(red.x, 130, 12);  // left-aligned
  EXPECT_NEAR(blue.max_x - red.max_x, 6, 1);
  EXPECT_NEAR(blue.max_y - red.max_y, 4, 1);
  // The shrunk label: white text inside its frame, nothing outside it.
  EXPECT_LT(s.shrinking->displayedFontSize(), 18);
  Found inside = find(rect_make(10, 130, 100, 20), 255, 255, 255, 120);
  EXPECT_GT(inside.count, 30);
  int outside = find(rect_make(0, 122, 10, 36), 255, 255, 255, 120).count +
                find(rect_make(110, 122, 10, 36), 255, 255, 255, 120).count +
                find(rect_make(0, 150, 120, 8), 255, 255, 255, 120).count;
  EXPECT_EQ(outside, 0);

  // The dashes: walking round the circle finds yellow and gaps.
  int yellow = 0, gaps = 0;
  for (int i = 0; i < 72; ++i) {
    float angle = static_cast<float>(i) * 2 * std::numbers::pi_v<float> / 72;
    UIImage::Pixel p = image->pixelAt(270 + static_cast<int>(std::lround(30 * std::cos(angle))),
                                      130 + static_cast<int>(std::lround(30 * std::sin(angle))));
    if (near(p, 255, 255, 0, 60)) ++yellow;
    if (near(p, 51, 51, 51, 30)) ++gaps;
  }
  EXPECT_GT(yellow, 20);
  EXPECT_GT(gaps, 20);
}

TEST_F(ViewCompositorGlTest, CompositesOnTheScreenWithRowsFromTheBottom) {
  Screen s = small_screen();
  ViewCompositor compositor;
  gl.ClearColor(0, 0, 0, 1);
  gfx_clear(GL_COLOR_BUFFER_BIT);
  compositor.draw(*s.root, {kTestDrawableWidth, kTestDrawableHeight}, 1);
  Rgba top = test_read_pixel(60, kTestDrawableHeight - 1 - 71);
  Rgba middle = test_read_pixel(180, kTestDrawableHeight - 1 - 40);
  EXPECT_GT(top.r, 200);
  EXPECT_LT(top.b, 40);
  EXPECT_GT(middle.g, 200);
  EXPECT_LT(middle.r, 40);
}

TEST_F(ViewCompositorGlTest, ContentIsRasterisedAgainOnlyWhenItChanges) {
  Screen s = small_screen();
  ViewCompositor compositor;
  Size size{kTestDrawableWidth, kTestDrawableHeight};
  compositor.draw(*s.root, size, 1);
  long first = compositor.stats().rasterisations;
  EXPECT_EQ(first, 7);  // images, gradient, circle and three labels; the root is a plain colour
  compositor.draw(*s.root, size, 1);
  EXPECT_EQ(compositor.stats().rasterisations, first);

  // Moving and fading do not touch the content; a new dash pattern or a new corner radius does.
  s.button->setCenter({100, 100});
  s.rounded->setAlpha(0.5f);
  compositor.draw(*s.root, size, 1);
  EXPECT_EQ(compositor.stats().rasterisations, first);
  s.circle->setLineDashPattern({4, 4});
  s.gradient->layer().cornerRadius = 6;
  s.title->setText("STOP");
  compositor.draw(*s.root, size, 1);
  EXPECT_EQ(compositor.stats().rasterisations, first + 3);

  // Views that died give their textures back.
  s.circle->removeFromSuperview();
  s.circle.reset();
  compositor.draw(*s.root, size, 1);
  EXPECT_EQ(compositor.cachedContentCount(), 6u);
}

// Columns of a picture's texels land on the screen's pixels as they are only where the picture sits
// unscaled at a whole pixel; elsewhere each pixel blends the texels around it, also after a placement
// that landed texel for pixel.
TEST_F(ViewCompositorGlTest, PicturesBlendTheirTexelsUnlessEachLandsOnAPixel) {
  std::vector<uint8_t> rgba(8 * 8 * 4, 255);
  for (size_t i = 0; i < rgba.size(); i += 4) {
    const bool black = (i / 4) % 2 == 0;
    for (size_t c = 0; c < 3; ++c) rgba[i + c] = black ? 0 : 255;
  }
  auto root = std::make_shared<View>(rect_make(0, 0, kTestDrawableWidth, kTestDrawableHeight));
  root->setBackgroundColor(Color::white(0, 1));
  auto stripes = std::make_shared<ImageView>(UIImage::imageWithRGBA(rgba.data(), 8, 8, 1));
  root->addSubview(stripes);
  ViewCompositor compositor;
  const struct {
    float x;
    float scale;
    bool texel_for_pixel;
  } placements[] = {
      {10, 1, true},
      {10.5f, 1, false},  // half a pixel along
      {10, 1, true},
      {10, 1.5f, false},  // scaled
  };
  for (const auto& placement : placements) {
    stripes->setTransform(AffineTransform::scale(placement.scale, placement.scale));
    stripes->setCenter({placement.x + 4, 24});
    compositor.draw(*root, {kTestDrawableWidth, kTestDrawableHeight}, 1);
    // The middle row, away from the picture's edges.
    std::vector<int> reds;
    for (int x = 11; x < 17; ++x) reds.push_back(test_read_pixel(x, kTestDrawableHeight - 1 - 24).r);
    const bool pure = std::ranges::all_of(reds, [](int red) { return red == 0 || red == 255; });
    EXPECT_EQ(pure, placement.texel_for_pixel) << "at " << placement.x << ", scaled " << placement.scale;
  }
}

TEST_F(ViewCompositorGlTest, TemplateImagesFollowTheTintTheyInherit) {
  auto root = std::make_shared<View>(rect_make(0, 0, kTestDrawableWidth, kTestDrawableHeight));
  root->setTintColor(Color::rgba(1, 0, 0, 1));
  auto icon = std::make_shared<ImageView>(rect_make(10, 10, 20, 20));
  icon->setImage(plain_image(255, 255, 255)->imageWithRenderingMode(ImageRenderingMode::Template));
  root->addSubview(icon);
  ViewCompositor compositor;
  Size size{kTestDrawableWidth, kTestDrawableHeight};
  compositor.draw(*root, size, 1);
  Rgba red = test_read_pixel(20, kTestDrawableHeight - 1 - 20);
  root->setTintColor(Color::rgba(0, 0, 1, 1));
  compositor.draw(*root, size, 1);
  Rgba blue = test_read_pixel(20, kTestDrawableHeight - 1 - 20);
  EXPECT_EQ(compositor.stats().rasterisations, 2);
  EXPECT_EQ(red.r, 255);
  EXPECT_EQ(red.b, 0);
  EXPECT_EQ(blue.r, 0);
  EXPECT_EQ(blue.b, 255);
}

TEST_F(ViewCompositorGlTest, StrokeEndAnimationRedrawsTheShapeWhileItRuns) {
  auto root = std::make_shared<View>(rect_make(0, 0, 100, 100));
  auto arc = std::make_shared<ShapeView>(rect_make(0, 0, 100, 100));
  arc->setPath(BezierPath::withArc({50, 50}, 40, 0, 2 * std::numbers::pi_v<float>, true));
  arc->setLineWidth(6);
  arc->setStrokeColor(Color::rgba(1, 1, 1, 1));
  root->addSubview(arc);
  LayerAnimation grow;
  grow.keyPath = "strokeEnd";
  grow.fromValue = 0;
  grow.toValue = 1;
  grow.duration = 1;
  arc->addAnimation(grow, "grow");
  loop.advance(0.25);
  std::shared_ptr<UIImage> quarter = view_render_to_image(*root, 1);
  // Clockwise from the right on a y-down screen: the first quarter runs through the bottom.
  EXPECT_GT(quarter->pixelAt(50 + 28, 50 + 28).a, 200);  // 45 degrees
  EXPECT_EQ(quarter->pixelAt(10, 50).a, 0);              // 180 degrees: not yet
  loop.advance(1);
  std::shared_ptr<UIImage> whole = view_render_to_image(*root, 1);
  EXPECT_GT(whole->pixelAt(10, 50).a, 200);
}

TEST_F(ViewCompositorGlTest, ClipsSubviewsToTheBoundsOfAClippingView) {
  auto root = std::make_shared<View>(rect_make(0, 0, 100, 100));
  auto box = std::make_shared<View>(rect_make(20, 20, 40, 40));
  box->setClipsToBounds(true);
  auto wide = std::make_shared<View>(rect_make(-20, 10, 200, 10));
  wide->setBackgroundColor(Color::rgba(1, 0, 0, 1));
  box->addSubview(wide);
  root->addSubview(box);
  std::shared_ptr<UIImage> image = view_render_to_image(*root, 2);
  ASSERT_EQ(image->pixelWidth(), 200);
  EXPECT_EQ(image->pixelAt(2 * 40, 2 * 35).r, 255);
  EXPECT_EQ(image->pixelAt(2 * 10, 2 * 35).a, 0);
  EXPECT_EQ(image->pixelAt(2 * 70, 2 * 35).a, 0);
}

TEST_F(ViewCompositorGlTest, ClippingFollowsAPictureStretchedWiderThanItsScale) {
  // A profile half as wide as the drawable, stretched over it: 2 pixels a point across, 1 down.
  auto root = std::make_shared<View>(rect_make(0, 0, kTestDrawableWidth / 2.0f, kTestDrawableHeight));
  root->setBackgroundColor(Color::white(0, 1));
  auto box = std::make_shared<View>(rect_make(100, 20, 40, 40));
  box->setClipsToBounds(true);
  auto wide = std::make_shared<View>(rect_make(-100, 10, 300, 10));
  wide->setBackgroundColor(Color::rgba(1, 0, 0, 1));
  box->addSubview(wide);
  root->addSubview(box);
  ViewCompositor compositor;
  gl.Viewport(0, 0, kTestDrawableWidth, kTestDrawableHeight);
  compositor.draw(*root, root->bounds().size, 1);
  const int row = kTestDrawableHeight - 1 - 35;
  EXPECT_GT(test_read_pixel(2 * 101, row).r, 200);
  EXPECT_GT(test_read_pixel(2 * 139, row).r, 200);
  EXPECT_LT(test_read_pixel(2 * 99, row).r, 40);
  EXPECT_LT(test_read_pixel(2 * 141, row).r, 40);
}

TEST_F(ViewCompositorGlTest, RoundedClippingViewsClipTheirSubviewsToTheirCorners) {
  auto root = std::make_shared<View>(rect_make(0, 0, 100, 100));
  auto panel = std::make_shared<View>(rect_make(10, 10, 80, 80));
  panel->layer().cornerRadius = 30;
  panel->setClipsToBounds(true);
  auto fill = std::make_shared<View>(rect_make(-10, -10, 100, 100));
  fill->setBackgroundColor(Color::rgba(1, 0, 0, 1));
  panel->addSubview(fill);
  // Nested: a rounded view inside clips within the outer shape too.
  auto inner = std::make_shared<View>(rect_make(0, 50, 80, 30));
  inner->layer().cornerRadius = 15;
  inner->setClipsToBounds(true);
  auto blue = std::make_shared<View>(rect_make(0, 0, 80, 30));
  blue->setBackgroundColor(Color::rgba(0, 0, 1, 1));
  inner->addSubview(blue);
  panel->addSubview(inner);
  auto after = std::make_shared<View>(rect_make(0, 0, 8, 8));  // drawn after the clip is undone
  after->setBackgroundColor(Color::rgba(0, 1, 0, 1));
  root->addSubview(panel);
  root->addSubview(after);

  std::shared_ptr<UIImage> image = view_render_to_image(*root, 1);
  EXPECT_EQ(image->pixelAt(12, 12).a, 0);    // the panel's corner
  EXPECT_EQ(image->pixelAt(50, 30).r, 255);  // its middle
  EXPECT_EQ(image->pixelAt(12, 50).r, 255);  // its straight edge
  EXPECT_EQ(image->pixelAt(12, 88).a, 0);    // bottom corner: outer and inner shapes
  EXPECT_EQ(image->pixelAt(50, 75).b, 255);  // the inner view
  EXPECT_EQ(image->pixelAt(11, 61).r, 255);  // inner corner, inside the outer: the red shows
  EXPECT_EQ(image->pixelAt(4, 4).g, 255);    // a later sibling is not clipped
}

TEST_F(ViewCompositorGlTest, TurnsInDepthAndFadesAsPresented) {
  auto root = std::make_shared<View>(rect_make(0, 0, 200, 100));
  root->setBackgroundColor(Color::rgba(0, 0, 0, 1));
  auto card = std::make_shared<View>(rect_make(50, 20, 100, 60));
  card->setBackgroundColor(Color::rgba(1, 0, 0, 1));
  card->setRotationY(std::numbers::pi_v<float> / 3);  // half as wide seen edge-on at 60 degrees
  card->setPerspective(-0.002f);
  root->addSubview(card);
  auto veil = std::make_shared<View>(rect_make(0, 0, 20, 20));
  veil->setBackgroundColor(Color::rgba(1, 1, 1, 1));
  veil->setAlpha(0.5f);
  root->addSubview(veil);
  auto rounded = std::make_shared<View>(rect_make(170, 70, 20, 20));
  rounded->setBackgroundColor(Color::rgba(1, 1, 1, 1));
  rounded->layer().cornerRadius = 4;
  rounded->setAlpha(0.5f);
  root->addSubview(rounded);

  std::shared_ptr<UIImage> image = view_render_to_image(*root, 1);
  EXPECT_EQ(image->pixelAt(100, 50).r, 255);
  EXPECT_EQ(image->pixelAt(80, 50).r, 255);
  EXPECT_EQ(image->pixelAt(60, 50).r, 0);  // inside the flat frame, outside the turned card
  EXPECT_EQ(image->pixelAt(140, 50).r, 0);
  EXPECT_NEAR(image->pixelAt(10, 10).r, 128, 2);   // plain colour at half alpha
  EXPECT_NEAR(image->pixelAt(180, 80).r, 128, 2);  // rasterised content at half alpha
}

TEST_F(ViewCompositorGlTest, DarkBlurSoftensTheEdgesOfTheBackdropOnTheGpu) {
  auto backdrop = std::make_shared<View>(rect_make(0, 0, 160, 90));
  backdrop->setBackgroundColor(Color::rgba(0, 0, 0, 1));
  auto white = std::make_shared<View>(rect_make(80, 0, 80, 90));
  white->setBackgroundColor(Color::rgba(1, 1, 1, 1));
  backdrop->addSubview(white);
  std::shared_ptr<UIImage> blurred = blurred_snapshot_of_view(*backdrop, 30);
  ASSERT_NE(blurred, nullptr);
  EXPECT_FLOAT_EQ(blurred->size().width, 160);
  EXPECT_FLOAT_EQ(blurred->size().height, 90);
  auto at = [&](float x, float y) {
    return blurred->pixelAt(static_cast<int>(x * blurred->scale()), static_cast<int>(y * blurred->scale()));
  };
  UIImage::Pixel left = at(5, 45), edge = at(80, 45), right = at(155, 45);
  EXPECT_LT(left.r, 40);
  EXPECT_GT(right.r, 215);
  EXPECT_GT(edge.r, 60);
  EXPECT_LT(edge.r, 195);
  EXPECT_EQ(edge.a, 255);
}

// A GL scene that fills its frame with dark green.
class GreenScene : public GLViewDelegate {
 public:
  void drawInRect(GLView& /*view*/, const Rect& /*rect*/) override {
    gl.ClearColor(0, 0.5f, 0, 1);
    gfx_clear(GL_COLOR_BUFFER_BIT);
    ++frames;
  }
  int frames = 0;
};

TEST_F(ViewCompositorGlTest, GlViewsShowTheirOwnFrameAndDrawOnlyWhenAsked) {
  auto root = std::make_shared<View>(rect_make(0, 0, 100, 60));
  auto scene = std::make_shared<GreenScene>();
  auto gl_view = std::make_shared<GLView>(rect_make(0, 0, 100, 60));
  gl_view->setDelegate(scene);
  root->addSubview(gl_view);
  auto badge = std::make_shared<View>(rect_make(10, 10, 20, 20));
  badge->setBackgroundColor(Color::rgba(1, 1, 1, 1));
  root->addSubview(badge);

  std::shared_ptr<UIImage> picture = view_render_to_image(*root, 1);
  EXPECT_EQ(scene->frames, 1);
  EXPECT_NEAR(picture->pixelAt(50, 40).g, 128, 2);
  EXPECT_EQ(picture->pixelAt(20, 20).r, 255);

  // On screen the GL view shows its last frame over what was there, without drawing it again.
  ViewCompositor compositor;
  gl.ClearColor(1, 0, 0, 1);
  gfx_clear(GL_COLOR_BUFFER_BIT);
  compositor.draw(*root, {kTestDrawableWidth, kTestDrawableHeight}, 1);
  EXPECT_EQ(scene->frames, 1);
  std::shared_ptr<UIImage> shot = screen_snapshot(kTestDrawableWidth, kTestDrawableHeight, 1);
  ASSERT_NE(shot, nullptr);
  EXPECT_NEAR(shot->pixelAt(50, 40).g, 128, 2);
  EXPECT_EQ(shot->pixelAt(50, 40).r, 0);
  EXPECT_EQ(shot->pixelAt(20, 20).g, 255);
  EXPECT_EQ(shot->pixelAt(20, 20).b, 255);

  // A request draws one frame at the next compositing; a new size draws one too.
  gl_view->setNeedsDisplay();
  compositor.draw(*root, {kTestDrawableWidth, kTestDrawableHeight}, 1);
  compositor.draw(*root, {kTestDrawableWidth, kTestDrawableHeight}, 1);
  EXPECT_EQ(scene->frames, 2);
  gl_view->setFrame(rect_make(0, 0, 80, 60));
  compositor.draw(*root, {kTestDrawableWidth, kTestDrawableHeight}, 1);
  EXPECT_EQ(scene->frames, 3);
}

// A GL view over the whole screen, a grey root and a dark panel under it, a white badge over it.
TEST_F(ViewCompositorGlTest, WhatAGlViewsFrameHidesIsNotDrawn) {
  const double screen = static_cast<double>(kTestDrawableWidth) * kTestDrawableHeight;
  const struct {
    const char* what;
    float alpha;
    float width;        // of the GL view, the screen's less this
    int frames_before;  // pictures drawn before the one measured
    bool hides;
  } cases[] = {
      {"a frame shown over the whole screen", 1, 0, 1, true},
      {"before its first frame", 1, 0, 0, false},
      {"a little faded", 0.99f, 0, 1, false},
      {"short of the right edge", 1, 2, 1, false},
  };
  for (const auto& c : cases) {
    const Rect whole = rect_make(0, 0, kTestDrawableWidth, kTestDrawableHeight);
    auto root = std::make_shared<View>(whole);
    root->setBackgroundColor(Color::white(0.5f, 1));
    auto panel = std::make_shared<View>(rect_make(10, 10, 50, 50));
    panel->setBackgroundColor(Color::white(0.1f, 1));
    root->addSubview(panel);
    auto scene = std::make_shared<GreenScene>();
    auto gl_view =
        std::make_shared<GLView>(rect_make(0, 0, kTestDrawableWidth - c.width, kTestDrawableHeight));
    gl_view->setDelegate(scene);
    gl_view->setAlpha(c.alpha);
    root->addSubview(gl_view);
    auto badge = std::make_shared<View>(rect_make(20, 20, 10, 10));
    badge->setBackgroundColor(Color::rgba(1, 1, 1, 1));
    gl_view->addSubview(badge);
    ViewCompositor compositor;
    for (int i = 0; i < c.frames_before; ++i)
      compositor.draw(*root, {kTestDrawableWidth, kTestDrawableHeight}, 1);
    gl.ClearColor(0, 0, 0, 1);
    gfx_clear(GL_COLOR_BUFFER_BIT);
    const double before = compositor.stats().pixels;
    compositor.draw(*root, {kTestDrawableWidth, kTestDrawableHeight}, 1);
    const double pixels = compositor.stats().pixels - before;
    if (c.hides) {
      // The GL view's frame and the badge only.
      EXPECT_NEAR(pixels, screen + 100, 1) << c.what;
      Rgba over_panel = test_read_pixel(50, kTestDrawableHeight - 1 - 50);
      EXPECT_NEAR(over_panel.g, 128, 2) << c.what;
      EXPECT_EQ(over_panel.r, 0) << c.what;
      EXPECT_EQ(test_read_pixel(25, kTestDrawableHeight - 1 - 25).r, 255) << c.what;
    } else {
      EXPECT_GT(pixels, 1.9 * screen) << c.what;
    }
  }
}

// A scene split into a red top half and a blue bottom half.
class SplitScene : public GLViewDelegate {
 public:
  void drawInRect(GLView& /*view*/, const Rect& /*rect*/) override {
    GLint viewport[4] = {};
    gl.GetIntegerv(GL_VIEWPORT, viewport);
    gl.Enable(GL_SCISSOR_TEST);
    gl.Scissor(0, 0, viewport[2], viewport[3] / 2);
    gl.ClearColor(0, 0, 1, 1);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    gl.Scissor(0, viewport[3] / 2, viewport[2], viewport[3] - viewport[3] / 2);
    gl.ClearColor(1, 0, 0, 1);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    gl.Disable(GL_SCISSOR_TEST);
    size = {viewport[2], viewport[3]};
  }
  std::pair<int, int> size;  // of the last frame
};

// The first view's frame is multisampled and resolved before it is shown.
TEST_F(ViewCompositorGlTest, GlViewContentIsUprightAtItsScaleAndTakesTheViewsAlphaAndTransform) {
  auto root = std::make_shared<View>(rect_make(0, 0, 100, 100));
  root->setBackgroundColor(Color::rgba(0, 0, 0, 1));
  auto scene = std::make_shared<SplitScene>();
  auto gl_view = std::make_shared<GLView>(rect_make(10, 10, 40, 40));
  gl_view->setDelegate(scene);
  gl_view->setDrawableMultisample(true);
  gl_view->setAlpha(0.5f);
  root->addSubview(gl_view);
  // Turned half way round: its red top shows at the bottom.
  auto turned = std::make_shared<GLView>(rect_make(60, 10, 30, 40));
  turned->setDelegate(scene);
  turned->setTransform(AffineTransform::rotation(std::numbers::pi_v<float>));
  root->addSubview(turned);

  std::shared_ptr<UIImage> image = view_render_to_image(*root, 2);
  EXPECT_EQ(scene->size, std::make_pair(60, 80));
  EXPECT_NEAR(image->pixelAt(2 * 30, 2 * 15).r, 128, 2);  // top half red, at half strength
  EXPECT_EQ(image->pixelAt(2 * 30, 2 * 15).b, 0);
  EXPECT_NEAR(image->pixelAt(2 * 30, 2 * 45).b, 128, 2);
  EXPECT_EQ(image->pixelAt(2 * 75, 2 * 15).b, 255);
  EXPECT_EQ(image->pixelAt(2 * 75, 2 * 45).r, 255);
}

// A faded parent covered by an opaque child shows the child at the parent's strength, with
// nothing of the parent through it; the group keeps its clip and later siblings are not faded.
TEST_F(ViewCompositorGlTest, AFadedViewFadesWithItsSubviewsAsOnePicture) {
  auto root = std::make_shared<View>(rect_make(0, 0, 100, 100));
  root->setBackgroundColor(Color::rgba(0, 0, 0, 1));
  auto dialog = std::make_shared<View>(rect_make(10, 10, 60, 60));
  dialog->setBackgroundColor(Color::rgba(1, 0, 0, 1));
  dialog->setAlpha(0.5f);
  dialog->layer().cornerRadius = 10;
  dialog->setClipsToBounds(true);
  auto cover = std::make_shared<View>(rect_make(-10, 0, 40, 60));
  cover->setBackgroundColor(Color::rgba(0, 0, 1, 1));
  dialog->addSubview(cover);
  // A nested fade: a quarter in all over the black background.
  auto inner = std::make_shared<View>(rect_make(40, 0, 20, 20));
  inner->setBackgroundColor(Color::rgba(0, 1, 0, 1));
  inner->setAlpha(0.5f);
  auto inner_child = std::make_shared<View>(rect_make(0, 0, 20, 20));
  inner_child->setBackgroundColor(Color::rgba(0, 1, 0, 1));
  inner->addSubview(inner_child);
  dialog->addSubview(inner);
  auto after = std::make_shared<View>(rect_make(80, 80, 10, 10));
  after->setBackgroundColor(Color::rgba(1, 1, 1, 1));
  root->addSubview(dialog);
  root->addSubview(after);

  std::shared_ptr<UIImage> image = view_render_to_image(*root, 1);
  struct Probe {
    const char* what;
    int x, y;
    int r, g, b;
  };
  const Probe probes[] = {
      {"child over the faded parent", 20, 40, 0, 0, 128}, {"parent alone", 45, 50, 128, 0, 0},
      {"nested fade over the parent", 60, 15, 64, 64, 0}, {"rounded corner of the group", 11, 11, 0, 0, 0},
      {"later sibling", 85, 85, 255, 255, 255},
  };
  for (const Probe& probe : probes) {
    UIImage::Pixel p = image->pixelAt(probe.x, probe.y);
    EXPECT_TRUE(near(p, probe.r, probe.g, probe.b, 3))
        << probe.what << ": " << p.r << " " << p.g << " " << p.b;
  }
}

// A screen whose picture is an opaque image within a container, a small badge over it; the root's
// grey and a dark panel lie under the picture.
struct CoveredScreen {
  std::shared_ptr<View> root, panel, container, badge;
  std::shared_ptr<ImageView> picture;
};

CoveredScreen covered_screen() {
  CoveredScreen s;
  const Rect whole = rect_make(0, 0, kTestDrawableWidth, kTestDrawableHeight);
  s.root = std::make_shared<View>(whole);
  s.root->setBackgroundColor(Color::white(0.5f, 1));
  s.panel = std::make_shared<View>(rect_make(10, 10, 50, 50));
  s.panel->setBackgroundColor(Color::white(0.1f, 1));
  s.root->addSubview(s.panel);
  s.container = std::make_shared<View>(whole);
  s.picture = std::make_shared<ImageView>(whole);
  s.picture->setImage(plain_image(0, 0, 255));
  s.container->addSubview(s.picture);
  s.badge = std::make_shared<View>(rect_make(20, 20, 10, 10));
  s.badge->setBackgroundColor(Color::rgba(1, 0, 0, 1));
  s.container->addSubview(s.badge);
  s.root->addSubview(s.container);
  return s;
}

TEST_F(ViewCompositorGlTest, WhatAnOpaqueViewHidesAtFullStrengthIsNotDrawn) {
  const double screen = static_cast<double>(kTestDrawableWidth) * kTestDrawableHeight;
  const struct {
    const char* what;
    void (*change)(CoveredScreen&);
    bool hides;
  } cases[] = {
      {"an opaque picture over the whole screen", [](CoveredScreen&) {}, true},
      {"the picture a little faded", [](CoveredScreen& s) { s.picture->setAlpha(0.99f); }, false},
      {"its container a little faded", [](CoveredScreen& s) { s.container->setAlpha(0.99f); }, false},
      {"the picture with rounded corners",
       [](CoveredScreen& s) {
         s.picture->layer().cornerRadius = 8;
         s.picture->setClipsToBounds(true);
       },
       false},
      {"the picture short of the right edge",
       [](CoveredScreen& s) {
         s.picture->setFrame(rect_make(0, 0, kTestDrawableWidth - 2, kTestDrawableHeight));
       },
       false},
      {"the picture turned a little",
       [](CoveredScreen& s) { s.picture->setTransform(AffineTransform::rotation(0.01f)); }, false},
      {"a picture with a clear hole",
       [](CoveredScreen& s) {
         std::vector<uint8_t> rgba(8 * 8 * 4, 255);
         rgba[4 * 27 + 3] = 0;
         s.picture->setImage(UIImage::imageWithRGBA(rgba.data(), 8, 8, 1));
       },
       false},
  };
  for (const auto& c : cases) {
    CoveredScreen s = covered_screen();
    c.change(s);
    ViewCompositor compositor;
    gl.ClearColor(0, 0, 0, 1);
    gfx_clear(GL_COLOR_BUFFER_BIT);
    compositor.draw(*s.root, {kTestDrawableWidth, kTestDrawableHeight}, 1);
    const double pixels = compositor.stats().pixels;
    if (c.hides) {
      // The picture and the badge only.
      EXPECT_NEAR(pixels, screen + 100, 1) << c.what;
      Rgba under_badge = test_read_pixel(25, kTestDrawableHeight - 1 - 25);
      Rgba over_panel = test_read_pixel(50, kTestDrawableHeight - 1 - 50);
      EXPECT_GT(under_badge.r, 240) << c.what;
      EXPECT_GT(over_panel.b, 240) << c.what;
      EXPECT_LT(over_panel.r, 10) << c.what;
    } else {
      EXPECT_GT(pixels, 1.9 * screen) << c.what;
    }
  }
}

TEST_F(ViewCompositorGlTest, AClearWithinARegionSparesOnlyWhatTheViewsHide) {
  const struct {
    const char* what;
    float alpha;
    Rect region;
    bool spared;
  } cases[] = {
      {"an opaque view over the region", 1, rect_make(20, 20, 30, 30), true},
      {"the view a little faded", 0.99f, rect_make(20, 20, 30, 30), false},
      {"the region reaching past the view", 1, rect_make(20, 20, 90, 30), false},
  };
  for (const auto& c : cases) {
    auto root = std::make_shared<View>(rect_make(0, 0, kTestDrawableWidth, kTestDrawableHeight));
    auto cover = std::make_shared<View>(rect_make(10, 10, 80, 80));
    cover->setBackgroundColor(Color::rgba(0, 0, 1, 1));
    cover->setAlpha(c.alpha);
    root->addSubview(cover);
    gl.ClearColor(1, 0, 0, 1);
    gfx_clear(GL_COLOR_BUFFER_BIT);
    ViewCompositor compositor;
    compositor.clear(*root, {kTestDrawableWidth, kTestDrawableHeight}, 1, c.region);
    Rgba inside = test_read_pixel(30, kTestDrawableHeight - 1 - 30);
    Rgba outside = test_read_pixel(5, kTestDrawableHeight - 1 - 5);
    EXPECT_EQ(inside.r, c.spared ? 255 : 0) << c.what;
    EXPECT_EQ(outside.r, 255) << c.what;
  }
}

TEST_F(ViewCompositorGlTest, AFadedGroupFillsOnlyWhatItsSubviewsReach) {
  auto root = std::make_shared<View>(rect_make(0, 0, kTestDrawableWidth, kTestDrawableHeight));
  root->setBackgroundColor(Color::rgba(0, 0, 0, 1));
  auto group = std::make_shared<View>(rect_make(10, 10, 20, 20));
  group->setBackgroundColor(Color::rgba(1, 0, 0, 1));
  group->setAlpha(0.5f);
  // Reaches beyond the group's bounds, which do not clip it.
  auto beyond = std::make_shared<View>(rect_make(30, 0, 20, 20));
  beyond->setBackgroundColor(Color::rgba(0, 1, 0, 1));
  group->addSubview(beyond);
  root->addSubview(group);
  ViewCompositor compositor;
  compositor.draw(*root, {kTestDrawableWidth, kTestDrawableHeight}, 1);
  const double screen = static_cast<double>(kTestDrawableWidth) * kTestDrawableHeight;
  // The root, the group's own two quads on its layer, then the layer over the 50 x 20 they reach.
  EXPECT_NEAR(compositor.stats().pixels, screen + 400 + 400 + 1000, 1);
  Rgba beyond_pixel = test_read_pixel(55, kTestDrawableHeight - 1 - 15);
  EXPECT_NEAR(beyond_pixel.g, 128, 3);
  Rgba outside = test_read_pixel(75, kTestDrawableHeight - 1 - 15);
  EXPECT_EQ(outside.g, 0);
}

}  // namespace

// A faded group: blue, its left half red by a subview; over a black root.
struct FadedGroup {
  std::shared_ptr<View> root, group, half;
};

FadedGroup faded_group(float left) {
  FadedGroup s;
  s.root = std::make_shared<View>(rect_make(0, 0, kTestDrawableWidth, kTestDrawableHeight));
  s.root->setBackgroundColor(Color::rgba(0, 0, 0, 1));
  s.group = std::make_shared<View>(rect_make(left, 10, 20, 20));
  s.group->setBackgroundColor(Color::rgba(0, 0, 1, 1));
  s.group->setAlpha(0.5f);
  s.half = std::make_shared<View>(rect_make(0, 0, 10, 20));
  s.half->setBackgroundColor(Color::rgba(1, 0, 0, 1));
  s.group->addSubview(s.half);
  s.root->addSubview(s.group);
  return s;
}

TEST_F(ViewCompositorGlTest, AFadedGroupsLayerIsKeptWhileItsAlphaAloneChanges) {
  const double screen = static_cast<double>(kTestDrawableWidth) * kTestDrawableHeight;
  const struct {
    const char* what;
    void (*change)(FadedGroup&);
    bool kept;
    Rgba left_half;  // the group's left half, faded
  } cases[] = {
      {"the group's alpha", [](FadedGroup& s) { s.group->setAlpha(0.25f); }, true, {64, 0, 0, 255}},
      {"a subview's colour",
       [](FadedGroup& s) { s.half->setBackgroundColor(Color::rgba(0, 1, 0, 1)); },
       false,
       {0, 128, 0, 255}},
      {"a subview's place",
       [](FadedGroup& s) { s.half->setFrame(rect_make(10, 0, 10, 20)); },
       false,
       {0, 0, 128, 255}},
      {"a subview's alpha", [](FadedGroup& s) { s.half->setAlpha(0.5f); }, false, {64, 0, 64, 255}},
      {"the group's place",
       [](FadedGroup& s) { s.group->setFrame(rect_make(12, 10, 20, 20)); },
       false,
       {128, 0, 0, 255}},
  };
  for (const auto& c : cases) {
    FadedGroup s = faded_group(10);
    ViewCompositor compositor;
    compositor.draw(*s.root, {kTestDrawableWidth, kTestDrawableHeight}, 1);
    c.change(s);
    const double before = compositor.stats().pixels;
    compositor.draw(*s.root, {kTestDrawableWidth, kTestDrawableHeight}, 1);
    // The root and the layer's composite, and the group drawn on its layer when it was not kept.
    const double layer_drawn = c.kept ? 0 : 400 + 200;
    EXPECT_NEAR(compositor.stats().pixels - before, screen + layer_drawn + 400, 1) << c.what;
    const Rgba left = test_read_pixel(16, kTestDrawableHeight - 1 - 20);
    EXPECT_NEAR(left.r, c.left_half.r, 2) << c.what;
    EXPECT_NEAR(left.g, c.left_half.g, 2) << c.what;
    EXPECT_NEAR(left.b, c.left_half.b, 2) << c.what;
  }

  // Two groups fading side by side, one nested in a third: each keeps its own layer, and later frames
  // only composite them.
  FadedGroup s = faded_group(10);
  FadedGroup other = faded_group(40);
  other.half->setBackgroundColor(Color::rgba(0, 1, 0, 1));
  s.root->addSubview(other.group);
  FadedGroup outer = faded_group(70);
  FadedGroup nested = faded_group(0);
  nested.group->setFrame(rect_make(0, 0, 20, 20));
  nested.half->setBackgroundColor(Color::rgba(0, 1, 0, 1));
  outer.group->addSubview(nested.group);
  s.root->addSubview(outer.group);
  ViewCompositor compositor;
  for (int i = 0; i < 2; ++i) compositor.draw(*s.root, {kTestDrawableWidth, kTestDrawableHeight}, 1);
  const double before = compositor.stats().pixels;
  compositor.draw(*s.root, {kTestDrawableWidth, kTestDrawableHeight}, 1);
  // The root and three layers' composites of 20 x 20.
  EXPECT_NEAR(compositor.stats().pixels - before, screen + 3 * 400, 1);
  EXPECT_NEAR(test_read_pixel(15, kTestDrawableHeight - 1 - 20).r, 128, 2);
  EXPECT_NEAR(test_read_pixel(45, kTestDrawableHeight - 1 - 20).g, 128, 2);
  EXPECT_EQ(test_read_pixel(45, kTestDrawableHeight - 1 - 20).r, 0);
  // The nested group's green half, half in over the outer group's red half, and both half in.
  EXPECT_NEAR(test_read_pixel(75, kTestDrawableHeight - 1 - 20).r, 64, 3);
  EXPECT_NEAR(test_read_pixel(75, kTestDrawableHeight - 1 - 20).g, 64, 3);
}

// Layers are kept for a few groups beyond those a frame draws: a new group takes the layer of the one
// unused longest, and each shows its own picture when it is drawn again.
TEST_F(ViewCompositorGlTest, AGroupWhoseLayerAnotherTookShowsItsOwnPicture) {
  auto root = std::make_shared<View>(rect_make(0, 0, kTestDrawableWidth, kTestDrawableHeight));
  root->setBackgroundColor(Color::rgba(0, 0, 0, 1));
  std::vector<FadedGroup> groups;
  for (int i = 0; i < 7; ++i) {
    groups.push_back(faded_group(10 + 44 * static_cast<float>(i)));
    groups.back().half->setBackgroundColor(Color::rgba(static_cast<float>(i + 1) / 7, 1, 0, 1));
  }
  for (int i = 0; i < 6; ++i) root->addSubview(groups[i].group);
  ViewCompositor compositor;
  const Size size{kTestDrawableWidth, kTestDrawableHeight};
  compositor.draw(*root, size, 1);
  for (int i = 1; i < 6; ++i) groups[i].group->setHidden(true);
  compositor.draw(*root, size, 1);
  root->addSubview(groups[6].group);
  compositor.draw(*root, size, 1);
  for (int i = 1; i < 6; ++i) groups[i].group->setHidden(false);
  compositor.draw(*root, size, 1);
  for (int i = 0; i < 7; ++i) {
    const Rgba half = test_read_pixel(15 + 44 * i, kTestDrawableHeight - 1 - 20);
    EXPECT_NEAR(half.r, (i + 1) * 255 / 7 / 2, 3) << i;
    EXPECT_NEAR(half.g, 128, 3) << i;
  }
}

TEST_F(ViewCompositorGlTest, AFadedViewWithOnlyItsOwnPictureToShowNeedsNoLayer) {
  const double screen = static_cast<double>(kTestDrawableWidth) * kTestDrawableHeight;
  const struct {
    const char* what;
    void (*add)(View& group);
    bool layer;
    int red, green;
  } cases[] = {
      {"a subview that draws nothing", [](View& g) { g.addSubview(std::make_shared<View>(g.bounds())); },
       false, 128, 0},
      {"a hidden subview",
       [](View& g) {
         auto hidden = std::make_shared<View>(g.bounds());
         hidden->setBackgroundColor(Color::rgba(0, 1, 0, 1));
         hidden->setHidden(true);
         g.addSubview(hidden);
       },
       false, 128, 0},
      {"a subview faded out",
       [](View& g) {
         auto gone = std::make_shared<View>(g.bounds());
         gone->setBackgroundColor(Color::rgba(0, 1, 0, 1));
         gone->setAlpha(0);
         g.addSubview(gone);
       },
       false, 128, 0},
      {"a subview over the picture",
       [](View& g) {
         auto over = std::make_shared<View>(g.bounds());
         over->setBackgroundColor(Color::rgba(0, 1, 0, 1));
         g.addSubview(over);
       },
       true, 0, 128},
  };
  for (const auto& c : cases) {
    auto root = std::make_shared<View>(rect_make(0, 0, kTestDrawableWidth, kTestDrawableHeight));
    root->setBackgroundColor(Color::rgba(0, 0, 0, 1));
    auto group = std::make_shared<View>(rect_make(10, 10, 20, 20));
    group->setBackgroundColor(Color::rgba(1, 0, 0, 1));
    group->setAlpha(0.5f);
    c.add(*group);
    root->addSubview(group);
    ViewCompositor compositor;
    compositor.draw(*root, {kTestDrawableWidth, kTestDrawableHeight}, 1);
    // The root, then the group's picture straight onto it, or its two quads on a layer and the layer.
    EXPECT_NEAR(compositor.stats().pixels, screen + (c.layer ? 3 * 400 : 400), 1) << c.what;
    Rgba inside = test_read_pixel(20, kTestDrawableHeight - 1 - 20);
    EXPECT_NEAR(inside.r, c.red, 1) << c.what;
    EXPECT_NEAR(inside.g, c.green, 1) << c.what;
  }
}

TEST_F(ViewCompositorGlTest, ALargePictureLeavesOutItsClearCellsAndNothingItShows) {
  // 128 x 128 texels, clear but for a red square over texels 64 to 95 each way (one cell of 32); with
  // a texel around each cell that must be clear too, the cells from 32 to 127 each way are drawn.
  std::vector<uint8_t> rgba(128 * 128 * 4, 0);
  for (int y = 64; y < 96; ++y) {
    for (int x = 64; x < 96; ++x) {
      uint8_t* p = &rgba[static_cast<size_t>(y * 128 + x) * 4];
      p[0] = 255;
      p[3] = 255;
    }
  }
  std::shared_ptr<UIImage> image = UIImage::imageWithRGBA(rgba.data(), 128, 128, 1);
  const double screen = static_cast<double>(kTestDrawableWidth) * kTestDrawableHeight;
  const struct {
    const char* what;
    float scale;  // about the picture's centre
    double drawn;
    int low_red, high_red;  // at (63, 80): left of the square's edge
  } cases[] = {
      {"texel for pixel", 1, 96 * 96, 0, 0},
      // The square's edge moves to 64 (the centre): the pixel there blends in a sixth of its texel.
      {"stretched by half", 1.5f, 144 * 144, 30, 55},
  };
  for (const auto& c : cases) {
    auto root = std::make_shared<View>(rect_make(0, 0, kTestDrawableWidth, kTestDrawableHeight));
    root->setBackgroundColor(Color::rgba(0, 0, 1, 1));
    auto picture = std::make_shared<ImageView>(rect_make(0, 0, 128, 128));
    picture->setImage(image);
    picture->setTransform(AffineTransform::scale(c.scale, c.scale));
    root->addSubview(picture);
    ViewCompositor compositor;
    compositor.draw(*root, {kTestDrawableWidth, kTestDrawableHeight}, 1);
    EXPECT_NEAR(compositor.stats().pixels, screen + c.drawn, 1) << c.what;
    const Rgba square = test_read_pixel(80, kTestDrawableHeight - 1 - 80);
    EXPECT_EQ(square.r, 255) << c.what;
    const Rgba edge = test_read_pixel(63, kTestDrawableHeight - 1 - 80);
    EXPECT_GE(edge.r, c.low_red) << c.what;
    EXPECT_LE(edge.r, c.high_red) << c.what;
    const Rgba far = test_read_pixel(20, kTestDrawableHeight - 1 - 20);
    EXPECT_EQ(far.b, 255) << c.what;
  }
}

namespace {

// A screen with a backdrop: a picture stretched a little past the screen's right edge (its last
// pixels show a part of it), a veil over all of it, and a card over both.
struct BackdropScreen {
  std::shared_ptr<View> root, container, veil, card;
  std::shared_ptr<ImageView> picture;
};

std::shared_ptr<UIImage> two_colour_image(uint8_t left_red, uint8_t right_blue) {
  std::vector<uint8_t> rgba(8 * 8 * 4, 255);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      uint8_t* p = &rgba[static_cast<size_t>(y * 8 + x) * 4];
      p[0] = x < 4 ? left_red : 0;
      p[1] = 40;
      p[2] = x < 4 ? 0 : right_blue;
    }
  }
  return UIImage::imageWithRGBA(rgba.data(), 8, 8, 1);
}

BackdropScreen backdrop_screen() {
  BackdropScreen s;
  const Rect whole = rect_make(0, 0, kTestDrawableWidth, kTestDrawableHeight);
  s.root = std::make_shared<View>(whole);
  s.root->setBackgroundColor(Color::rgba(0, 1, 0, 1));
  s.container = std::make_shared<View>(whole);
  s.picture = std::make_shared<ImageView>(rect_make(0, 0, kTestDrawableWidth + 0.5f, kTestDrawableHeight));
  s.picture->setImage(two_colour_image(255, 255));
  s.container->addSubview(s.picture);
  s.veil = std::make_shared<View>(whole);
  s.veil->setBackgroundColor(Color::rgba(0, 0, 0, 0.4f));
  s.container->addSubview(s.veil);
  s.card = std::make_shared<View>(rect_make(20, 20, 40, 30));
  s.card->setBackgroundColor(Color::rgba(1, 1, 1, 1));
  s.container->addSubview(s.card);
  s.root->addSubview(s.container);
  return s;
}

std::vector<uint8_t> read_frame() {
  std::vector<uint8_t> pixels(static_cast<size_t>(kTestDrawableWidth) * kTestDrawableHeight * 4);
  gl.ReadPixels(0, 0, kTestDrawableWidth, kTestDrawableHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

// Pixels of two read frames that differ within a rectangle of points (rows counted from the bottom).
int pixels_differing_within(const std::vector<uint8_t>& drawn, const std::vector<uint8_t>& expected,
                            const Rect& within) {
  int differing = 0;
  for (int y = kTestDrawableHeight - static_cast<int>(within.maxY()); y < kTestDrawableHeight - within.minY();
       ++y) {
    for (int x = static_cast<int>(within.minX()); x < within.maxX(); ++x) {
      const size_t at = (static_cast<size_t>(y) * kTestDrawableWidth + x) * 4;
      differing += !std::equal(&drawn[at], &drawn[at + 4], &expected[at]);
    }
  }
  return differing;
}

}  // namespace

// A large picture under an opaque one (a card's shadow and colour under its photo, the photo clipped
// to rounder corners) leaves out what the photo covers, and every pixel is still the one both make:
// the photo's where it shows, elsewhere the one drawn without the photo.
TEST_F(ViewCompositorGlTest, APictureUnderAnOpaqueSubviewLeavesOutWhatItCovers) {
  auto root = std::make_shared<View>(rect_make(0, 0, kTestDrawableWidth, kTestDrawableHeight));
  root->setBackgroundColor(Color::rgba(0, 0, 1, 1));
  auto card = std::make_shared<View>(rect_make(40, 20, 150, 140));
  card->setBackgroundColor(Color::rgba(1, 0, 0, 1));
  card->layer().cornerRadius = 12;
  card->layer().shadowOpacity = 1;
  card->layer().shadowRadius = 6;
  root->addSubview(card);
  auto container = std::make_shared<View>(card->bounds());
  container->layer().cornerRadius = 30;
  container->setClipsToBounds(true);
  card->addSubview(container);
  auto photo = std::make_shared<ImageView>(container->bounds());
  photo->setImage(plain_image(0, 255, 0));
  container->addSubview(photo);

  ViewCompositor compositor;
  const Size size{kTestDrawableWidth, kTestDrawableHeight};
  // The photo's picture is known from the first frame on, not made ahead of what lies under it.
  compositor.draw(*root, size, 1);
  const double first = compositor.stats().pixels;
  compositor.draw(*root, size, 1);
  const std::vector<uint8_t> with_photo = read_frame();
  const double pixels_with_photo = compositor.stats().pixels - first;
  photo->setHidden(true);
  compositor.draw(*root, size, 1);
  const std::vector<uint8_t> without_photo = read_frame();
  const double pixels_without_photo = compositor.stats().pixels - first - pixels_with_photo;

  int green = 0, other = 0;
  for (size_t i = 0; i < with_photo.size(); i += 4) {
    const bool photo_shows = with_photo[i] == 0 && with_photo[i + 1] == 255 && with_photo[i + 2] == 0;
    if (photo_shows) {
      ++green;
    } else if (!std::equal(&with_photo[i], &with_photo[i + 4], &without_photo[i])) {
      ++other;
    }
  }
  EXPECT_EQ(other, 0);
  // All of the card but the rounded corners' reach.
  EXPECT_GT(green, 150 * 140 - 4 * 30 * 30);
  EXPECT_LT(green, 150 * 140);
  // Drawn whole, the card's own picture would fill what the photo covers once more (all of it but
  // within the container's corner radius of its edges, and a margin).
  EXPECT_LT(pixels_with_photo - pixels_without_photo, 150 * 140 - 80 * 70);
}

// Frames after the first that show the same backdrop copy it from a picture made once; whatever
// changes in it is drawn straight again. Either way the frame is the one a fresh drawing makes.
TEST_F(ViewCompositorGlTest, AStillBackdropIsCopiedAndAChangedOneDrawnAgain) {
  const Size size{kTestDrawableWidth, kTestDrawableHeight};
  const Rect around_card = rect_make(0, 0, 120, 100);
  const double screen = static_cast<double>(kTestDrawableWidth) * kTestDrawableHeight;
  const struct {
    const char* what;
    void (*prepare)(BackdropScreen&);
    void (*change)(BackdropScreen&);
    std::optional<Rect> region;    // of the last frame; none: drawn whole
    double least_fill, most_fill;  // the last frame's, in screens
  } cases[] = {
      {"the card moves", [](BackdropScreen&) {},
       [](BackdropScreen& s) {
         s.card->setCenter({70, 60});
       },
       around_card, 0, 0.1},
      // A faded veil right over the picture is a part of the backdrop.
      {"the card moves over a faded veil", [](BackdropScreen& s) { s.veil->setAlpha(0.5f); },
       [](BackdropScreen& s) {
         s.card->setCenter({70, 60});
       },
       around_card, 0, 0.1},
      {"the card moves on a faded group's layer", [](BackdropScreen& s) { s.container->setAlpha(0.5f); },
       [](BackdropScreen& s) {
         s.card->setCenter({70, 60});
       },
       std::nullopt, 2, 2.1},
      // Made again over the screen, under the picture's last pixels, instead of a layer's clear.
      {"the faded group shows at full strength", [](BackdropScreen& s) { s.container->setAlpha(0.5f); },
       [](BackdropScreen& s) { s.container->setAlpha(1); }, std::nullopt, 2, 2.1},
      {"the veil darkens", [](BackdropScreen&) {},
       [](BackdropScreen& s) { s.veil->setBackgroundColor(Color::rgba(0, 0, 0, 0.7f)); }, std::nullopt, 2,
       2.1},
      {"the picture changes", [](BackdropScreen&) {},
       [](BackdropScreen& s) { s.picture->setImage(two_colour_image(120, 255)); }, std::nullopt, 2, 2.1},
      // Drawn straight within the region, as all of it (12,000 pixels) each time.
      {"the picture changes within a region", [](BackdropScreen&) {},
       [](BackdropScreen& s) { s.picture->setImage(two_colour_image(120, 255)); }, around_card, 0.41, 0.45},
      {"the picture moves", [](BackdropScreen&) {},
       [](BackdropScreen& s) {
         s.picture->setCenter({s.picture->center().x - 0.25f, kTestDrawableHeight / 2});
       },
       std::nullopt, 2, 2.1},
  };
  for (const auto& c : cases) {
    BackdropScreen s = backdrop_screen();
    c.prepare(s);
    ViewCompositor compositor;
    gl.ClearColor(0, 0, 0, 1);
    gfx_clear(GL_COLOR_BUFFER_BIT);
    compositor.draw(*s.root, size, 1);
    // The first frame, drawn whole, made the backdrop's picture; the region is copied from it.
    s.card->setCenter({50, 40});
    compositor.clear(*s.root, size, 1, around_card);
    compositor.draw(*s.root, size, 1, false, around_card);
    c.change(s);
    compositor.clear(*s.root, size, 1, c.region);
    const double before = compositor.stats().pixels;
    compositor.draw(*s.root, size, 1, false, c.region);
    const double filled = compositor.stats().pixels - before;
    // Copied: the card alone, and on a layer the root under the group and the layer. Drawn straight:
    // the picture and the veil besides the card.
    EXPECT_GE(filled, c.least_fill * screen) << c.what;
    EXPECT_LE(filled, c.most_fill * screen) << c.what;
    const std::vector<uint8_t> drawn = read_frame();
    ViewCompositor fresh;
    gl.ClearColor(0, 0, 0, 1);
    gfx_clear(GL_COLOR_BUFFER_BIT);
    fresh.draw(*s.root, size, 1);
    const std::vector<uint8_t> expected = read_frame();
    // Within the region (rows from the bottom), the same bytes as a fresh drawing.
    const Rect within = c.region.value_or(rect_make(0, 0, size.width, size.height));
    EXPECT_EQ(pixels_differing_within(drawn, expected, within), 0) << c.what;
  }
}

namespace {

// A screen under a veil fading over all of it: a picture filling the screen, a card with rounded
// corners clipping a stripe and a label, the veil black at a third.
struct VeiledScreen {
  std::shared_ptr<View> root, screen, card, stripe, veil;
  std::shared_ptr<Label> label;
};

VeiledScreen veiled_screen() {
  VeiledScreen s;
  const Rect whole = rect_make(0, 0, kTestDrawableWidth, kTestDrawableHeight);
  s.root = std::make_shared<View>(whole);
  s.screen = std::make_shared<View>(whole);
  auto picture = std::make_shared<ImageView>(whole);
  picture->setImage(two_colour_image(200, 255));
  s.screen->addSubview(picture);
  s.card = std::make_shared<View>(rect_make(30, 30, 120, 80));
  s.card->setBackgroundColor(Color::rgba(1, 1, 1, 1));
  s.card->layer().cornerRadius = 16;
  s.card->setClipsToBounds(true);
  s.stripe = std::make_shared<View>(rect_make(0, 0, 120, 30));
  s.stripe->setBackgroundColor(Color::rgba(0, 0.6f, 0, 1));
  s.card->addSubview(s.stripe);
  s.label = std::make_shared<Label>(rect_make(10, 40, 100, 30));
  s.label->setFont(UIFont::fontWithName("EtelkaText-Bold", 20));
  s.label->setText("GO");
  s.label->setTextColor(Color::rgba(1, 0, 0, 1));
  s.card->addSubview(s.label);
  s.screen->addSubview(s.card);
  s.root->addSubview(s.screen);
  s.veil = std::make_shared<View>(whole);
  s.veil->setBackgroundColor(Color::rgba(0, 0, 0, 1));
  s.veil->setAlpha(0.3f);
  s.root->addSubview(s.veil);
  return s;
}

}  // namespace

// While all under a veil fading over the screen stays the same, later frames copy it from a picture
// (made once it showed the same twice) and blend only the veil; views that move or fade under it are
// drawn again on the picture where they change, a change of content is drawn straight. Every frame is
// the one a fresh drawing makes, rounded corners and all.
TEST_F(ViewCompositorGlTest, WhatLiesUnderAFadingVeilIsCopiedWhileItStaysTheSame) {
  const Size size{kTestDrawableWidth, kTestDrawableHeight};
  const double screen = static_cast<double>(kTestDrawableWidth) * kTestDrawableHeight;
  const struct {
    const char* what;
    void (*change)(VeiledScreen&);
    double least_fill, most_fill;  // the frame after the change, in screens
  } cases[] = {
      {"the veil alone fades", [](VeiledScreen&) {}, 1, 1.01},
      // The card and all in it too (the picture under it is its screen's backdrop).
      {"the card moves under it",
       [](VeiledScreen& s) {
         s.card->setCenter({100, 80});
       },
       1.2, 1.5},
      {"the label's text changes", [](VeiledScreen& s) { s.label->setText("STOP"); }, 1.2, 1.5},
      // Drawn again where the stripe lies alone: the card's part there and the stripe.
      {"the stripe fades", [](VeiledScreen& s) { s.stripe->setAlpha(0.5f); }, 1.1, 1.15},
  };
  for (const auto& c : cases) {
    VeiledScreen s = veiled_screen();
    ViewCompositor compositor;
    const auto frame_with_veil = [&](float alpha) {
      s.veil->setAlpha(alpha);
      compositor.clear(*s.root, size, 1, std::nullopt);
      const double before = compositor.stats().pixels;
      compositor.draw(*s.root, size, 1);
      return (compositor.stats().pixels - before) / screen;
    };
    const auto same_as_fresh = [&]() {
      const std::vector<uint8_t> drawn = read_frame();
      ViewCompositor fresh;
      fresh.clear(*s.root, size, 1, std::nullopt);
      fresh.draw(*s.root, size, 1);
      const std::vector<uint8_t> expected = read_frame();
      int differing = 0;
      for (size_t i = 0; i < drawn.size(); i += 4)
        differing += !std::equal(&drawn[i], &drawn[i + 4], &expected[i]);
      return differing;
    };
    for (const float alpha : {0.1f, 0.2f, 0.3f}) frame_with_veil(alpha);
    c.change(s);
    const double changed = frame_with_veil(0.4f);
    EXPECT_GE(changed, c.least_fill) << c.what;
    EXPECT_LE(changed, c.most_fill) << c.what;
    EXPECT_EQ(same_as_fresh(), 0) << c.what;
    // Drawn straight while changed content is rasterised, made once it shows the same twice.
    for (const float alpha : {0.5f, 0.6f}) frame_with_veil(alpha);
    EXPECT_NEAR(frame_with_veil(0.7f), 1, 0.01) << c.what;
    EXPECT_EQ(same_as_fresh(), 0) << c.what;
  }
}

namespace {

// A finished race's screen: a still GL scene over all of it, in a view that draws nothing of its own a
// veil (a button, its title empty) and a picture over all the scene, and a card over them.
struct SceneScreen {
  std::shared_ptr<View> root, gui, veil, card;
  std::shared_ptr<GLView> scene;
  std::shared_ptr<GreenScene> delegate;
};

SceneScreen scene_screen() {
  SceneScreen s;
  const Rect whole = rect_make(0, 0, kTestDrawableWidth, kTestDrawableHeight);
  s.root = std::make_shared<View>(whole);
  s.delegate = std::make_shared<GreenScene>();
  s.scene = std::make_shared<GLView>(whole);
  s.scene->setDelegate(s.delegate);
  s.root->addSubview(s.scene);
  s.gui = std::make_shared<View>(whole);
  s.scene->addSubview(s.gui);
  s.veil = std::make_shared<View>(whole);
  s.veil->setBackgroundColor(Color::rgba(0, 0, 0, 0.4f));
  s.veil->addSubview(std::make_shared<Label>(rect_make(100, 80, 120, 20)));
  s.gui->addSubview(s.veil);
  auto picture = std::make_shared<ImageView>(whole);
  picture->setImage(two_colour_image(200, 255));
  picture->setAlpha(0.5f);
  s.gui->addSubview(picture);
  s.card = std::make_shared<View>(rect_make(20, 20, 40, 30));
  s.card->setBackgroundColor(Color::rgba(1, 1, 1, 1));
  s.gui->addSubview(s.card);
  return s;
}

}  // namespace

// Once a still scene and the pictures over all of it showed the same twice, frames copy them from a
// picture kept of them and draw only what lies over them; a new frame of the scene, or a change in a
// picture over it, draws them straight again. Every frame is the one a fresh drawing makes.
TEST_F(ViewCompositorGlTest, AStillScenesFrameAndTheVeilsOverItAreCopied) {
  const Size size{kTestDrawableWidth, kTestDrawableHeight};
  const Rect around_card = rect_make(0, 0, 120, 100);
  const double screen = static_cast<double>(kTestDrawableWidth) * kTestDrawableHeight;
  const struct {
    const char* what;
    void (*change)(SceneScreen&);
    std::optional<Rect> region;    // of the frame after the change; none: drawn whole
    double least_fill, most_fill;  // its fill, in screens
    int scene_frames;              // the scene's frames drawn by then
  } cases[] = {
      // The card alone (1,200 pixels) where the scene, the veil and the picture came to 36,000.
      {"the card moves",
       [](SceneScreen& s) {
         s.card->setCenter({70, 60});
       },
       around_card, 0, 0.03, 1},
      {"the scene draws a new frame", [](SceneScreen& s) { s.scene->setNeedsDisplay(); }, std::nullopt, 3,
       3.1, 2},
      {"the veil darkens", [](SceneScreen& s) { s.veil->setBackgroundColor(Color::rgba(0, 0, 0, 0.7f)); },
       std::nullopt, 3, 3.1, 1},
      // Not a picture over all the scene: drawn with the card.
      {"the gui fades", [](SceneScreen& s) { s.gui->setAlpha(0.8f); }, std::nullopt, 4, 4.1, 1},
  };
  for (const auto& c : cases) {
    SceneScreen s = scene_screen();
    ViewCompositor compositor;
    // The scene's first frame, then the same picture twice.
    for (int i = 0; i < 3; ++i) {
      compositor.clear(*s.root, size, 1, std::nullopt);
      compositor.draw(*s.root, size, 1);
    }
    c.change(s);
    compositor.clear(*s.root, size, 1, c.region);
    const double before = compositor.stats().pixels;
    compositor.draw(*s.root, size, 1, false, c.region);
    const double filled = (compositor.stats().pixels - before) / screen;
    EXPECT_GE(filled, c.least_fill) << c.what;
    EXPECT_LE(filled, c.most_fill) << c.what;
    EXPECT_EQ(s.delegate->frames, c.scene_frames) << c.what;
    const std::vector<uint8_t> drawn = read_frame();
    ViewCompositor fresh;
    fresh.clear(*s.root, size, 1, std::nullopt);
    fresh.draw(*s.root, size, 1);
    const std::vector<uint8_t> expected = read_frame();
    const Rect within = c.region.value_or(rect_make(0, 0, size.width, size.height));
    EXPECT_EQ(pixels_differing_within(drawn, expected, within), 0) << c.what;
  }
}

// A view that moves under a fading veil with every frame (a pressed button springing back under a
// screen switch's cover) leaves the rest under the veil copied: the picture is made of the same views
// and drawn again where the view was and is.
TEST_F(ViewCompositorGlTest, AViewMovingUnderAFadingVeilIsDrawnAgainAloneWhereItMoves) {
  const Size size{kTestDrawableWidth, kTestDrawableHeight};
  const double screen = static_cast<double>(kTestDrawableWidth) * kTestDrawableHeight;
  VeiledScreen s = veiled_screen();
  ViewCompositor compositor;
  std::vector<double> fills;
  for (int i = 0; i < 6; ++i) {
    s.veil->setAlpha(0.1f * static_cast<float>(i + 1));
    s.stripe->setCenter({60 + static_cast<float>(i), 15});
    compositor.clear(*s.root, size, 1, std::nullopt);
    const double before = compositor.stats().pixels;
    compositor.draw(*s.root, size, 1);
    fills.push_back((compositor.stats().pixels - before) / screen);
  }
  // The veil, and the card's part and the stripe where the stripe moved: 121 x 30 points.
  EXPECT_GT(fills.back(), 1.1);
  EXPECT_LT(fills.back(), 1.15);
  const std::vector<uint8_t> drawn = read_frame();
  ViewCompositor fresh;
  fresh.clear(*s.root, size, 1, std::nullopt);
  fresh.draw(*s.root, size, 1);
  const std::vector<uint8_t> expected = read_frame();
  int differing = 0;
  for (size_t i = 0; i < drawn.size(); i += 4)
    differing += !std::equal(&drawn[i], &drawn[i + 4], &expected[i]);
  EXPECT_EQ(differing, 0);
}
