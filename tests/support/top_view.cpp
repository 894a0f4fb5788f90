/*
 * Builds an orthographic projection by hand and uploads it to each given program. For x from 0 to
 * 200 the scale is 0.01 and the offset -1, so 0 lands on -1 and 200 on 1.
 */
#include "tests/support/top_view.h"

#include <cstring>

#include "common/gfx/gfx_state.h"

void test_set_top_view(const AxisBox& view, std::initializer_list<ShaderProgramId> programs) {
  float projection[16] = {};
  projection[0] = 2.0f / (view.max_x - view.min_x);
  projection[5] = 2.0f / (view.max_y - view.min_y);
  projection[10] = -0.01f;  // heights from -100 to 100
  projection[12] = -(view.max_x + view.min_x) / (view.max_x - view.min_x);
  projection[13] = -(view.max_y + view.min_y) / (view.max_y - view.min_y);
  projection[15] = 1.0f;
  std::memcpy(gfx_state.projection, projection, sizeof projection);
  gfx_set_camera(gfx_identity_matrix());
  for (ShaderProgramId id : programs) {
    // glUniform calls write to the program in use.
    gfx_use_program(id);
    gl.UniformMatrix4fv(shader_programs[id].uniform_locations[UNIFORM_PROJECTION_VIEW], 1, GL_FALSE,
                        gfx_state.view_projection);
    gfx_set_model_matrix(gfx_identity_matrix());
  }
}
