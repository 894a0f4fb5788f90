#include "tests/support/gl_test_context.h"

#include <gtest/gtest.h>

#include "common/gfx/gfx_state.h"
#include "common/gfx/shader_programs.h"
#include "platform/gl/gl_context.h"
#include "platform/gl/gl_recorder.h"

namespace {

GlContext* shared_context = nullptr;

// Creates the context before the first test and fails every test when there is none: a GL test
// never skips.
class SharedGlContext : public testing::Environment {
 public:
  void SetUp() override {
    shared_context = gl_context_create_headless(kTestDrawableWidth, kTestDrawableHeight);
    ASSERT_NE(shared_context, nullptr) << "no headless GL ES 3.0 context";
  }
  void TearDown() override {
    gl_recorder_stop();
    gl_context_destroy(shared_context);
    shared_context = nullptr;
  }
};

}  // namespace

void test_register_gl_environment() { testing::AddGlobalTestEnvironment(new SharedGlContext); }

GlContext* test_gl_context() { return shared_context; }

void test_gfx_prepare() {
  ASSERT_NE(shared_context, nullptr) << "no headless GL ES 3.0 context";
  gl_recorder_stop();
  static bool initialised = false;
  if (!initialised) {
    gfx_init(shared_context);
    initialised = true;
  }
  gl.UseProgram(0);
  gl.BindVertexArray(0);
  gl.BindBuffer(GL_ARRAY_BUFFER, 0);
  gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  gl.BindTexture(GL_TEXTURE_2D, 0);
  gl.DepthMask(GL_FALSE);
  gl.Disable(GL_DEPTH_TEST);
  gl.Disable(GL_CULL_FACE);
  gl.Disable(GL_BLEND);
  gl.DepthFunc(GL_LESS);
  gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  gl.BlendEquation(GL_FUNC_ADD);
  gfx_state.current_program = nullptr;
  gfx_state.bound_vertex_array = 0;
  gfx_state.bound_array_buffer = 0;
  gfx_state.bound_element_buffer = 0;
  gfx_state.bound_textures[0] = 0;
  gfx_state.render_state = 0;
  gfx_state.blend_mode = 0;
  gfx_state.depth_function = DEPTH_LESS;
  gfx_state.current_render_target = nullptr;
  gl_drawable_bind(*gl_context_drawable(shared_context));
  gfx_set_viewport(kTestDrawableWidth, kTestDrawableHeight, 1.0f);
}

std::string gl_calls_text(std::initializer_list<ExpectedGlCall> calls) {
  std::string text;
  for (const ExpectedGlCall& expected : calls) {
    GlRecordedCall call{expected.call, {}, static_cast<int>(expected.args.size()), 0};
    for (size_t i = 0; i < expected.args.size(); ++i) {
      call.args[i] = expected.args[i];
      if (expected.args[i] == kPointerArg) call.pointer_args |= static_cast<uint16_t>(1u << i);
    }
    text += gl_describe_call(call) + "\n";
  }
  return text;
}

Rgba test_read_pixel(int x, int y) {
  unsigned char pixel[4] = {};
  gl.ReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  return {pixel[0], pixel[1], pixel[2], pixel[3]};
}
