// A GL view's frame is opaque on screen, whatever alpha its passes left in it: the race's start frame
// shows the same over a white and over a black screen. Its blended passes (the verges' edges, the
// shadows under the start gate) once let the screen behind show through as thin bright lines and a
// lighter patch. Drawn straight into the screen (a view that covers it and draws every picture), a
// frame looks the same.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "common/gfx/gfx_state.h"
#include "common/race/race_state.h"
#include "common/race_view/race_render.h"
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
    race_render();
  }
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

using GlViewOpaque = RacePrepareTest;

TEST_F(GlViewOpaque, TheRaceFrameHidesTheScreenBehindIt) {
  test_gfx_prepare();
  ASSERT_TRUE(prepare(test_read_bundle_json("default_track.json")));
  auto root = std::make_shared<View>(rect_make(0, 0, kTestDrawableWidth, kTestDrawableHeight));
  auto scene = std::make_shared<RaceScene>();
  auto gl_view = std::make_shared<GLView>(rect_make(0, 0, kTestDrawableWidth, kTestDrawableHeight));
  gl_view->setContentScaleFactor(1);
  gl_view->setDelegate(scene);
  root->addSubview(gl_view);

  ViewCompositor compositor;
  std::shared_ptr<UIImage> shots[2];
  for (int behind = 0; behind < 2; ++behind) {
    gl.ClearColor(static_cast<float>(behind), static_cast<float>(behind), static_cast<float>(behind), 1);
    gfx_clear(GL_COLOR_BUFFER_BIT);
    compositor.draw(*root, {kTestDrawableWidth, kTestDrawableHeight}, 1);
    shots[behind] = screen_snapshot(kTestDrawableWidth, kTestDrawableHeight, 1);
    ASSERT_NE(shots[behind], nullptr);
  }
  int showing_through = 0;
  for (int y = 0; y < kTestDrawableHeight; ++y) {
    for (int x = 0; x < kTestDrawableWidth; ++x) {
      const UIImage::Pixel a = shots[0]->pixelAt(x, y), b = shots[1]->pixelAt(x, y);
      showing_through += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 6 ? 1 : 0;
    }
  }
  EXPECT_EQ(showing_through, 0) << "pixels where the screen behind shows through the race";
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
