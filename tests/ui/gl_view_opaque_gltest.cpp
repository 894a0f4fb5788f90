// A GL view's frame is opaque on screen, whatever alpha its passes left in it: the race's start frame
// shows the same over a white and over a black screen, and leaves the screen's alpha at 1. Its blended passes
// (the verges' edges, the shadows under the start gate) once let the screen behind show through as thin
// bright lines and a lighter patch. Drawn straight into the screen (a view that covers it and draws every
// picture), a frame looks the same.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "app/shell/screen_quality.h"
#include "common/gfx/gfx_state.h"
#include "common/race/race_loop.h"
#include "common/race/race_state.h"
#include "common/race_car/race_car.h"
#include "common/race_view/race_render.h"
#include "common/race_view/race_scene_target.h"
#include "tests/support/bundle_files.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/race_prepare_fixture.h"
#include "ui/gl_view.h"
#include "ui/view_compositor.h"
#include "ui/view_snapshot.h"

namespace {

class RaceScene : public GLViewDelegate {
 public:
  void drawInRect(GLView& view, const Rect& /*rect*/) override {
    gfx_set_viewport(static_cast<int>(view.bounds().size.width), static_cast<int>(view.bounds().size.height),
                     1);
    // Frames differ only by the screen behind them: the chase cameras' slowly following height is held.
    for (RaceCar* car : race_state.cars)
      if (car) car->camera_height = car->current_position.z;
    drewOpaque_ = race_render();
  }
  bool drewOpaqueFrame() const override { return drewOpaque_; }

 private:
  bool drewOpaque_ = false;
};

// A delegate whose frame is a colour left half see-through, as blended passes leave a frame's alpha.
class PlainScene : public GLViewDelegate {
 public:
  void drawInRect(GLView& view, const Rect& /*rect*/) override {
    gfx_set_viewport(view.pixelWidth(), view.pixelHeight(), view.contentScaleFactor());
    gl.ClearColor(0.2f, 0.4f, 0.6f, 0.5f);
    gfx_clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
};

int differing_pixels(const UIImage& a, const UIImage& b) {
  int differing = 0;
  for (int y = 0; y < kTestDrawableHeight; ++y) {
    for (int x = 0; x < kTestDrawableWidth; ++x) {
      const UIImage::Pixel p = a.pixelAt(x, y), q = b.pixelAt(x, y);
      differing += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 6 ? 1 : 0;
    }
  }
  return differing;
}

// The tree's picture over a screen cleared to grey `behind`, after the GL view asked for a new frame
// when `new_frame`.
std::shared_ptr<UIImage> picture(ViewCompositor& compositor, View& root, GLView& gl_view, float behind,
                                 bool new_frame) {
  if (new_frame) gl_view.setNeedsDisplay();
  gl.ClearColor(behind, behind, behind, 1);
  gfx_clear(GL_COLOR_BUFFER_BIT);
  compositor.draw(root, {kTestDrawableWidth, kTestDrawableHeight}, 1);
  return screen_snapshot(kTestDrawableWidth, kTestDrawableHeight, 1);
}

// Pixels of the bound framebuffer whose alpha is below 1.
int translucent_pixels() {
  std::vector<uint8_t> rgba(static_cast<size_t>(kTestDrawableWidth) * kTestDrawableHeight * 4);
  gl.ReadPixels(0, 0, kTestDrawableWidth, kTestDrawableHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  int translucent = 0;
  for (size_t i = 3; i < rgba.size(); i += 4) translucent += rgba[i] != 255 ? 1 : 0;
  return translucent;
}

using GlViewOpaque = RacePrepareTest;

// At full scale and at the software rasteriser's scene scale (whose frame is opaque by itself, the
// view making nothing opaque), through the view's own target and drawn straight into the screen.
TEST_F(GlViewOpaque, TheRaceFrameHidesTheScreenBehindIt) {
  test_gfx_prepare();
  ASSERT_TRUE(prepare(test_read_bundle_json("default_track.json")));
  race_start();
  for (const float scale : {1.0f, kSoftwareSceneScale}) {
    SCOPED_TRACE(testing::Message() << "scene scale " << scale);
    race_set_scene_scale(scale);
    auto root = std::make_shared<View>(rect_make(0, 0, kTestDrawableWidth, kTestDrawableHeight));
    auto scene = std::make_shared<RaceScene>();
    auto gl_view = std::make_shared<GLView>(rect_make(0, 0, kTestDrawableWidth, kTestDrawableHeight));
    gl_view->setContentScaleFactor(1);
    gl_view->setDelegate(scene);
    root->addSubview(gl_view);
    ViewCompositor compositor;
    // The first two pictures show the view's target (the second one's new frame sends the next frames
    // into the screen), the next ones frames drawn into the screen; the race stands still, so every
    // picture is the same one.
    std::shared_ptr<UIImage> first;
    for (int i = 0; i < 4; ++i) {
      const std::shared_ptr<UIImage> shot =
          picture(compositor, *root, *gl_view, static_cast<float>(i % 2), true);
      ASSERT_NE(shot, nullptr);
      EXPECT_EQ(gl_view->drawsIntoScreen(), i >= 1) << "picture " << i;
      EXPECT_EQ(translucent_pixels(), 0) << "picture " << i;
      if (i == 0) first = shot;
      EXPECT_EQ(differing_pixels(*first, *shot), 0)
          << "pixels where the screen behind shows through, picture " << i;
    }
  }
  race_set_scene_scale(1);
}

// A view over the whole screen that draws a new frame for every picture draws it straight into the
// screen, with no target of its own and nothing copied: the picture is the one its target gave, opaque
// whatever alpha the frame left (the screen behind never shows). A picture without a new frame goes
// back to a target of its own (the frame has to be kept) and looks the same.
TEST(GlViewIntoScreen, DrawnStraightIntoTheScreenAFrameLooksTheSame) {
  test_gfx_prepare();
  auto root = std::make_shared<View>(rect_make(0, 0, kTestDrawableWidth, kTestDrawableHeight));
  auto scene = std::make_shared<PlainScene>();
  auto gl_view = std::make_shared<GLView>(rect_make(0, 0, kTestDrawableWidth, kTestDrawableHeight));
  gl_view->setContentScaleFactor(1);
  gl_view->setDelegate(scene);
  root->addSubview(gl_view);

  ViewCompositor compositor;
  const std::shared_ptr<UIImage> through_target = picture(compositor, *root, *gl_view, 0, true);
  EXPECT_FALSE(gl_view->drawsIntoScreen());
  picture(compositor, *root, *gl_view, 0, true);
  ASSERT_TRUE(gl_view->drawsIntoScreen()) << "a new frame for two pictures in a row";
  const std::shared_ptr<UIImage> over_black = picture(compositor, *root, *gl_view, 0, true);
  EXPECT_EQ(gl_view->texture(), 0u) << "no target of its own";
  const std::shared_ptr<UIImage> over_white = picture(compositor, *root, *gl_view, 1, true);
  EXPECT_TRUE(gl_view->drawsIntoScreen());
  EXPECT_EQ(differing_pixels(*through_target, *over_black), 0);
  EXPECT_EQ(differing_pixels(*through_target, *over_white), 0);

  const std::shared_ptr<UIImage> kept = picture(compositor, *root, *gl_view, 1, false);
  EXPECT_FALSE(gl_view->drawsIntoScreen());
  EXPECT_NE(gl_view->texture(), 0u);
  EXPECT_EQ(differing_pixels(*through_target, *kept), 0);
}

// Only a view that covers the screen pixel for pixel, fully opaque, without multisampling, may draw
// into it; the others keep showing their frame through a target of their own.
TEST(GlViewIntoScreen, OnlyAViewCoveringTheScreenExactlyDrawsIntoIt) {
  test_gfx_prepare();
  struct Case {
    const char* what;
    Rect frame;
    float alpha;
    bool multisample;
    bool into_screen;
  } cases[] = {
      {"the whole screen", rect_make(0, 0, kTestDrawableWidth, kTestDrawableHeight), 1, false, true},
      {"a part of it", rect_make(10, 0, kTestDrawableWidth - 10, kTestDrawableHeight), 1, false, false},
      {"half see-through", rect_make(0, 0, kTestDrawableWidth, kTestDrawableHeight), 0.5f, false, false},
      {"multisampled", rect_make(0, 0, kTestDrawableWidth, kTestDrawableHeight), 1, true, false},
  };
  for (const Case& c : cases) {
    auto root = std::make_shared<View>(rect_make(0, 0, kTestDrawableWidth, kTestDrawableHeight));
    auto scene = std::make_shared<PlainScene>();
    auto gl_view = std::make_shared<GLView>(c.frame);
    gl_view->setContentScaleFactor(1);
    gl_view->setDrawableMultisample(c.multisample);
    gl_view->setAlpha(c.alpha);
    gl_view->setDelegate(scene);
    root->addSubview(gl_view);
    ViewCompositor compositor;
    for (int i = 0; i < 3; ++i) picture(compositor, *root, *gl_view, 0, true);
    EXPECT_EQ(gl_view->drawsIntoScreen(), c.into_screen) << c.what;
    EXPECT_EQ(gl_view->texture() != 0, !c.into_screen) << c.what;
  }
}

}  // namespace
