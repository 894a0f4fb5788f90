#include "tests/support/bench_gl.h"

#include <malloc.h>

#include <cstdlib>

#include "common/gfx/shader_programs.h"
#include "platform/gl/gl_context.h"

GlContext* bench_create_gl_context(int width, int height) {
  mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
  setenv("EGL_PLATFORM", "surfaceless", 0);
  GlContext* context = gl_context_create_headless(width, height);
  if (context) gfx_init(context);
  return context;
}
