/*
 * Rotates streamed writes through several buffers: a write advances the index, and the draws that
 * follow use that same buffer and leave a fence for its next turn.
 */
#include "common/race_car_effects/effect_quad_ring.h"

void effect_ring_create(EffectQuadRing* ring, int bytes, ShaderProgramId program,
                        const VertexLayout* layout) {
  *ring = EffectQuadRing{};
  gfx_create_stream_buffers(ring->buffers, ring->vertex_arrays, bytes, program, layout);
}

void effect_ring_destroy(EffectQuadRing* ring) {
  gfx_delete_stream_buffers(ring->buffers, ring->vertex_arrays, ring->fences);
  *ring = EffectQuadRing{};
}

void* effect_ring_begin_write(EffectQuadRing* ring, int bytes) {
  // The first write goes to buffer 1, then 2, then 0.
  ring->index = (ring->index + 1) % GFX_STREAM_BUFFERS;
  return gfx_map_stream_buffer(ring->buffers[ring->index], &ring->fences[ring->index], bytes);
}

void effect_ring_end_write() { gfx_unmap_stream_buffer(); }

void effect_ring_draw(EffectQuadRing* ring, GLuint texture, int32_t quads) {
  gfx_draw_quads(ring->vertex_arrays[ring->index], texture, quads * 4);
  // When one write is drawn several times, only the newest fence is kept; it also covers the
  // earlier draws.
  gfx_delete_sync(&ring->fences[ring->index]);
  ring->fences[ring->index] = gfx_insert_sync();
}
