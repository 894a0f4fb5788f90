/*
 * Draws two camera-facing quads from a ring of stream buffers. Each update moves to the next
 * buffer and writes both quads; the draw then uses that same buffer and leaves a fence on it,
 * which is handed over when the ring comes round to map it again. An update therefore goes before
 * the draw, and the view in gfx_state must already be the frame's own.
 */
#include "common/race_car/flare_ring.h"

#include <cmath>

#include "common/gfx/gfx_state.h"
#include "common/gfx/shader_programs.h"
#include "common/gfx/vertex_layout.h"

namespace {

constexpr int kFlareVertices = 8;
constexpr int kFlareBytes = kFlareVertices * static_cast<int>(sizeof(FlareVertex));  // 128
constexpr int kFlareLayout = 9;
// Three floats, two texture coordinate bytes and two more bytes; the buffer size is worked out
// from this.
static_assert(sizeof(FlareVertex) == 16);

// An axis of length 0 yields a zero vector instead of a division by zero, and the quad collapses.
Vector3 scaled_axis(float x, float y, float z, float length) {
  const float n = std::sqrt(x * x + y * y + z * z);
  const float s = n > 0 ? length / n : 0;
  return Vector3{x * s, y * s, z * s};
}

FlareVertex corner(const Vector3& p, uint8_t u, uint8_t v) {
  return FlareVertex{p.x, p.y, p.z, u, v, {0, 0}};
}

}  // namespace

void flare_ring_create(FlareRing* ring) {
  *ring = FlareRing{};
  gfx_create_stream_buffers(ring->buffers, ring->vertex_arrays, kFlareBytes, SHADER_CAR_FLARE,
                            &vertex_layouts[kFlareLayout]);
}

void flare_ring_destroy(FlareRing* ring) {
  gfx_delete_stream_buffers(ring->buffers, ring->vertex_arrays, ring->fences);
  *ring = FlareRing{};
}

void flare_ring_update(FlareRing* ring, const Vector3& a, const Vector3& b, float half_size) {
  ring->current = (ring->current + 1) % GFX_STREAM_BUFFERS;
  // The view's first two rows are the camera's right and up axes.
  const float* view = gfx_state.view;
  // The matrix is column-major, so a row is read in steps of four.
  const Vector3 r = scaled_axis(view[0], view[4], view[8], half_size);
  const Vector3 u = scaled_axis(view[1], view[5], view[9], half_size);
  auto* out = static_cast<FlareVertex*>(
      gfx_map_stream_buffer(ring->buffers[ring->current], &ring->fences[ring->current], kFlareBytes));
  for (const Vector3& p : {a, b}) {
    *out++ = corner(p - r + u, 0, 0);
    *out++ = corner(p + r + u, 255, 0);
    *out++ = corner(p + r - u, 255, 255);
    *out++ = corner(p - r - u, 0, 255);
  }
  // GL does not allow drawing from a buffer that is still mapped this way, so this comes before
  // the draw.
  gfx_unmap_stream_buffer();
}

void flare_ring_draw(FlareRing* ring, GLuint texture) {
  gfx_use_program(SHADER_CAR_FLARE);
  const ShaderProgram& program = shader_programs[SHADER_CAR_FLARE];
  gl.Uniform4f(program.uniform_locations[UNIFORM_COLOR], 1, 1, 1, 0);
  // The corners were already computed in world space.
  gfx_set_model_matrix(gfx_identity_matrix());
  gfx_set_render_state(BLEND_PREMULTIPLIED | DEPTH_LESS);
  gfx_draw_quads(ring->vertex_arrays[ring->current], texture, kFlareVertices);
  // Placed after the draw call, so that the fence covers the GPU's reading of this buffer.
  ring->fences[ring->current] = gfx_insert_sync();
}
