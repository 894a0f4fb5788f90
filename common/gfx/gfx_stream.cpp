/*
 * Lets the CPU refill vertex buffers while the GPU may still be reading others, by pairing each
 * buffer with a fence. A caller maps a buffer, which first waits out that buffer's fence, then
 * writes, unmaps, draws and stores a new gfx_insert_sync in the same slot. An empty slot means
 * there is nothing to wait for, so a first use passes straight through.
 */
#include "common/gfx/gfx_stream.h"

#include "common/gfx/gfx_state.h"
#include "common/gfx/vertex_layout.h"
#include "common/mesh/gl_objects.h"
#include "platform/base/log.h"

void gfx_wait_delete_sync(GLsync* fence) {
  if (!*fence) return;
  GLenum result = gl.ClientWaitSync(*fence, GL_SYNC_FLUSH_COMMANDS_BIT, GL_TIMEOUT_IGNORED);
  if (result == GL_WAIT_FAILED || result == GL_TIMEOUT_EXPIRED) LOG("wait and delete sync failed");
  gfx_delete_sync(fence);
}

void gfx_delete_sync(GLsync* fence) {
  if (!*fence) return;
  gl.DeleteSync(*fence);
  *fence = nullptr;
}

GLsync gfx_insert_sync() { return gl.FenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0); }

void gfx_create_stream_buffers(GLuint buffers[GFX_STREAM_BUFFERS], GLuint vertex_arrays[GFX_STREAM_BUFFERS],
                               int bytes, ShaderProgramId program, const VertexLayout* layout) {
  for (int i = 0; i < GFX_STREAM_BUFFERS; ++i) {
    buffers[i] = gfx_create_stream_buffer(nullptr, bytes);
    vertex_arrays[i] = gfx_create_vertex_array(program, buffers[i], gfx_state.quad_index_buffer, layout);
  }
}

void gfx_delete_stream_buffers(GLuint buffers[GFX_STREAM_BUFFERS], GLuint vertex_arrays[GFX_STREAM_BUFFERS],
                               GLsync fences[GFX_STREAM_BUFFERS]) {
  for (int i = 0; i < GFX_STREAM_BUFFERS; ++i) {
    gfx_delete_vertex_array(&vertex_arrays[i]);
    gfx_delete_buffer(&buffers[i]);
    gfx_delete_sync(&fences[i]);
  }
}

void* gfx_map_stream_buffer(GLuint buffer, GLsync* fence, int bytes) {
  gfx_wait_delete_sync(fence);
  gfx_bind_array_buffer(buffer);
  // The unsynchronised flag makes GL skip its own wait, so the fence wait must come first, or the
  // write could overwrite vertices a queued draw still reads.
  void* mapped = gl.MapBufferRange(GL_ARRAY_BUFFER, 0, bytes, GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT);
  if (!mapped) FATAL("cannot map stream buffer %u (%d bytes)", buffer, bytes);
  return mapped;
}

void gfx_unmap_stream_buffer() { gl.UnmapBuffer(GL_ARRAY_BUFFER); }

void gfx_draw_quads(GLuint vertex_array, GLuint texture, int vertex_count) {
  gfx_bind_texture(texture);
  gfx_bind_vertex_array(vertex_array);
  // Four vertices take six indices: 8 vertices give 8 * 3 / 2 = 12.
  gl.DrawElements(GL_TRIANGLES, vertex_count * 3 / 2, GL_UNSIGNED_SHORT, nullptr);
}
