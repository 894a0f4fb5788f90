#include "common/mesh/shadow_volume.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "common/gfx/gfx_state.h"
#include "common/gfx/shader_programs.h"
#include "common/model/mat4.h"
#include "platform/base/log.h"

namespace {

template <typename T>
T* alloc_zeroed(Allocator* allocator, int32_t count) {
  if (count <= 0) return nullptr;
  uint32_t bytes = microstl_array_bytes(static_cast<uint32_t>(count), sizeof(T));
  void* block = allocator->allocate(bytes, alignof(T));
  std::memset(block, 0, bytes);
  return static_cast<T*>(block);
}

bool same_point(const Point4& a, const Point4& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

void set_point(float slot[4], const Point4& p) {
  slot[0] = p.x;
  slot[1] = p.y;
  slot[2] = p.z;
  slot[3] = 0.0f;
}

// normalize((q - p) x (r - p)); a degenerate triangle keeps a zero normal and so never faces the sun.
void triangle_normal(const Point4& p, const Point4& q, const Point4& r, float out[4]) {
  float ux = q.x - p.x, uy = q.y - p.y, uz = q.z - p.z;
  float vx = r.x - p.x, vy = r.y - p.y, vz = r.z - p.z;
  float n[3] = {uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx};
  float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  float scale = length > 0.0f ? 1.0f / length : 0.0f;
  for (int i = 0; i < 3; ++i) out[i] = n[i] * scale;
  out[3] = 0.0f;
}

Point3 transform_point(const float m[16], const float p[4]) {
  return {m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12], m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13],
          m[2] * p[0] + m[6] * p[1] + m[10] * p[2] + m[14]};
}

// The point moved along the light onto z = 0.
Point3 project_to_ground(const Point3& p, const float light[3]) {
  float k = -0.02f / light[2];
  return {p.x + p.z * k * (50.0f * light[0]), p.y + p.z * k * (50.0f * light[1]), 0.0f};
}

// Sets each edge's facing to the number of its sun-facing triangles in the placement, minus one, and
// its side to the way the last of them runs it.
void mark_facing(ShadowCaster* caster, const float model[16]) {
  for (int32_t i = 0; i < caster->edge_count; ++i) caster->edges[i].facing = -1;

  const float* light = gfx_state.light_direction;
  Mat4 placement;
  std::memcpy(placement.m, model, sizeof placement.m);
  Mat4 inverse = mat4_invert(placement);
  float local_light[3];
  for (int r = 0; r < 3; ++r) {
    local_light[r] = inverse.m[r] * light[0] + inverse.m[4 + r] * light[1] + inverse.m[8 + r] * light[2];
  }

  for (int32_t t = 0; t < caster->triangle_count; ++t) {
    const ShadowTriangle& triangle = caster->triangles[t];
    const float* n = triangle.normal;
    if (n[0] * local_light[0] + n[1] * local_light[1] + n[2] * local_light[2] <= 0.0f) continue;
    for (int e = 0; e < 3; ++e) {
      ShadowEdge& edge = caster->edges[triangle.edges[e]];
      ++edge.facing;
      edge.side = triangle.flips[e];
    }
  }
}

constexpr int kQuadCorners = 4;

// The two triangles of a silhouette edge, from the placed edge down to its shadow on the ground.
// The edge's quad: its two ends, then their points on the ground in the other order.
void extrude_edge(const ShadowEdge& edge, bool side, const float model[16], Point3* out) {
  const float* light = gfx_state.light_direction;
  out[0] = transform_point(model, side ? edge.b : edge.a);
  out[1] = transform_point(model, side ? edge.a : edge.b);
  out[2] = project_to_ground(out[1], light);
  out[3] = project_to_ground(out[0], light);
}

// A silhouette edge's ends in the direction its sun-facing triangle runs it.
const float* edge_start(const ShadowCaster* caster, uint32_t entry) {
  const ShadowEdge& edge = caster->edges[(entry & ~kSilhouetteChainStart) >> 1];
  return entry & 1 ? edge.b : edge.a;
}

const float* edge_end(const ShadowCaster* caster, uint32_t entry) {
  const ShadowEdge& edge = caster->edges[(entry & ~kSilhouetteChainStart) >> 1];
  return entry & 1 ? edge.a : edge.b;
}

// Welded points are equal exactly.
bool point_less(const float* p, const float* q) {
  return p[0] != q[0] ? p[0] < q[0] : p[1] != q[1] ? p[1] < q[1] : p[2] < q[2];
}

bool same_place(const float* p, const float* q) { return p[0] == q[0] && p[1] == q[1] && p[2] == q[2]; }

}  // namespace

ShadowCaster* mesh_alloc_shadow_caster(int32_t edge_count, int32_t triangle_count) {
  ShadowCaster* caster = alloc_zeroed<ShadowCaster>(&heap_allocator, 1);
  caster->edge_count = edge_count;
  caster->edges = alloc_zeroed<ShadowEdge>(&heap_allocator, edge_count);
  caster->triangle_count = triangle_count;
  caster->triangles = alloc_zeroed<ShadowTriangle>(&heap_allocator, triangle_count);
  return caster;
}

void mesh_free_shadow_caster(ShadowCaster* caster) {
  heap_allocator.free(caster->edges);
  heap_allocator.free(caster->triangles);
  heap_allocator.free(caster);
}

ShadowCaster* mesh_build_shadow_caster(const MicroVector<Point4>* triangles) {
  int32_t triangle_count = static_cast<int32_t>(triangles->size / 3);
  int32_t point_count = triangle_count * 3;
  ShadowCaster* caster = mesh_alloc_shadow_caster(0, triangle_count);
  caster->edges = alloc_zeroed<ShadowEdge>(&heap_allocator, point_count);
  if (triangle_count == 0) return caster;

  MicroVector<Point4> points(triangles->allocator);
  points.assign(*triangles);

  // Weld equal points, searching the distinct ones from the most recent backwards.
  int32_t* point_map = alloc_zeroed<int32_t>(scratch_allocator, point_count);
  Point4* distinct = alloc_zeroed<Point4>(scratch_allocator, point_count);
  int32_t distinct_count = 0;
  for (int32_t i = 0; i < point_count; ++i) {
    int32_t found = distinct_count - 1;
    while (found >= 0 && !same_point(distinct[found], points[static_cast<uint32_t>(i)])) --found;
    if (found < 0) {
      found = distinct_count++;
      distinct[found] = points[static_cast<uint32_t>(i)];
    }
    point_map[i] = found;
  }

  // Weld edges (p, r), (r, q), (q, p) of every triangle, in either direction.
  int32_t edge_count = 0;
  int32_t* edge_ends = alloc_zeroed<int32_t>(scratch_allocator, point_count * 2);
  for (int32_t t = 0; t < triangle_count; ++t) {
    const int32_t* corner = point_map + 3 * t;
    const int32_t ends[3][2] = {{corner[0], corner[2]}, {corner[2], corner[1]}, {corner[1], corner[0]}};
    ShadowTriangle& triangle = caster->triangles[t];
    for (int e = 0; e < 3; ++e) {
      int32_t found = edge_count - 1;
      uint16_t flip = 0;
      for (; found >= 0; --found) {
        const int32_t* known = edge_ends + 2 * found;
        if (known[0] == ends[e][0] && known[1] == ends[e][1]) break;
        if (known[0] == ends[e][1] && known[1] == ends[e][0]) {
          flip = 1;
          break;
        }
      }
      if (found < 0) {
        found = edge_count++;
        if (found > 0xFFFF) FATAL("shadow caster: more than 65536 distinct edges");
        edge_ends[2 * found] = ends[e][0];
        edge_ends[2 * found + 1] = ends[e][1];
        set_point(caster->edges[found].a, distinct[ends[e][0]]);
        set_point(caster->edges[found].b, distinct[ends[e][1]]);
      }
      triangle.edges[e] = static_cast<uint16_t>(found);
      triangle.flips[e] = flip;
    }
    const Point4* p = points.data + 3 * t;
    triangle_normal(p[0], p[1], p[2], triangle.normal);
  }
  caster->edge_count = edge_count;

  scratch_allocator->free(edge_ends);
  scratch_allocator->free(distinct);
  scratch_allocator->free(point_map);
  return caster;
}

void mesh_build_shadow_volume(ShadowCaster* caster, const float model[16], MicroVector<Point3>* out) {
  mark_facing(caster, model);
  // Room for the silhouette only: a volume is kept for every placed object, and room for all the edges
  // is several times what any placement extrudes.
  uint32_t silhouette = 0;
  for (int32_t i = 0; i < caster->edge_count; ++i) silhouette += caster->edges[i].facing == 0;
  out->reserve_exact(out->size + kShadowVolumePointsPerEdge * silhouette);
  for (int32_t i = 0; i < caster->edge_count; ++i) {
    const ShadowEdge& edge = caster->edges[i];
    if (edge.facing != 0) continue;
    Point3 quad[kQuadCorners];
    extrude_edge(edge, edge.side != 0, model, quad);
    for (int corner : {0, 1, 2, 0, 2, 3}) out->append(quad[corner]);
  }
}

void mesh_find_silhouette(ShadowCaster* caster, const float model[16], MicroVector<uint32_t>* silhouette) {
  mark_facing(caster, model);
  for (int32_t i = 0; i < caster->edge_count; ++i) {
    const ShadowEdge& edge = caster->edges[i];
    if (edge.facing == 0) silhouette->append(static_cast<uint32_t>(i) << 1 | edge.side);
  }
}

uint32_t mesh_chain_silhouette(const ShadowCaster* caster, uint32_t* silhouette, uint32_t count) {
  if (count == 0) return 0;
  // The edges by where they start, to find the one that goes on from where another ends.
  std::vector<uint32_t> by_start(silhouette, silhouette + count);
  auto starts_before = [caster](uint32_t entry, const float* p) {
    return point_less(edge_start(caster, entry), p);
  };
  std::sort(by_start.begin(), by_start.end(),
            [&](uint32_t a, uint32_t b) { return starts_before(a, edge_start(caster, b)); });
  std::vector<uint8_t> used(count, 0);
  uint32_t written = 0, chains = 0;
  for (uint32_t first = 0; first < count; ++first) {
    if (used[first]) continue;
    ++chains;
    uint32_t flag = kSilhouetteChainStart;
    for (uint32_t at = first; at < count;) {
      used[at] = 1;
      silhouette[written++] = by_start[at] | flag;
      flag = 0;
      const float* end = edge_end(caster, by_start[at]);
      auto next = std::lower_bound(by_start.begin(), by_start.end(), end, starts_before);
      while (next != by_start.end() && same_place(edge_start(caster, *next), end) &&
             used[next - by_start.begin()])
        ++next;
      const bool goes_on = next != by_start.end() && same_place(edge_start(caster, *next), end);
      at = goes_on ? static_cast<uint32_t>(next - by_start.begin()) : count;
    }
  }
  // Two points for each edge and each chain's first point, two more for each join.
  return 2 * (count + chains) + 2 * (chains - 1);
}

void mesh_extrude_silhouette_strip(const ShadowCaster* caster, const float model[16],
                                   const uint32_t* silhouette, uint32_t count, Point3* out) {
  const float* light = gfx_state.light_direction;
  for (uint32_t k = 0; k < count; ++k) {
    if (silhouette[k] & kSilhouetteChainStart) {
      const Point3 start = transform_point(model, edge_start(caster, silhouette[k]));
      const Point3 ground = project_to_ground(start, light);
      if (k > 0) {
        *out = out[-1];
        ++out;
        *out++ = ground;
      }
      *out++ = ground;
      *out++ = start;
    }
    const Point3 end = transform_point(model, edge_end(caster, silhouette[k]));
    *out++ = project_to_ground(end, light);
    *out++ = end;
  }
}

void gfx_begin_shadow_volumes() {
  // Both faces in one draw: wrapping counts reach the same sums in any order.
  gfx_set_render_state(DEPTH_LESS);
  gl.ColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  gl.Enable(GL_STENCIL_TEST);
  gl.StencilFunc(GL_ALWAYS, 0, 0xFFFFFFFFu);
  gl.StencilOpSeparate(GL_FRONT, GL_KEEP, GL_KEEP, GL_INCR_WRAP);
  gl.StencilOpSeparate(GL_BACK, GL_KEEP, GL_KEEP, GL_DECR_WRAP);
  gfx_use_program(SHADER_STENCIL_VOLUME);
  const ShaderProgram& program = shader_programs[SHADER_STENCIL_VOLUME];
  gl.UniformMatrix4fv(program.uniform_locations[UNIFORM_PROJECTION_VIEW], 1, GL_FALSE,
                      gfx_state.view_projection);
  // The volumes are in world coordinates.
  gfx_set_model_matrix(gfx_identity_matrix());
}

void gfx_end_shadow_volumes(float translucency) {
  gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  gfx_use_program(SHADER_STENCIL_FSQUAD);
  gfx_set_model_matrix(gfx_identity_matrix());
  gl.Uniform4f(shader_programs[SHADER_STENCIL_FSQUAD].uniform_locations[UNIFORM_COLOR], 0, 0, 0,
               translucency);
  gfx_set_render_state(BLEND_DARKEN);
  // Above the cleared value: more front faces than back ones (a camera inside a volume leaves it lit).
  gl.StencilFunc(GL_LESS, kShadowStencilClear, 0xFFu);
  gl.StencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
  gfx_bind_vertex_array(gfx_fullscreen_quad());
  gl.DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  gl.Disable(GL_STENCIL_TEST);
}
