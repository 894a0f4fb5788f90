/*
 * Rotates a list of triangles through GFX_STREAM_BUFFERS buffers, so that writing a frame need not
 * wait for the one just drawn. The order each frame is to fill the vertices, upload, draw as often
 * as needed, then fence; after creation only the upload moves current, so draw and fence act on
 * the buffer it filled. The vertex list is not cleared here, which leaves that to the producer.
 */
#include "common/race_scenery/stream_ring.h"

#include <cstring>

#include "common/gfx/gfx_state.h"
#include "common/gfx/vertex_layout.h"
#include "common/mesh/gl_objects.h"

namespace {

constexpr int kVertexBytes = static_cast<int>(sizeof(Point3));
const VertexLayout* position_layout() { return &vertex_layouts[4]; }

void create_buffer(StreamRing* ring, int i) {
  ring->buffers[i] = gfx_create_stream_buffer(nullptr, ring->capacities[i] * kVertexBytes);
  ring->vertex_arrays[i] =
      gfx_create_vertex_array(SHADER_STENCIL_VOLUME, ring->buffers[i], 0, position_layout());
}

}  // namespace

void stream_ring_create(StreamRing* ring) {
  ring->vertices.reserve_exact(kStreamRingStartVertices);
  ring->current = 0;
  for (int i = 0; i < GFX_STREAM_BUFFERS; ++i) {
    ring->counts[i] = 0;
    ring->capacities[i] = kStreamRingStartVertices;
    ring->fences[i] = nullptr;
    create_buffer(ring, i);
  }
}

void stream_ring_upload(StreamRing* ring) {
  const int i = ring->current = (ring->current + 1) % GFX_STREAM_BUFFERS;
  gfx_wait_delete_sync(&ring->fences[i]);
  const auto count = static_cast<int32_t>(ring->vertices.size);
  // Set even when empty, so that draw and fence skip this buffer instead of using an old count.
  ring->counts[i] = count;
  if (count == 0) return;
  // 9000 vertices in a buffer of 8192 grow it once, to 10240. The vertex array is rebuilt too,
  // since it refers to the deleted buffer.
  if (count > ring->capacities[i]) {
    while (ring->capacities[i] < count) ring->capacities[i] = ring->capacities[i] * 5 / 4;
    gfx_delete_vertex_array(&ring->vertex_arrays[i]);
    gfx_delete_buffer(&ring->buffers[i]);
    create_buffer(ring, i);
  }
  void* mapped = gfx_map_stream_buffer(ring->buffers[i], &ring->fences[i], count * kVertexBytes);
  std::memcpy(mapped, ring->vertices.data, static_cast<size_t>(count) * kVertexBytes);
  gfx_unmap_stream_buffer();
}

void stream_ring_draw(const StreamRing* ring) {
  const int i = ring->current;
  if (ring->counts[i] == 0) return;
  gfx_bind_vertex_array(ring->vertex_arrays[i]);
  gl.DrawArrays(GL_TRIANGLES, 0, ring->counts[i]);
}

void stream_ring_fence(StreamRing* ring) {
  const int i = ring->current;
  // A fence left from an earlier call is deleted before its handle is overwritten.
  gfx_delete_sync(&ring->fences[i]);
  if (ring->counts[i] > 0) ring->fences[i] = gfx_insert_sync();
}

void stream_ring_destroy(StreamRing* ring) {
  gfx_delete_stream_buffers(ring->buffers, ring->vertex_arrays, ring->fences);
  ring->vertices.destroy();
}
