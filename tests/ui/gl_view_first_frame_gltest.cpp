// A GL view's display link may fire before the window's first frame has set the screen's viewport
// (a race opened at launch on a busy machine): its target could not return to a screen that has no
// viewport yet, so the view waits for it instead of stopping the program.
#include <gtest/gtest.h>

#include <memory>

#include "common/gfx/gfx_state.h"
#include "tests/support/gl_test_context.h"
#include "ui/gl_view.h"

namespace {

class CountingDelegate : public GLViewDelegate {
 public:
  void drawInRect(GLView& /*view*/, const Rect& /*rect*/) override { ++draws; }
  int draws = 0;
};

TEST(GlViewFirstFrame, AViewWaitsForTheScreensFirstViewportAndThenDraws) {
  test_gfx_prepare();
  gfx_state.content_scale = 0;  // no frame of the window yet
  auto delegate = std::make_shared<CountingDelegate>();
  auto view = std::make_shared<GLView>(rect_make(0, 0, 64, 48));
  view->setContentScaleFactor(1);
  view->setDelegate(delegate);

  view->display();
  EXPECT_EQ(delegate->draws, 0);
  EXPECT_EQ(view->texture(), 0u);
  EXPECT_TRUE(view->needsDisplay()) << "the frame is still owed";

  gfx_set_viewport(kTestDrawableWidth, kTestDrawableHeight, 1.0f);
  view->displayIfNeeded();
  EXPECT_EQ(delegate->draws, 1);
  EXPECT_NE(view->texture(), 0u);
  EXPECT_FALSE(view->needsDisplay());
}

}  // namespace
