#include "tests/support/bench_gl.h"

#include <cstdlib>

#include "common/gfx/gfx_state.h"
#include "common/gfx/shader_programs.h"
#include "common/resources/game_resources.h"
#include "platform/base/malloc_tuning.h"
#include "platform/gl/gl_context.h"
#include "tests/support/headless_env.h"

GlContext* bench_create_gl_context(int width, int height) {
  malloc_keep_freed_blocks();
  setenv("EGL_PLATFORM", "surfaceless", 0);
  GlContext* context = gl_context_create_headless(width, height);
  if (context) gfx_init(context);
  return context;
}

bool bench_prepare_game(int width, int height) {
  static bool ready = [width, height] {
    test_setup_headless_environment();
    if (!bench_create_gl_context(width, height)) return false;
    gfx_set_viewport(width, height, 1);
    res_load_game_resources();
    return true;
  }();
  return ready;
}
