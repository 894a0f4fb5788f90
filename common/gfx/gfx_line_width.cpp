#include <algorithm>

#include "common/gfx/gfx_state.h"

namespace {

float max_line_width = 0;  // 0 until the context was asked

}  // namespace

float gfx_max_line_width() {
  if (max_line_width == 0) {
    GLfloat range[2] = {1, 1};
    gl.GetFloatv(GL_ALIASED_LINE_WIDTH_RANGE, range);
    max_line_width = std::max(range[1], 1.0f);
  }
  return max_line_width;
}

void gfx_set_line_width(float width) {
  if (width == gfx_state.line_width) return;
  // GL keeps its last width while a wider one is asked for: those lines are drawn as quads.
  const float applied = std::min(width, gfx_max_line_width());
  if (std::min(gfx_state.line_width, gfx_max_line_width()) != applied) gl.LineWidth(applied);
  gfx_state.line_width = width;
}
