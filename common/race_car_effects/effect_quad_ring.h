#pragma once

#include <cstdint>

#include "common/gfx/gfx_stream.h"

// Three streamed quad buffers that rotate, each guarded by a fence, for effects rewritten every frame
// (headlight beams, rain): the CPU never writes a buffer the GPU may still read. GL thread only.
struct EffectQuadRing {
  int32_t index = 0;
  GLsync fences[GFX_STREAM_BUFFERS] = {};
  GLuint buffers[GFX_STREAM_BUFFERS] = {};
  GLuint vertex_arrays[GFX_STREAM_BUFFERS] = {};
};

void effect_ring_create(EffectQuadRing* ring, int bytes, ShaderProgramId program, const VertexLayout* layout);
void effect_ring_destroy(EffectQuadRing* ring);

// Moves to the next buffer, waits for its fence and maps its first bytes (above 0) for writing; end
// the write with effect_ring_end_write.
void* effect_ring_begin_write(EffectQuadRing* ring, int bytes);
void effect_ring_end_write();

// Draws quads from the current buffer with the texture, then fences it.
void effect_ring_draw(EffectQuadRing* ring, GLuint texture, int32_t quads);
