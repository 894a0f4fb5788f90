// A GL view's frame is opaque on screen, whatever alpha its passes left in it: the race's start frame
// shows the same over a white and over a black screen. Its blended passes (the verges' edges, the
// shadows under the start gate) once let the screen behind show through as thin bright lines and a
// lighter patch.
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

}  // namespace
