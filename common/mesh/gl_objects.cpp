/*
 * Deletes GL vertex arrays and buffers while keeping the bindings recorded in gfx_state in step;
 * zeroing the caller's name makes a repeated call do nothing.
 */
#include "common/mesh/gl_objects.h"

#include "common/gfx/gfx_state.h"

void gfx_delete_vertex_array(GLuint* vertex_array) {
  if (*vertex_array == 0) return;
  if (gfx_state.bound_vertex_array == *vertex_array) gfx_bind_vertex_array(0);
  gl.DeleteVertexArrays(1, vertex_array);
  *vertex_array = 0;
}

void gfx_delete_buffer(GLuint* buffer) {
  if (*buffer == 0) return;
  if (gfx_state.bound_array_buffer == *buffer) gfx_bind_array_buffer(0);
  if (gfx_state.bound_element_buffer == *buffer) gfx_bind_element_buffer(0);
  gl.DeleteBuffers(1, buffer);
  *buffer = 0;
}
