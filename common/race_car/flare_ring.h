#pragma once

#include "common/gfx/gfx_stream.h"
#include "common/physics/linear_math.h"
#include "platform/gl/gl_api.h"

// The glow of a car's two lamps: two camera-facing squares rewritten every drawn frame into one of
// three buffers in turn, each guarded by the fence of its last draw. Lives with its car. Main (GL)
// thread only.

struct FlareRing {
  int current = 0;  // buffer of the last update
  GLsync fences[GFX_STREAM_BUFFERS] = {};
  GLuint buffers[GFX_STREAM_BUFFERS] = {};
  GLuint vertex_arrays[GFX_STREAM_BUFFERS] = {};
};

// A flare vertex: position, then u and v as normalised bytes and two zero bytes.
struct FlareVertex {
  float x, y, z;
  uint8_t u, v, pad[2];
};

// Three 128-byte buffers with vertex arrays for the car_flare program over the shared quad indices.
void flare_ring_create(FlareRing* ring);
void flare_ring_destroy(FlareRing* ring);

// The two squares of half size centred on a and b, facing the camera of the current view, into the
// next buffer (once the GPU has passed its last draw).
void flare_ring_update(FlareRing* ring, const Vector3& a, const Vector3& b, float half_size);

// Adds the texture's colour over both squares (premultiplied blending with alpha 0), depth tested
// without writing depth, and fences the buffer.
void flare_ring_draw(FlareRing* ring, GLuint texture);
