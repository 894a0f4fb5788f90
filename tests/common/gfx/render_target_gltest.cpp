/*
 * Draws into RenderTarget objects, then checks the pixels, the GL bindings and the number of GL
 * objects made and freed. Each test calls test_gfx_prepare first, and most then bind a target,
 * draw or clear, and unbind it. Texture contents are read after the unbind, through a separate
 * framebuffer, so the check sees what reached the texture and not what is still held in a
 * renderbuffer. The tests that count objects wrap construction and destruction in the GL recorder.
 */
#include <gtest/gtest.h>

#include "common/gfx/gfx_state.h"
#include "common/gfx/render_target.h"
#include "common/gfx/shader_programs.h"
#include "common/gfx/vertex_layout.h"
#include "platform/gl/gl_context.h"
#include "platform/gl/gl_recorder.h"
#include "tests/support/gl_test_context.h"

namespace {

constexpr int kSize = 64;

// Clears the bound target to black and draws the lower-left half (below the diagonal) red through
// the state cache: program solid, client-side positions with layout 4.
void draw_half_triangle() {
  gl.ClearColor(0, 0, 0, 1);
  // Depth is cleared too, because the triangle at z = 0 is drawn with DEPTH_LESS and would fail
  // against leftover nearer values.
  gfx_clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // Must come before the uniform calls, which write to whichever program is current.
  gfx_use_program(SHADER_SOLID);
  gl.UniformMatrix4fv(shader_programs[SHADER_SOLID].uniform_locations[UNIFORM_PROJECTION_VIEW], 1, GL_FALSE,
                      gfx_identity_matrix());
  gfx_set_model_matrix(gfx_identity_matrix());
  gl.Uniform4f(shader_programs[SHADER_SOLID].uniform_locations[UNIFORM_COLOR], 1, 0, 0, 1);
  gfx_set_render_state(DEPTH_WRITE | DEPTH_LESS);
  // With a buffer bound, the corners pointer would be taken as an offset into that buffer, and
  // client-side arrays need vertex array 0.
  gfx_bind_vertex_array(0);
  gfx_bind_array_buffer(0);
  // In clip space these are bottom left, bottom right and top left. On a 64 by 64 target the
  // pixels with x + y < 63 are inside.
  const float corners[9] = {-1, -1, 0, 1, -1, 0, -1, 1, 0};
  gfx_enable_vertex_layout(corners, &vertex_layouts[4]);
  gl.DrawArrays(GL_TRIANGLES, 0, 3);
  // The enabled slot points into the local corners array, so it must be off before this function
  // returns.
  gfx_disable_vertex_layout(&vertex_layouts[4]);
}

// Exact comparison works because 0 and 1 are stored in 8 bits as 0 and 255 without rounding.
bool is_red(Rgba pixel) { return pixel.r == 255 && pixel.g == 0 && pixel.b == 0 && pixel.a == 255; }
bool is_black(Rgba pixel) { return pixel.r == 0 && pixel.g == 0 && pixel.b == 0 && pixel.a == 255; }

// Reads the target's texture through a framebuffer of its own.
template <typename Check>
void with_texture_read(const RenderTarget& target, Check check) {
  GLuint framebuffer = 0;
  gl.GenFramebuffers(1, &framebuffer);
  gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  // Attaches the texture itself, so for a multisampled target the check reads the resolved image
  // and not the samples.
  gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.texture, 0);
  check();
  gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
  // Frees only the framebuffer; the attached texture still belongs to the target.
  gl.DeleteFramebuffers(1, &framebuffer);
  // The view's drawable has a framebuffer of its own to go back to, so binding 0 above does not
  // restore the state the test had.
  gl_drawable_bind(*target.view);
}

}  // namespace

TEST(RenderTarget, TriangleDrawnThroughTheCacheReadsBack) {
  test_gfx_prepare();
  auto drawable = gl_context_drawable(test_gl_context());
  RenderTarget target(kSize, kSize, RENDER_TARGET_COLOR | RENDER_TARGET_DEPTH, drawable);
  target.bind();
  EXPECT_EQ(gl.CheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
  EXPECT_EQ(gfx_state.current_render_target, &target);
  draw_half_triangle();
  // The coordinate sums tell the sides apart: (5, 5) gives 10 and (44, 10) gives 54, both below 63
  // and so red, while (59, 59) gives 118 and (20, 59) gives 79, both black.
  EXPECT_TRUE(is_red(test_read_pixel(5, 5)));
  EXPECT_TRUE(is_red(test_read_pixel(kSize - 20, 10)));
  EXPECT_TRUE(is_black(test_read_pixel(kSize - 5, kSize - 5)));
  EXPECT_TRUE(is_black(test_read_pixel(20, kSize - 5)));

  gfx_unbind_render_target();
  EXPECT_EQ(gfx_state.current_render_target, nullptr);
  // Starts at -1 so that a query which writes nothing cannot pass for a real binding.
  GLint bound = -1;
  gl.GetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
  EXPECT_EQ(static_cast<GLuint>(bound), drawable->framebuffer) << "the view's drawable is bound again";
  GLint viewport[4] = {};
  gl.GetIntegerv(GL_VIEWPORT, viewport);
  // The unbind must also put back the drawable's viewport; the target's 64 by 64 would clip later
  // drawing.
  EXPECT_EQ(viewport[2], kTestDrawableWidth);
  EXPECT_EQ(viewport[3], kTestDrawableHeight);
  with_texture_read(target, [] { EXPECT_TRUE(is_red(test_read_pixel(5, 5))); });
}

TEST(RenderTarget, MultisampledTargetResolvesIntoItsTexture) {
  test_gfx_prepare();
  RenderTarget target(kSize, kSize, 30, gl_context_drawable(test_gl_context()));
  EXPECT_NE(target.multisample_framebuffer, 0u);
  EXPECT_NE(target.color_renderbuffer, 0u);
  // GL_SAMPLES describes the bound framebuffer, so the target has to be bound before the query.
  target.bind();
  GLint samples = 0;
  gl.GetIntegerv(GL_SAMPLES, &samples);
  EXPECT_EQ(samples, 4);
  draw_half_triangle();
  gfx_unbind_render_target();

  with_texture_read(target, [] {
    EXPECT_TRUE(is_red(test_read_pixel(5, 5)));
    EXPECT_TRUE(is_black(test_read_pixel(kSize - 5, kSize - 5)));
    // Pixels on the diagonal edge are partly covered: only the resolved samples give them a shade
    // between the two colours.
    int shaded = 0;
    for (int i = 0; i < kSize; ++i) {
      // The centres of pixels with x + y = 63 lie exactly on the triangle's edge, so some of their
      // samples are covered and some are not.
      Rgba pixel = test_read_pixel(i, kSize - 1 - i);
      shaded += pixel.r > 0 && pixel.r < 255;
    }
    // Without multisampling each of these pixels would be pure red or pure black and the count
    // would be 0.
    EXPECT_GT(shaded, kSize / 2);
  });
}

TEST(RenderTarget, DepthAndStencilShareOnePackedRenderbuffer) {
  test_gfx_prepare();
  gl_recorder_start();
  // Made on the heap so that the delete below can be recorded apart from the construction.
  auto* target = new RenderTarget(16, 16, RENDER_TARGET_DEPTH | RENDER_TARGET_STENCIL,
                                  gl_context_drawable(test_gl_context()));
  gl_recorder_stop();
  EXPECT_EQ(gl_recorder_count(GlCall::GenRenderbuffers), 1u);
  EXPECT_EQ(gl_recorder_count(GlCall::GenFramebuffers), 1u);
  EXPECT_NE(target->depth_renderbuffer, 0u);
  // Both fields hold the same name, so code that frees them has to treat them as one object.
  EXPECT_EQ(target->stencil_renderbuffer, target->depth_renderbuffer);
  target->bind();
  GLint depth = 0;
  GLint stencil = 0;
  gl.GetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT,
                                         GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &depth);
  gl.GetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT,
                                         GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &stencil);
  EXPECT_EQ(static_cast<GLuint>(depth), target->depth_renderbuffer);
  EXPECT_EQ(static_cast<GLuint>(stencil), target->depth_renderbuffer);
  // Unbound before the recording starts, so the target is no longer current when it is deleted and
  // the counts cover the deletion alone.
  gfx_unbind_render_target();

  gl_recorder_start();
  delete target;
  gl_recorder_stop();
  // One call, not one for each field: the shared name must not be deleted twice. A texture is
  // freed as well, although the flags ask for no colour.
  EXPECT_EQ(gl_recorder_count(GlCall::DeleteRenderbuffers), 1u);
  EXPECT_EQ(gl_recorder_count(GlCall::DeleteFramebuffers), 1u);
  EXPECT_EQ(gl_recorder_count(GlCall::DeleteTextures), 1u);
}

TEST(RenderTarget, ColourOnlyHasOneFramebufferAndNoRenderbuffers) {
  test_gfx_prepare();
  gl_recorder_start();
  {
    // The inner scope ends the target's life before the recorder stops, so the destructor's calls
    // are counted as well.
    RenderTarget target(16, 8, RENDER_TARGET_COLOR, gl_context_drawable(test_gl_context()));
    EXPECT_EQ(target.multisample_framebuffer, 0u);
    EXPECT_EQ(target.depth_renderbuffer, 0u);
    EXPECT_EQ(target.stencil_renderbuffer, 0u);
  }
  gl_recorder_stop();
  EXPECT_EQ(gl_recorder_count(GlCall::GenFramebuffers), 1u);
  EXPECT_EQ(gl_recorder_count(GlCall::GenRenderbuffers), 0u);
  // Zero calls means the destructor does not even issue a delete for the unused name 0.
  EXPECT_EQ(gl_recorder_count(GlCall::DeleteRenderbuffers), 0u);
}

// A target made while another is current keeps that one recorded and its viewport.
TEST(RenderTarget, CreatingWhileAnotherIsCurrentKeepsItsViewport) {
  test_gfx_prepare();
  auto drawable = gl_context_drawable(test_gl_context());
  RenderTarget outer(32, 24, RENDER_TARGET_COLOR, drawable);
  outer.bind();
  RenderTarget inner(8, 8, RENDER_TARGET_COLOR, drawable);
  // Construction alone must not make inner current; that takes a bind.
  EXPECT_EQ(gfx_state.current_render_target, &outer);
  GLint viewport[4] = {};
  gl.GetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], 32);
  EXPECT_EQ(viewport[3], 24);
  // The checks above cover the record and the viewport, not the framebuffer binding, so outer is
  // bound again before the unbind.
  outer.bind();
  gfx_unbind_render_target();
}

// Calls made in a state the engine never sets up stop the program with the reason.
TEST(RenderTargetDeathTest, MisuseStopsWithAMessage) {
  test_gfx_prepare();
  auto drawable = gl_context_drawable(test_gl_context());
  EXPECT_DEATH(gfx_unbind_render_target(), "no render target is current");
  // The statement runs in the death test's child process, so the zeroed content_scale does not
  // reach the tests that follow.
  EXPECT_DEATH(
      {
        gfx_state.content_scale = 0;  // no viewport set yet
        RenderTarget target(8, 8, RENDER_TARGET_COLOR, drawable);
      },
      "render target made before the first viewport");
}

// A target without alpha keeps the colour its passes wrote and reads opaque, multisampled or not; an
// ordinary one keeps the alpha.
TEST(RenderTarget, AnOpaqueTargetsTextureReadsOpaqueWhateverAlphaWasDrawn) {
  test_gfx_prepare();
  const struct {
    const char* what;
    int flags;
    // The clear's alpha of 0.25 is 63.75 on the 8-bit scale and is stored as 64, which is what a
    // target that keeps alpha must return.
    uint8_t alpha;
  } cases[] = {
      {"ordinary", RENDER_TARGET_COLOR, 64},
      {"opaque", RENDER_TARGET_COLOR | RENDER_TARGET_OPAQUE, 255},
      {"opaque, multisampled", RENDER_TARGET_COLOR | RENDER_TARGET_OPAQUE | RENDER_TARGET_MULTISAMPLE, 255},
  };
  for (const auto& c : cases) {
    RenderTarget target(kSize, kSize, c.flags, gl_context_drawable(test_gl_context()));
    target.bind();
    gl.ClearColor(1, 0, 0, 0.25f);
    gfx_clear(GL_COLOR_BUFFER_BIT);
    // Comes before the read so that the multisampled row is judged by its resolved texture.
    gfx_unbind_render_target();
    with_texture_read(target, [&] {
      const Rgba pixel = test_read_pixel(kSize / 2, kSize / 2);
      EXPECT_EQ(pixel.r, 255) << c.what;
      EXPECT_EQ(pixel.g, 0) << c.what;
      EXPECT_EQ(pixel.a, c.alpha) << c.what;
    });
  }
}
