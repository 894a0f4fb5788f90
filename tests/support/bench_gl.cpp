/*
 * Sets up the GL context and game resources that benchmarks draw with. Both prepare functions do
 * their work in the initialiser of a static, so the first call's outcome, a failure included, is
 * what later calls return.
 */
#include "tests/support/bench_gl.h"

#include <cstdlib>

#include "common/gfx/gfx_state.h"
#include "common/gfx/shader_programs.h"
#include "common/resources/game_resources.h"
#include "platform/base/malloc_tuning.h"
#include "platform/gl/gl_context.h"
#include "tests/support/bench_program.h"
#include "tests/support/headless_env.h"

GlContext* bench_create_gl_context(int width, int height) {
  malloc_keep_freed_blocks();
  // The last argument 0 keeps a platform already chosen in the environment.
  setenv("EGL_PLATFORM", "surfaceless", 0);
  GlContext* context = gl_context_create_headless(width, height);
  if (context) gfx_init(context);
  return context;
}

bool bench_prepare_game(int width, int height) {
  // Runs on the first call only; the width and height of later calls are ignored.
  static bool ready = [width, height] {
    test_setup_headless_environment();
    if (!bench_create_gl_context(width, height)) return false;
    gfx_set_viewport(width, height, 1);
    res_load_game_resources();
    return true;
  }();
  return ready;
}

GlContext* bench_prepare_frame_game(int width, int height) {
  static GlContext* context = [width, height]() -> GlContext* {
    test_setup_headless_environment();
    GlContext* made = nullptr;
    if (bench_in_window()) {
      // Must come before the window is made, because SDL reads its driver variables when it starts
      // video.
      bench_release_display_and_sound();
      made = gl_context_create_window("Dustrek benchmark", width, height);
      if (made) gfx_init(made);
    } else {
      made = bench_create_gl_context(width, height);
    }
    if (!made) return nullptr;
    gfx_set_viewport(width, height, 1);
    res_load_game_resources();
    return made;
  }();
  return context;
}

const char* bench_frame_context_kind(const GlContext* context) {
  return gl_context_is_headless(context) ? "headless, no window's hand-off" : "window";
}
