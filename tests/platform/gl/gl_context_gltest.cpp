/*
 * Checks the headless GL context the tests draw on and the recorder that can be put in front of
 * the driver. The context tests ask GL itself what the drawable has instead of relying on what was
 * requested. The recorder tests make calls through gl between start and stop, then compare the
 * record with the expected calls.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "platform/gl/gl_context.h"
#include "platform/gl/gl_recorder.h"
#include "tests/support/gl_test_context.h"

TEST(GlContext, HeadlessContextIsEs3WithDepth24Stencil8Drawable) {
  ASSERT_NE(test_gl_context(), nullptr);
  EXPECT_TRUE(gl_context_is_headless(test_gl_context()));
  GLint major = 0;
  gl.GetIntegerv(GL_MAJOR_VERSION, &major);
  EXPECT_GE(major, 3);

  const GlDrawable& drawable = *gl_context_drawable(test_gl_context());
  EXPECT_EQ(drawable.width, kTestDrawableWidth);
  EXPECT_EQ(drawable.height, kTestDrawableHeight);
  // The status and attachment queries below answer for the framebuffer bound at the time, so the
  // drawable has to be bound first.
  gl_drawable_bind(drawable);
  EXPECT_EQ(gl.CheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
  GLint depth_bits = 0;
  GLint stencil_bits = 0;
  gl.GetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT,
                                         GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &depth_bits);
  gl.GetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT,
                                         GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE, &stencil_bits);
  EXPECT_EQ(depth_bits, 24);
  EXPECT_EQ(stencil_bits, 8);
}

// The game spends fewer pixels on a software rasteriser: the test context is one, and the renderer
// strings of the usual drivers sort as they should.
TEST(GlContext, KnowsASoftwareRasteriserByItsRendererString) {
  EXPECT_TRUE(gl_context_is_software(test_gl_context())) << "the headless context runs on llvmpipe";
  struct Case {
    const char* renderer;
    bool software;
  } cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"softpipe", true},
      {"Mesa DRI swrast", true},
      {"Google SwiftShader", true},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
      {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0)", false},
      {"NVIDIA GeForce GTX 1060/PCIe/SSE2", false},
      {"", false},
  };
  // One hardware string also names LLVM, so matching that word alone would misjudge it. An empty
  // string counts as hardware.
  for (const Case& c : cases) EXPECT_EQ(gl_renderer_is_software(c.renderer), c.software) << c.renderer;
}

TEST(GlRecorder, RecordsCallsWithArgumentsAndStillDraws) {
  gl_drawable_bind(*gl_context_drawable(test_gl_context()));
  gl.Viewport(0, 0, kTestDrawableWidth, kTestDrawableHeight);
  // Binding and viewport come before the start, so the record holds just the two calls that
  // follow.
  gl_recorder_start();
  gl.ClearColor(0.0f, 1.0f, 0.0f, 1.0f);
  gl.Clear(GL_COLOR_BUFFER_BIT);
  gl_recorder_stop();
  EXPECT_EQ(gl_recorder_describe(),
            gl_calls_text({{GlCall::ClearColor, {0, 1, 0, 1}}, {GlCall::Clear, {GL_COLOR_BUFFER_BIT}}}));
  EXPECT_EQ(gl_recorder_count(GlCall::Clear), 1u);

  // Stopped: calls go straight to the driver again and are not recorded.
  Rgba pixel = test_read_pixel(10, 10);
  EXPECT_EQ(gl_recorder_calls().size(), 2u);
  EXPECT_EQ(pixel.r, 0);
  // The clear value 1.0 reads back as 255, the top of an eight-bit channel, so the recorded clear
  // also reached the driver.
  EXPECT_EQ(pixel.g, 255);
  EXPECT_EQ(pixel.a, 255);
}

TEST(GlRecorder, StartingAgainEmptiesTheRecordWithoutWrappingTwice) {
  gl_recorder_start();
  gl.Flush();
  // If a second start wrapped functions that were already wrapped, a single Flush could be
  // recorded twice and stopping could leave the recorder in place.
  gl_recorder_start();
  gl.Flush();
  gl_recorder_stop();
  EXPECT_EQ(gl_recorder_describe(), gl_calls_text({{GlCall::Flush, {}}}));
}
