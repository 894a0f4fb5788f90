#include "common/race_view/texture_quad.h"

#include "common/gfx/gfx_state.h"
#include "common/gfx/shader_programs.h"
#include "common/gfx/vertex_layout.h"
#include "common/mesh/gl_objects.h"
#include "platform/gl/gl_context.h"

namespace {

// The unit square onto the whole viewport with y down: x' = 2x - 1, y' = 1 - 2y, z negated.
constexpr float kSquareProjection[16] = {2, 0, 0, 0, 0, -2, 0, 0, 0, 0, -1, 0, -1, 1, 0, 1};

}  // namespace

void texture_quad_draw(TextureQuad& quad, GLuint texture) {
  if (!quad.vertex_array) {
    // Corners (x, y) with texture coordinates (u, v): the texture's top row at y = 0.
    const float corners[16] = {0, 0, 0, 1, 1, 0, 1, 1, 1, 1, 1, 0, 0, 1, 0, 0};
    quad.buffer = gfx_create_vertex_buffer(corners, sizeof corners);
    quad.vertex_array =
        gfx_create_vertex_array(SHADER_SPRITE, quad.buffer, gfx_state.quad_index_buffer, &vertex_layouts[1]);
  }
  gfx_use_program(SHADER_SPRITE);
  gl.UniformMatrix4fv(shader_programs[SHADER_SPRITE].uniform_locations[UNIFORM_PROJECTION_VIEW], 1, GL_FALSE,
                      kSquareProjection);
  gfx_set_model_matrix(gfx_identity_matrix());
  gfx_bind_texture(texture);
  gfx_set_render_state(0);
  gfx_set_translucency(SHADER_SPRITE, 1.0f);
  gfx_bind_vertex_array(quad.vertex_array);
  gl.DrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
}

void texture_quad_free(TextureQuad& quad) {
  gfx_delete_vertex_array(&quad.vertex_array);
  gfx_delete_buffer(&quad.buffer);
}
