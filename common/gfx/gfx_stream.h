#pragma once

#include "common/gfx/shader_programs.h"
#include "platform/gl/gl_api.h"

struct VertexLayout;

// Streaming vertex data (text labels, dust particles) rotates through three vertex buffers per
// object, each guarded by its own fence: the writer waits for and deletes the next buffer's fence
// and maps it unsynchronised; the drawer draws and then inserts a fence.
constexpr int GFX_STREAM_BUFFERS = 3;

// Waits for the fence in the slot (flushing pending commands, no time-out), deletes it and clears
// the slot; nothing when the slot is empty. A failed wait is logged and the fence deleted anyway.
void gfx_wait_delete_sync(GLsync* fence);

// Deletes the fence in the slot without waiting and clears the slot; nothing when it is empty.
void gfx_delete_sync(GLsync* fence);

// A fence after the commands issued so far.
GLsync gfx_insert_sync();

// Three dynamic-draw buffers of `bytes` bytes (contents undefined), each with a vertex array for the
// program over it, the shared quad index buffer and the layout.
void gfx_create_stream_buffers(GLuint buffers[GFX_STREAM_BUFFERS], GLuint vertex_arrays[GFX_STREAM_BUFFERS],
                               int bytes, ShaderProgramId program, const VertexLayout* layout);

// Deletes the three vertex arrays, buffers and fences (fences without waiting).
void gfx_delete_stream_buffers(GLuint buffers[GFX_STREAM_BUFFERS], GLuint vertex_arrays[GFX_STREAM_BUFFERS],
                               GLsync fences[GFX_STREAM_BUFFERS]);

// Waits for the buffer's fence, binds the buffer and maps its first `bytes` bytes (above 0) for
// writing, unsynchronised: the fence said the GPU is done with it. Unmap with gfx_unmap_stream_buffer.
// A map that fails stops the program.
void* gfx_map_stream_buffer(GLuint buffer, GLsync* fence, int bytes);
void gfx_unmap_stream_buffer();

// Draws vertex_count vertices of quads (four a quad, six indices from the shared quad index buffer)
// through the vertex array, with the texture on unit 0; both bound through the caches.
void gfx_draw_quads(GLuint vertex_array, GLuint texture, int vertex_count);
