// The still picture under a menu over the race, on the headless context.
#include <gtest/gtest.h>

#include "common/gfx/gfx_state.h"
#include "common/gfx/render_target.h"
#include "common/race/race_state.h"
#include "common/race_view/pause_blur.h"
#include "platform/gl/gl_context.h"
#include "platform/gl/gl_recorder.h"
#include "tests/support/gl_test_context.h"

namespace {

constexpr int kEdge = kTestDrawableWidth / 2;  // white to its left, black from it on

class PauseBlur : public testing::Test {
 protected:
  void SetUp() override {
    test_gfx_prepare();
    race_state.frame_clock = 10;
  }
  void TearDown() override {
    pause_blur_cancel();
    race_state.frame_clock = 0;
  }

  // The race's views: a white left half on black.
  static void draw_views() {
    gl.ClearColor(0, 0, 0, 1);
    gfx_clear(GL_COLOR_BUFFER_BIT);
    gl.Enable(GL_SCISSOR_TEST);
    gl.Scissor(0, 0, kEdge, kTestDrawableHeight);
    gl.ClearColor(1, 1, 1, 1);
    gfx_clear(GL_COLOR_BUFFER_BIT);
    gl.Disable(GL_SCISSOR_TEST);
  }

  // One race frame as the race render runs it; true when it drew the views.
  static bool frame() {
    race_state.frame_clock += 1.0f / 60.0f;
    const bool capturing = pause_blur_active() && pause_blur_begin(kTestDrawableWidth, kTestDrawableHeight);
    if (pause_blur_active() && !capturing) {
      pause_blur_draw();
      return false;
    }
    draw_views();
    pause_blur_end(kTestDrawableWidth, kTestDrawableHeight);
    return true;
  }

  static int red(int x) { return test_read_pixel(x, kTestDrawableHeight / 2).r; }
};

TEST_F(PauseBlur, TheCaptureIsSharpAndFullyBlurredThirtyFramesLater) {
  pause_blur_request();
  ASSERT_TRUE(frame());
  EXPECT_GE(red(kEdge - 1), 250);
  EXPECT_LE(red(kEdge), 5);

  for (int i = 0; i < 20; ++i) EXPECT_FALSE(frame());
  EXPECT_NEAR(pause_blur_lerp(), 20.0f / 30.0f, 1e-3f);
  for (int i = 0; i < 10; ++i) EXPECT_FALSE(frame());
  EXPECT_NEAR(pause_blur_lerp(), 1.0f, 1e-3f);
  EXPECT_LT(red(kEdge - 1), 245);
  EXPECT_GT(red(kEdge), 10);
  EXPECT_GE(red(4), 250) << "far from the edge the picture keeps its colour";
  EXPECT_LE(red(kTestDrawableWidth - 4), 5);
  frame();
  EXPECT_FLOAT_EQ(pause_blur_lerp(), 1.0f) << "and stays there";
}

// The capture draws into the race's own drawable, multisampled or not (the driver builds its shader
// variants for the race's frames once, and no second set of buffers is held), and copies the picture
// out at the end.
TEST_F(PauseBlur, TheCaptureDrawsIntoTheRacesDrawableWithNoBuffersOfItsOwn) {
  for (const bool multisampled : {false, true}) {
    SCOPED_TRACE(multisampled);
    RenderTarget race(kTestDrawableWidth, kTestDrawableHeight,
                      RENDER_TARGET_COLOR | RENDER_TARGET_DEPTH | RENDER_TARGET_STENCIL |
                          (multisampled ? RENDER_TARGET_MULTISAMPLE : 0),
                      gl_context_drawable(test_gl_context()));
    const GLuint drawn = multisampled ? race.multisample_framebuffer : race.framebuffer;
    // Bound as the race view's drawable is, not as a current target.
    gl.BindFramebuffer(GL_FRAMEBUFFER, drawn);
    gl.Viewport(0, 0, kTestDrawableWidth, kTestDrawableHeight);
    pause_blur_request();
    gl_recorder_start();
    ASSERT_TRUE(pause_blur_begin(kTestDrawableWidth, kTestDrawableHeight));
    GLint bound = -1;
    gl.GetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), drawn);
    GLint viewport[4] = {};
    gl.GetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], kTestDrawableWidth);
    EXPECT_EQ(viewport[3], kTestDrawableHeight);
    draw_views();
    pause_blur_end(kTestDrawableWidth, kTestDrawableHeight);
    gl_recorder_stop();
    EXPECT_EQ(gl_recorder_count(GlCall::RenderbufferStorage) +
                  gl_recorder_count(GlCall::RenderbufferStorageMultisample),
              0u);
    gl.GetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), drawn) << "the race's drawable is bound again";
    if (!multisampled) {
      EXPECT_GE(red(kEdge - 1), 250) << "the captured picture is shown";
      EXPECT_LE(red(kEdge), 5);
    }
    pause_blur_cancel();
    gl_drawable_bind(*gl_context_drawable(test_gl_context()));
  }
}

TEST_F(PauseBlur, ThePictureChangesFromTheRequestUntilTheFadeEndsAndAgainAfterACancel) {
  EXPECT_FALSE(pause_blur_fading());
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    pause_blur_request();
    EXPECT_TRUE(pause_blur_fading()) << "to be captured";
    ASSERT_TRUE(frame());
    for (int i = 0; i < 29; ++i) {
      EXPECT_TRUE(pause_blur_fading()) << i;
      frame();
    }
    frame();
    frame();  // half a second of frames, give or take the clock's rounding
    EXPECT_FALSE(pause_blur_fading()) << "fully blurred";
    pause_blur_cancel();
    EXPECT_FALSE(pause_blur_fading());
  }
}

TEST_F(PauseBlur, PausingAgainNeitherRecapturesNorRestartsTheFade) {
  pause_blur_request();
  ASSERT_TRUE(frame());
  for (int i = 0; i < 10; ++i) frame();
  const float before = pause_blur_lerp();
  pause_blur_request();
  EXPECT_FALSE(frame());
  EXPECT_GT(pause_blur_lerp(), before);
}

TEST_F(PauseBlur, AnOddWidthFloorsTheHalfSize) {
  pause_blur_request();
  ASSERT_TRUE(pause_blur_begin(101, 57));
  pause_blur_end(101, 57);
  const RenderTarget* half = pause_blur_blurred_target();
  ASSERT_NE(half, nullptr);
  EXPECT_EQ(half->width, 50);
  EXPECT_EQ(half->height, 28);
}

TEST_F(PauseBlur, AfterCancelTheLiveSceneReturnsWithNoTargets) {
  pause_blur_request();
  ASSERT_TRUE(frame());
  frame();
  pause_blur_cancel();
  EXPECT_FALSE(pause_blur_has_targets());
  EXPECT_FALSE(pause_blur_active());
  EXPECT_TRUE(frame());
  EXPECT_FALSE(pause_blur_has_targets());
  EXPECT_GE(red(kEdge - 1), 250);
  EXPECT_LE(red(kEdge), 5);
}

}  // namespace
