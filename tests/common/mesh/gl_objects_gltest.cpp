/*
 * Checks that deleting GL objects disturbs neither the bound vertex array nor the cached bindings
 * in gfx_state. One quad is bound and drawn after an unrelated buffer and array are deleted, then
 * is deleted itself while bound.
 */
#include <gtest/gtest.h>

#include "common/gfx/gfx_state.h"
#include "common/gfx/shader_programs.h"
#include "common/gfx/vertex_layout.h"
#include "common/mesh/gl_objects.h"
#include "tests/support/gl_test_context.h"

namespace {

GLint gl_integer(GLenum name) {
  // GL leaves the value untouched when a query fails, so -1 shows up as a mismatch.
  GLint value = -1;
  gl.GetIntegerv(name, &value);
  return value;
}

}  // namespace

// A label-style vertex array over the shared quad index buffer keeps its element binding, stays bound and
// draws while other objects are deleted; deleting the bound objects themselves leaves the caches at 0.
TEST(GlObjects, DeletingOthersLeavesTheBoundVertexArrayWhole) {
  test_gfx_prepare();
  // With identity matrices these corners span clip space, so the quad covers the whole drawable.
  const float corners[8] = {-1, -1, 1, -1, 1, 1, -1, 1};
  GLuint quad_vertices = gfx_create_vertex_buffer(corners, sizeof corners);
  GLuint quad =
      gfx_create_vertex_array(SHADER_SOLID, quad_vertices, gfx_state.quad_index_buffer, &vertex_layouts[5]);
  GLuint other_vertices = gfx_create_vertex_buffer(corners, sizeof corners);
  GLuint other = gfx_create_vertex_array(SHADER_SOLID, other_vertices, 0, &vertex_layouts[5]);

  gfx_use_program(SHADER_SOLID);
  const ShaderProgram& solid = shader_programs[SHADER_SOLID];
  gl.UniformMatrix4fv(solid.uniform_locations[UNIFORM_PROJECTION_VIEW], 1, GL_FALSE, gfx_identity_matrix());
  gfx_set_model_matrix(gfx_identity_matrix());
  // Green over a red clear: the centre pixel tells whether the quad was drawn.
  gl.Uniform4f(solid.uniform_locations[UNIFORM_COLOR], 0, 1, 0, 1);
  gl.ClearColor(1, 0, 0, 1);
  gfx_clear(GL_COLOR_BUFFER_BIT);

  gfx_bind_vertex_array(quad);
  gfx_delete_buffer(&other_vertices);
  gfx_delete_vertex_array(&other);
  EXPECT_EQ(other_vertices, 0u);
  EXPECT_EQ(other, 0u);
  EXPECT_EQ(static_cast<GLuint>(gl_integer(GL_VERTEX_ARRAY_BINDING)), quad);
  // Must hold before the draw, whose null pointer means offset 0 only while an element buffer is
  // bound.
  ASSERT_EQ(static_cast<GLuint>(gl_integer(GL_ELEMENT_ARRAY_BUFFER_BINDING)), gfx_state.quad_index_buffer);
  gl.DrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
  Rgba pixel = test_read_pixel(kTestDrawableWidth / 2, kTestDrawableHeight / 2);
  EXPECT_EQ(pixel.r, 0);
  EXPECT_EQ(pixel.g, 255);

  // Binds the buffer too, so both deletes hit a bound object and must reset its cached name.
  gfx_bind_array_buffer(quad_vertices);
  gfx_delete_vertex_array(&quad);
  gfx_delete_buffer(&quad_vertices);
  EXPECT_EQ(gfx_state.bound_vertex_array, 0u);
  EXPECT_EQ(gfx_state.bound_array_buffer, 0u);
  EXPECT_EQ(gl_integer(GL_VERTEX_ARRAY_BINDING), 0);
  EXPECT_EQ(gl_integer(GL_ARRAY_BUFFER_BINDING), 0);
  EXPECT_EQ(gl.GetError(), static_cast<GLenum>(GL_NO_ERROR));
}
