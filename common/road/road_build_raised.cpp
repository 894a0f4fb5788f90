/*
 * Builds the raised parts of road segments as triangle lists: parapets and ramp walls for bridges,
 * side slopes for hills. It reads the edge, border, verge and hill lines of a segment together
 * with its heights and normals, so those must be final before a builder runs. The builders append
 * to the segment's meshes and do not empty them first; road_clear_raised_meshes does that. A
 * running texture coordinate passes from one bridge segment to the next through parapet_s, while
 * hills take their texture coordinates from world position. A segment that is not of the builder's
 * kind is left untouched.
 */
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

#include "common/geometry/rect.h"
#include "common/road/road_build_steps.h"
#include "common/road/road_queries.h"

namespace {

constexpr float kParapetHeight = 0.8f;
constexpr float kParapetTexturePerUnit = 0.3f;
constexpr float kParapetCapWidth = 0.5f;  // the cap's s runs over the parapet's width
constexpr float kParapetRepeat = 2.0f;
constexpr float kWallTexturePerUnit = 0.3f;
// Slope texture coordinates advance by 1 over 8 units of ground.
constexpr float kSlopeTextureScale = 0.125f;
// Slope triangles with a smaller squared cross product have no area worth drawing.
constexpr float kSlopeMinCrossSquared = 5.6843419e-14f;  // 2^-44

RoadVec3 flat3(Vec2 v) { return {v.x, v.y, 0}; }

// Used to turn a left-hand normal into the matching right-hand one, so both sides share one
// direction computation.
RoadVec3 neg3(RoadVec3 v) { return {-v.x, -v.y, -v.z}; }

RoadVec3 sub3(RoadVec3 a, RoadVec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

RoadVec3 cross3(RoadVec3 a, RoadVec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// One parapet: inner line I at the road edge, outer line O at the border line.
struct Parapet {
  const MicroVector<Vec2>* inner;
  const MicroVector<Vec2>* outer;
  bool left;
};

// The s coordinates of a bridge's parapets, shared by both sides.
struct ParapetRun {
  // Both parapets take s from the left edge even in a curve, where the right edge has another
  // length, so their textures stay level with each other across the road.
  const MicroVector<float>* along;  // s at each point of the left road edge
  float end;                        // s of the end cap
};

// Needs at least two points, since the caps take their direction from the first and last steps;
// road_build_bridge_meshes checks this and the line sizes.
void build_parapet(const RoadSegment& s, const Parapet& p, const ParapetRun& run,
                   MicroVector<RoadVertex>* list) {
  const MicroVector<Vec2>& l = s.left_edge;
  const MicroVector<Vec2>& in = *p.inner;
  const MicroVector<Vec2>& out = *p.outer;
  const MicroVector<float>& h = s.heights;
  const MicroVector<float>& along = *run.along;
  uint32_t n = l.size;
  // Six vertices for each of the two caps and 18 for each of the n - 1 steps: 12 + 18(n - 1) = 18n
  // - 6, so 30 for two points.
  list->reserve_exact(18 * n - 6);
  auto emit = [&](Vec2 point, float z, RoadVec3 normal, float u, float t) {
    list->append(road_make_vertex(point, z, normal, u, t));
  };
  // The texture is split into three strips by t: outer faces and caps use 0 to 1/3, the top 1/3 to
  // 2/3 and the inner face 2/3 to 1.
  constexpr float kThird = 1.0f / 3, kTwoThirds = 2.0f / 3;

  // Caps: P is the left point looking along the road, Q the right one.
  auto cap = [&](uint32_t i, float u, RoadVec3 normal, bool start) {
    // On the left parapet the outer line is the leftmost, on the right parapet the inner one is,
    // so P and Q swap lines with the side.
    Vec2 cp = p.left ? out[i] : in[i];
    Vec2 cq = p.left ? in[i] : out[i];
    float bottom = h[i], top = h[i] + kParapetHeight;
    float uq = u + kParapetCapWidth;
    // The two caps face opposite ways, so the end cap lists the same corners with the last two of
    // each triangle swapped.
    if (start) {
      emit(cp, bottom, normal, u, 0), emit(cq, bottom, normal, uq, 0), emit(cq, top, normal, uq, kThird);
      emit(cp, bottom, normal, u, 0), emit(cq, top, normal, uq, kThird), emit(cp, top, normal, u, kThird);
    } else {
      emit(cp, bottom, normal, u, 0), emit(cq, top, normal, uq, kThird), emit(cq, bottom, normal, uq, 0);
      emit(cp, bottom, normal, u, 0), emit(cp, top, normal, u, kThird), emit(cq, top, normal, uq, kThird);
    }
  };

  cap(0, along[0], flat3(road_unit2(l[0] - l[1])), true);
  for (uint32_t i = 0; i + 1 < n; ++i) {
    uint32_t j = i + 1;
    // One flat normal per step: vertices are not shared between steps, so each step is shaded as a
    // plane of its own.
    RoadVec3 nl = flat3(road_left_normal(l[i], l[j]));
    RoadVec3 away = p.left ? nl : neg3(nl), toward = neg3(away), up{0, 0, 1};
    float s0 = along[i], s1 = along[j];
    float b0 = h[i], b1 = h[j], t0 = h[i] + kParapetHeight, t1 = h[j] + kParapetHeight;
    // Faces wound counter-clockwise seen from where their normal points: outer, inner, top.
    if (p.left) {
      emit(out[i], t0, away, s0, kThird), emit(out[j], t1, away, s1, kThird), emit(out[j], b1, away, s1, 0);
      emit(out[i], t0, away, s0, kThird), emit(out[j], b1, away, s1, 0), emit(out[i], b0, away, s0, 0);
      emit(in[i], b0, toward, s0, kTwoThirds), emit(in[j], b1, toward, s1, kTwoThirds),
          emit(in[j], t1, toward, s1, 1);
      emit(in[i], b0, toward, s0, kTwoThirds), emit(in[j], t1, toward, s1, 1), emit(in[i], t0, toward, s0, 1);
      emit(in[i], t0, up, s0, kThird), emit(in[j], t1, up, s1, kThird), emit(out[j], t1, up, s1, kTwoThirds);
      emit(in[i], t0, up, s0, kThird), emit(out[j], t1, up, s1, kTwoThirds),
          emit(out[i], t0, up, s0, kTwoThirds);
    } else {
      // The right side mirrors the left, which would turn the faces inside out; swapping the last
      // two vertices of each triangle restores the winding.
      emit(out[i], t0, away, s0, kThird), emit(out[j], b1, away, s1, 0), emit(out[j], t1, away, s1, kThird);
      emit(out[i], t0, away, s0, kThird), emit(out[i], b0, away, s0, 0), emit(out[j], b1, away, s1, 0);
      emit(in[i], b0, toward, s0, kTwoThirds), emit(in[j], t1, toward, s1, 1),
          emit(in[j], b1, toward, s1, kTwoThirds);
      emit(in[i], b0, toward, s0, kTwoThirds), emit(in[i], t0, toward, s0, 1), emit(in[j], t1, toward, s1, 1);
      emit(in[i], t0, up, s0, kThird), emit(out[j], t1, up, s1, kTwoThirds), emit(in[j], t1, up, s1, kThird);
      emit(in[i], t0, up, s0, kThird), emit(out[i], t0, up, s0, kTwoThirds),
          emit(out[j], t1, up, s1, kTwoThirds);
    }
  }
  // The end cap starts from the wrapped s, not from along[n - 1] where the last step ended.
  cap(n - 1, run.end, flat3(road_unit2(l[n - 1] - l[n - 2])), false);
}

// The two side walls of step i of a ramp (i to i + 1), standing on the ground under the border lines.
void build_wall_step(const RoadSegment& s, uint32_t i, MicroVector<RoadVertex>* list) {
  const MicroVector<Vec2>& ol = s.left_border_edge;
  const MicroVector<Vec2>& orr = s.right_border_edge;
  const MicroVector<float>& h = s.heights;
  uint32_t j = i + 1;
  RoadVec3 n = flat3(road_left_normal(s.left_edge[i], s.left_edge[j]));
  // The length of the left border step serves both walls, and s restarts at 0 in each step. The t
  // coordinate follows height: a wall 2 units high ends at t = 0.6.
  float s1 = kWallTexturePerUnit * road_distance(ol[i], ol[j]);
  auto emit = [&](Vec2 p, float z, RoadVec3 normal, float u) {
    list->append(road_make_vertex(p, z, normal, u, kWallTexturePerUnit * z));
  };
  emit(ol[i], 0, n, 0), emit(ol[i], h[i], n, 0), emit(ol[j], h[j], n, s1);
  emit(ol[i], 0, n, 0), emit(ol[j], h[j], n, s1), emit(ol[j], 0, n, s1);
  RoadVec3 m = neg3(n);
  emit(orr[i], 0, m, 0), emit(orr[j], h[j], m, s1), emit(orr[i], h[i], m, 0);
  emit(orr[i], 0, m, 0), emit(orr[j], 0, m, s1), emit(orr[j], h[j], m, s1);
}

// The wall across the road at point k under the deck, facing forwards or (reversed) backwards.
void build_cross_wall(const RoadSegment& s, uint32_t k, bool forwards, MicroVector<RoadVertex>* list) {
  Vec2 l = s.left_border_edge[k], r = s.right_border_edge[k];
  float h = s.heights[k];
  // An effective width of 8 gives 2.4 + 0.3 = 2.7 across the wall.
  float sl = kWallTexturePerUnit * float(road_effective_width(s)) + kWallTexturePerUnit;
  // Facing forwards reads point k + 1, so k must not be the last point. Facing backwards uses only
  // the line from left to right at k.
  RoadVec3 normal =
      forwards ? flat3(road_unit2(s.left_border_edge[k + 1] - l)) : flat3(road_unit2({r.y - l.y, l.x - r.x}));
  RoadVertex v[6] = {
      road_make_vertex(r, 0, normal, 0, 0),
      road_make_vertex(l, 0, normal, sl, 0),
      road_make_vertex(l, h, normal, sl, kWallTexturePerUnit * h),
      road_make_vertex(r, 0, normal, 0, 0),
      road_make_vertex(l, h, normal, sl, kWallTexturePerUnit * h),
      road_make_vertex(r, h, normal, 0, kWallTexturePerUnit * h),
  };
  // The corners are listed for a wall facing forwards; reading them from the end reverses the
  // winding of both triangles.
  for (uint32_t i = 0; i < 6; ++i) list->append(v[forwards ? i : 5 - i]);
}

// Solid walls under the first half of the entry ramp and the last half of the exit ramp.
void build_ramp_walls(RoadSegment* s) {
  uint32_t n = std::min(std::min(s->left_border_edge.size, s->right_border_edge.size),
                        std::min(s->left_edge.size, s->heights.size));
  if (n < 2) return;
  uint32_t c = uint32_t(std::max(s->bridge_entry_samples, 0));
  if (c > 0) {
    // With 8 entry samples k is 3: side walls on steps 0 to 2, closed by a cross wall at point 3.
    // With fewer than 4 samples only the cross wall at point 0 is built. The limit n - 2 leaves
    // the cross wall its next point.
    uint32_t k = std::min(c >= 4 ? c / 2 - 1 : 0, n - 2);
    for (uint32_t i = 0; i < k; ++i) build_wall_step(*s, i, &s->entry_ramp_wall_mesh);
    build_cross_wall(*s, k, true, &s->entry_ramp_wall_mesh);
  }
  c = uint32_t(std::max(s->bridge_exit_samples, 0));
  if (c > 0) {
    // Mirrors the entry: 8 exit samples on 20 points give k = 16, with side walls on steps 18 down
    // to 16 and a cross wall at point 16. A short ramp, or one whose half does not fit the points,
    // gets just a cross wall at the last point.
    uint32_t k = c >= 4 && c / 2 <= n - 1 ? n - c / 2 : n - 1;
    if (c >= 4) {
      for (uint32_t i = n - 2; i + 1 > k && i < n; --i) build_wall_step(*s, i, &s->exit_ramp_wall_mesh);
    }
    // The backwards cross wall needs no point after k.
    build_cross_wall(*s, k, false, &s->exit_ramp_wall_mesh);
  }
}

// One side of a hill: a grid of rings from the foot line (ring 0, on the ground) to the verge line
// (the last ring, at road height), eased like the hill's ramps.
void build_slope_grid(const RoadSegment& s, bool left, int32_t rings, Vec2 offset,
                      MicroVector<RoadVertex>* list) {
  // Needs at least two rings, as the ring fraction divides by r_count - 1; the caller checks this.
  const MicroVector<Vec2>& foot = left ? s.left_hill_edge : s.right_hill_edge;
  const MicroVector<Vec2>& verge = left ? s.left_verge_edge : s.right_verge_edge;
  uint32_t n = std::min(std::min(foot.size, verge.size), std::min(s.heights.size, s.normals.size));
  uint32_t r_count = uint32_t(rings);
  if (n < 2) return;
  MicroVector<RoadVec3> grid(scratch_allocator);
  MicroVector<RoadVec3> normals(scratch_allocator);
  grid.reserve_exact(r_count * n);
  normals.reserve_exact(r_count * n);
  for (uint32_t r = 0; r < r_count; ++r) {
    // The fraction runs from 0 at the foot to 1 at the verge. Plan position moves linearly with it
    // while height goes through the easing curve: with 5 rings, ring 2 lies halfway across at the
    // eased height for 0.5.
    float a = float(r) / float(r_count - 1);
    float rise = road_envelope_height(hill_ease_curve, a);
    for (uint32_t c = 0; c < n; ++c) {
      Vec2 p = foot[c] + (verge[c] - foot[c]) * a;
      grid.append({p.x, p.y, s.heights[c] * rise});
    }
  }
  auto at = [&](uint32_t r, uint32_t c) { return grid[r * n + c]; };
  for (uint32_t r = 0; r < r_count; ++r) {
    for (uint32_t c = 0; c < n; ++c) {
      // The top ring takes the road's own normals, so shading runs on from the road surface
      // without a crease. It also has no ring above it to measure a slope from.
      if (r + 1 == r_count) {
        const RoadNormal& road_normal = s.normals[c];
        normals.append({road_normal.x, road_normal.y, road_normal.z});
        continue;
      }
      // The last column has no next point and uses the step before it.
      RoadVec3 along = c + 1 < n ? sub3(at(r, c + 1), at(r, c)) : sub3(at(r, c), at(r, c - 1));
      RoadVec3 a = road_unit3(along);
      RoadVec3 b = road_unit3(sub3(at(r + 1, c), at(r, c)));
      // The two sides climb towards the road from opposite directions, so the order of the product
      // flips to keep both normals pointing up.
      normals.append(left ? cross3(b, a) : cross3(a, b));
    }
  }
  auto emit_triangle = [&](uint32_t r0, uint32_t c0, uint32_t r1, uint32_t c1, uint32_t r2, uint32_t c2) {
    RoadVec3 p0 = at(r0, c0), p1 = at(r1, c1), p2 = at(r2, c2);
    RoadVec3 area = cross3(sub3(p1, p0), sub3(p2, p0));
    // The cross product is twice the area, so the limit of 2^-44 on its square drops triangles
    // under 2^-23 square units. They arise where rings meet in one point, as when the foot reaches
    // the verge line at ground height.
    if (area.x * area.x + area.y * area.y + area.z * area.z < kSlopeMinCrossSquared) return;
    for (auto [r, c] : {std::pair{r0, c0}, std::pair{r1, c1}, std::pair{r2, c2}}) {
      RoadVec3 p = at(r, c);
      list->append(road_make_vertex({p.x, p.y}, p.z, normals[r * n + c], p.x * kSlopeTextureScale - offset.x,
                                    p.y * kSlopeTextureScale - offset.y));
    }
  };
  // Both sides of a hill append to one mesh, so the present size is added. The six vertices per
  // cell are an upper bound, because flat triangles are skipped.
  list->reserve_exact(list->size + 6 * (r_count - 1) * (n - 1));
  for (uint32_t r = 0; r + 1 < r_count; ++r) {
    for (uint32_t c = 0; c + 1 < n; ++c) {
      if (left) {
        emit_triangle(r, c, r + 1, c, r + 1, c + 1);
        emit_triangle(r, c, r + 1, c + 1, r, c + 1);
      } else {
        emit_triangle(r, c, r + 1, c + 1, r + 1, c);
        emit_triangle(r, c, r, c + 1, r + 1, c + 1);
      }
    }
  }
}

// A verge without a side texture is drawn as part of the slope, in the slope's texture coordinates.
void move_side_into_slope(MicroVector<RoadVertex>* side, Vec2 offset, MicroVector<RoadVertex>* slope) {
  // Position and normal are kept and only the texture coordinates change, so the verge continues
  // the slope's pattern without a seam.
  for (const RoadVertex& v : *side) {
    RoadVec3 normal{v.normal[0], v.normal[1], v.normal[2]};
    slope->append(road_make_vertex({v.position[0], v.position[1]}, v.position[2], normal,
                                   v.position[0] * kSlopeTextureScale - offset.x,
                                   v.position[1] * kSlopeTextureScale - offset.y));
  }
  // Emptied because its triangles now belong to the slope mesh and would otherwise exist twice.
  side->clear();
}

}  // namespace

void road_clear_raised_meshes(RoadSegment* segment) {
  segment->left_parapet_mesh.clear();
  segment->right_parapet_mesh.clear();
  segment->entry_ramp_wall_mesh.clear();
  segment->exit_ramp_wall_mesh.clear();
  segment->hill_slope_mesh.clear();
}

// On entry parapet_s is the s where this bridge segment starts, on return the s for the next one.
// It stays unchanged when the segment is no bridge or its lines are incomplete.
void road_build_bridge_meshes(Road* road, uint32_t row, float* parapet_s) {
  RoadSegment& s = road->segments[row];
  if (!road_is_bridge(s)) return;
  uint32_t n = s.left_edge.size;
  bool complete = n >= 2 && s.right_edge.size >= n && s.left_border_edge.size >= n &&
                  s.right_border_edge.size >= n && s.heights.size >= n;
  if (!complete) return;
  MicroVector<float> along(scratch_allocator);
  along.reserve_exact(n);
  along.append(*parapet_s);
  // Starting at 1.5, a left edge 10 units long ends at 1.5 + 3 = 4.5, which wraps to 0.5 for the
  // next segment. Wrapping keeps s small along a long bridge.
  for (uint32_t i = 1; i < n; ++i) {
    along.append(along[i - 1] + kParapetTexturePerUnit * road_distance(s.left_edge[i - 1], s.left_edge[i]));
  }
  *parapet_s = std::fmod(along[n - 1], kParapetRepeat);
  ParapetRun run{&along, *parapet_s};
  build_parapet(s, {&s.left_edge, &s.left_border_edge, true}, run, &s.left_parapet_mesh);
  build_parapet(s, {&s.right_edge, &s.right_border_edge, false}, run, &s.right_parapet_mesh);
  build_ramp_walls(&s);
}

void road_build_hill_slopes(Road* road, uint32_t row, int32_t rings) {
  RoadSegment& s = road->segments[row];
  if (!road_is_hill(s)) return;
  // Rounded down to whole numbers, so subtracting it keeps coordinates small without shifting a
  // repeating texture. A box starting at x = 1003 gives 125, and a point at x = 1004 gets 125.5 -
  // 125 = 0.5.
  Vec2 offset{std::floor(s.hill_outline.box.min_x * kSlopeTextureScale),
              std::floor(s.hill_outline.box.min_y * kSlopeTextureScale)};
  // A grid needs a foot ring and a verge ring; with fewer the verges still join the slope.
  for (bool left : {true, false}) {
    if (rings >= 2) build_slope_grid(s, left, rings, offset, &s.hill_slope_mesh);
    // Reads the side mesh as it stands, so the verges must be built before this call.
    if ((left ? s.left_side_texture : s.right_side_texture) == 0) {
      move_side_into_slope(left ? &s.left_side_mesh : &s.right_side_mesh, offset, &s.hill_slope_mesh);
    }
  }
}
