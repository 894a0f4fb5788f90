#pragma once

#include <cstdint>

#include "common/gfx/gfx_stream.h"
#include "common/mesh/mesh_point.h"
#include "common/microstl/micro_vector.h"
#include "platform/gl/gl_api.h"

// Triangles that change every frame (the shadow volumes of the moving objects) streamed through three
// vertex buffers used in turn, each guarded by a fence so the CPU never writes a buffer the GPU may
// still read. Buffers grow by a quarter at a time and never shrink. Main (GL) thread only.
struct StreamRing {
  MicroVector<Point3> vertices;  // filled by the producer each frame
  int32_t current = 0;
  GLsync fences[GFX_STREAM_BUFFERS] = {};
  GLuint buffers[GFX_STREAM_BUFFERS] = {};
  GLuint vertex_arrays[GFX_STREAM_BUFFERS] = {};  // for stencil_volume
  int32_t counts[GFX_STREAM_BUFFERS] = {};
  int32_t capacities[GFX_STREAM_BUFFERS] = {};
};

inline constexpr int32_t kStreamRingStartVertices = 8192;

void stream_ring_create(StreamRing* ring);

// Moves to the next buffer, waits for its fence and uploads the vertices into it, growing it first
// when they do not fit. Nothing is mapped for an empty list.
void stream_ring_upload(StreamRing* ring);

// Draws the current buffer's vertices as triangles through stencil_volume (already current); nothing
// for an empty buffer.
void stream_ring_draw(const StreamRing* ring);

// Fences the current buffer after its last draw of the frame; no fence for an empty one.
void stream_ring_fence(StreamRing* ring);

void stream_ring_destroy(StreamRing* ring);
