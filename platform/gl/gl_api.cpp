/*
 * Holds the one GL call table, which starts out pointing at the driver, and two helpers beside it.
 */
#include "platform/gl/gl_api.h"

GlFunctions gl;

const char* gl_call_name(GlCall call) {
  static const char* const names[] = {
#define DUSTREK_GL_NAME(name) "gl" #name,
      DUSTREK_GL_FUNCTIONS(DUSTREK_GL_NAME)
#undef DUSTREK_GL_NAME
  };
  // Enum and names expand from one list, so the positions match.
  return names[static_cast<int>(call)];
}

void gl_resolve_multisample_framebuffer(int width, int height) {
  gl.BlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
}
