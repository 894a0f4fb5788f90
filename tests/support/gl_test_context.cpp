/*
 * Keeps one headless GL context for all tests of a binary, resets GL state between them, and
 * offers helpers to compare recorded calls and read pixels. The environment has to be registered
 * before the tests run, as test_gfx_prepare relies on the context it creates.
 */
#include "tests/support/gl_test_context.h"

#include <gtest/gtest.h>

#include "common/gfx/gfx_scene.h"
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
    // Recording ends while the context still exists.
    gl_recorder_stop();
    gl_context_destroy(shared_context);
    shared_context = nullptr;
  }
};

}  // namespace

// GoogleTest takes ownership of the environment and deletes it.
void test_register_gl_environment() { testing::AddGlobalTestEnvironment(new SharedGlContext); }

GlContext* test_gl_context() { return shared_context; }

void test_gfx_prepare() {
  // A failed ASSERT leaves only this function; the calling test goes on unless it checks for the
  // failure.
  ASSERT_NE(shared_context, nullptr) << "no headless GL ES 3.0 context";
  // Keeps the reset calls below out of a recording left running by an earlier test.
  gl_recorder_stop();
  static bool initialised = false;
  if (!initialised) {
    gfx_init(shared_context);
    initialised = true;
  }
  gl.UseProgram(0);
  gfx_reset_bindings();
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
      // Bit i marks argument i as a pointer: for {3, kPointerArg} the mask becomes 2.
      if (expected.args[i] == kPointerArg) call.pointer_args |= static_cast<uint16_t>(1u << i);
    }
    text += gl_describe_call(call) + "\n";
  }
  return text;
}

Rgba test_read_pixel(int x, int y) {
  unsigned char pixel[4] = {};
  // GL counts rows from the bottom, so y 0 is the lowest row.
  gl.ReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  return {pixel[0], pixel[1], pixel[2], pixel[3]};
}
