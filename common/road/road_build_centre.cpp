#include <algorithm>
#include <cmath>
#include <utility>

#include "common/road/road_build_steps.h"
#include "common/road/road_queries.h"
#include "platform/base/log.h"

namespace {

// Straight segments get a point at least this often; the start of a segment whose textures change
// at least this often.
constexpr float kStraightMaxStep = 20.0f;
constexpr float kRefinedStartMaxStep = 3.0f;
constexpr float kBridgeRampMax = 40.0f;
constexpr float kHillRampMax = 30.0f;

// The length of the row by the road's own arc table.
float row_length(const Road& road, uint32_t row) {
  if (row >= road.arctables.size || road.arctables[row].empty()) return 0;
  const MicroVector<ArcTableEntry>& table = road.arctables[row];
  return table[table.size - 1].length;
}

int32_t ramp_samples(float length) { return int32_t(length * kRoadRampSamplesPerUnit); }

// The row's arc points, with the start refined when `refine` says the textures change there.
void arc_points_refined(const Road& road, uint32_t row, bool refine, MicroVector<Vec2>* points) {
  road_sample_arc_points(road, row, points);
  if (!refine) return;
  MicroVector<Vec2> refined;
  road_refine_start(*points, &refined);
  *points = std::move(refined);
}

bool road_texture_changes(const Road& road, uint32_t row) {
  return row >= 1 && road.segments[row].road_texture != road.segments[row - 1].road_texture;
}

bool any_texture_changes(const Road& road, uint32_t row) {
  if (row == 0) return false;
  const RoadSegment& s = road.segments[row];
  const RoadSegment& p = road.segments[row - 1];
  return s.road_texture != p.road_texture || s.left_side_texture != p.left_side_texture ||
         s.right_side_texture != p.right_side_texture;
}

// The ramp values of one kind (bridge or hill) of a segment.
struct RampFields {
  float* entry_end;
  float* exit_start;
  float* entry_length;
  float* exit_length;
  int32_t* entry_samples;
  int32_t* exit_samples;
};

RampFields bridge_ramps(RoadSegment* s) {
  return {&s->bridge_entry_end,   &s->bridge_exit_start,    &s->bridge_entry_length,
          &s->bridge_exit_length, &s->bridge_entry_samples, &s->bridge_exit_samples};
}

RampFields hill_ramps(RoadSegment* s) {
  return {&s->hill_entry_end,   &s->hill_exit_start,    &s->hill_entry_length,
          &s->hill_exit_length, &s->hill_entry_samples, &s->hill_exit_samples};
}

void clear_ramps(RampFields f) {
  *f.entry_end = *f.exit_start = *f.entry_length = *f.exit_length = -1;
  *f.entry_samples = *f.exit_samples = 0;
}

// The centre points and ramps of a segment of a raised run (a bridge run or a hill level) that
// `starts` and/or `ends` the run: such a segment is sampled uniformly and ramps over half its length
// each way when it is the whole run, else over its whole length, at most max_ramp. A segment inside
// a run keeps its arc points and has no ramp. `kind` names the run in the log.
void build_ramps(Road* road, uint32_t row, bool starts, bool ends, float max_ramp, RampFields f,
                 const char* kind, MicroVector<Vec2>* points) {
  clear_ramps(f);
  if (!starts && !ends) {
    arc_points_refined(*road, row, road_texture_changes(*road, row), points);
    return;
  }
  road_sample_uniform(*road, row, points);
  float length = row_length(*road, row);
  if (!(length > 0)) {
    LOG("vyjezd/sjezd %s %d ma nulovou delku! co ted?", kind, int(row));
    return;
  }
  float half = std::min(length * 0.5f, max_ramp);
  float whole = std::min(length, max_ramp);
  float entry = starts ? (ends ? half : whole) : 0;
  float exit = ends ? (starts ? half : whole) : 0;
  if (entry > 0) {
    *f.entry_end = float(row) + entry / length;
    *f.entry_length = entry;
    *f.entry_samples = ramp_samples(entry);
  }
  if (exit > 0) {
    *f.exit_start = float(row) + 1 - exit / length;
    *f.exit_length = exit;
    *f.exit_samples = ramp_samples(exit);
  }
}

void build_bridge_points(Road* road, uint32_t row, MicroVector<Vec2>* points) {
  RoadSegment& s = road->segments[row];
  // A bridge's hill level raises its deck but gives it no hill ramps: stale counts would reach past
  // its points.
  clear_ramps(hill_ramps(&s));
  bool prev_bridge = row >= 1 && road_is_bridge(road->segments[row - 1]);
  bool next_bridge = row + 1 < road->segments.size && road_is_bridge(road->segments[row + 1]);
  build_ramps(road, row, !prev_bridge, !next_bridge, kBridgeRampMax, bridge_ramps(&s), "mostu", points);
}

void build_hill_points(Road* road, uint32_t row, MicroVector<Vec2>* points) {
  RoadSegment& s = road->segments[row];
  bool start = row == 0 || road->segments[row - 1].level != s.level;
  bool ends = row + 1 >= road->segments.size || road->segments[row + 1].level == 0;
  build_ramps(road, row, start, ends, kHillRampMax, hill_ramps(&s), "kopecku", points);
}

// Height i of a ramp of c samples rising from `low` to `high` along the envelope; c >= 1.
float ramp_height(const CubicEnvelope& envelope, float width, int32_t c, int32_t i, float low, float high) {
  float x = c > 1 ? width * float(i) / float(c - 1) : 0;
  return low + (high - low) * road_envelope_height(envelope, x);
}

// Writes the ramp heights from both ends of the list; samples past the list are skipped.
void write_ramps(MicroVector<float>* heights, const CubicEnvelope& entry_curve, float entry_width,
                 int32_t entry_count, float entry_low, const CubicEnvelope& exit_curve, float exit_width,
                 int32_t exit_count, float exit_low, float top) {
  int32_t n = int32_t(heights->size);
  for (int32_t i = 0; i < entry_count && i < n; ++i) {
    (*heights)[uint32_t(i)] = ramp_height(entry_curve, entry_width, entry_count, i, entry_low, top);
  }
  for (int32_t i = 0; i < exit_count && i < n; ++i) {
    (*heights)[uint32_t(n - 1 - i)] = ramp_height(exit_curve, exit_width, exit_count, i, exit_low, top);
  }
}

// The normal of the surface stepping from left edge point a (height ha) to b (height hb), with
// `across` pointing from the left edge to the right edge.
RoadNormal surface_normal(Vec2 a, Vec2 b, float ha, float hb, Vec2 across) {
  RoadVec3 f = road_unit3({b.x - a.x, b.y - a.y, hb - ha});
  Vec2 u = road_unit2(across);
  return {f.z * u.y, -f.z * u.x, u.x * f.y - u.y * f.x, 0};
}

}  // namespace

Vec2 road_unit2(Vec2 v) {
  float len = std::sqrt(vec2_dot(v, v));
  if (!(len > 0) || !std::isfinite(len)) return {0, 0};
  return v * (1.0f / len);
}

RoadVec3 road_unit3(RoadVec3 v) {
  float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  if (!(len > 0) || !std::isfinite(len)) return {0, 0, 0};
  return {v.x / len, v.y / len, v.z / len};
}

float road_distance(Vec2 a, Vec2 b) {
  Vec2 d = b - a;
  return std::sqrt(vec2_dot(d, d));
}

RoadVertex road_make_vertex(Vec2 p, float z, RoadVec3 normal, float s, float t) {
  return RoadVertex{{p.x, p.y, z}, {normal.x, normal.y, normal.z}, {s, t}, {0, 0}, 0};
}

bool road_is_bridge(const RoadSegment& segment) { return segment.auto_bridge || segment.bridge; }

bool road_is_hill(const RoadSegment& segment) { return segment.level > 0 && !road_is_bridge(segment); }

float road_half_width(const RoadSegment& segment) { return float(road_effective_width(segment)) * 0.5f; }

void road_sample_arc_points(const Road& road, uint32_t row, MicroVector<Vec2>* points) {
  points->clear();
  if (row >= road.arctables.size) return;
  const MicroVector<ArcTableEntry>& table = road.arctables[row];
  points->reserve_exact(table.size);
  for (const ArcTableEntry& entry : table) points->append(entry.point);
  if (road.points[row].straight || road.points.size == 2) road_subdivide_points(points, kStraightMaxStep);
}

void road_subdivide_points(MicroVector<Vec2>* points, float max_step) {
  // Inserting a midpoint leaves every earlier step as it was, so the first long step is never
  // before the one just split: one pass from the start finds the same steps as restarting each time.
  for (uint32_t i = 0; i + 1 < points->size;) {
    Vec2 a = (*points)[i], b = (*points)[i + 1];
    Vec2 mid = (a + b) * 0.5f;
    bool splits = road_distance(a, b) > max_step;
    // A midpoint equal to an end (infinite coordinates) would be split forever.
    if (!splits || (mid.x == a.x && mid.y == a.y) || (mid.x == b.x && mid.y == b.y)) {
      ++i;
      continue;
    }
    points->insert_at(i + 1, mid);
  }
}

void road_refine_start(const MicroVector<Vec2>& points, MicroVector<Vec2>* refined) {
  refined->clear();
  if (points.size <= 1) {
    refined->assign(points);
    return;
  }
  refined->reserve_exact(8);
  uint32_t head_end = road_steps_within(points, kRoadBlendDistance, false);
  for (uint32_t i = 0; i <= head_end; ++i) refined->append(points[i]);
  road_subdivide_points(refined, kRefinedStartMaxStep);
  for (uint32_t i = head_end + 1; i < points.size; ++i) refined->append(points[i]);
}

void road_sample_uniform(const Road& road, uint32_t row, MicroVector<Vec2>* points) {
  points->clear();
  if (road.points.size < 2) return;
  uint32_t k = std::min(row, road.points.size - 2);
  // Measured and evaluated within the segment, so that the samples do not depend on the rounding of
  // the lengths before it or of its index.
  float end = row_length(road, row);
  for (float s = 0; s <= end;) {
    points->append(road.eval_segment(k, road.segment_arcval2f(k, s)));
    // On an absurdly long segment one step no longer changes s: sampling stops there.
    float next = s + kRoadUniformStep;
    if (!(next > s)) break;
    s = next;
  }
  if (points->size < 2 && row + 1 < road.points.size) points->append(road.points[row + 1].position);
}

uint32_t road_steps_within(const MicroVector<Vec2>& points, float distance, bool from_end) {
  uint32_t n = points.size;
  if (n < 2) return 0;
  float along = 0;
  for (uint32_t k = 1; k < n; ++k) {
    along +=
        from_end ? road_distance(points[n - k], points[n - 1 - k]) : road_distance(points[k - 1], points[k]);
    if (along >= distance) return k;
  }
  return n - 1;
}

void road_build_centre_points(Road* road, uint32_t row) {
  RoadSegment& segment = road->segments[row];
  MicroVector<Vec2> points;
  if (road_is_bridge(segment)) {
    build_bridge_points(road, row, &points);
  } else if (road_is_hill(segment)) {
    build_hill_points(road, row, &points);
  } else {
    arc_points_refined(*road, row, any_texture_changes(*road, row), &points);
  }
  segment.centre_points = std::move(points);
}

void road_build_blend_samples(Road* road, uint32_t row) {
  RoadSegment& segment = road->segments[row];
  bool changes = any_texture_changes(*road, row);
  segment.blend_samples = changes && segment.centre_points.size >= 2
                              ? int32_t(road_steps_within(segment.centre_points, kRoadBlendDistance, false))
                              : 0;
}

void road_build_heights(Road* road, uint32_t row) {
  RoadSegment& s = road->segments[row];
  uint32_t n = s.left_edge.size;
  s.heights.clear();
  s.normals.clear();
  s.heights.reserve_exact(n);
  s.normals.reserve_exact(n);
  for (uint32_t i = 0; i < n; ++i) {
    s.heights.append(0);
    s.normals.append({0, 0, 1, 0});
  }
  if (road_is_bridge(s)) {
    for (float& h : s.heights) h = kRoadBridgeDeckHeight;
    CubicEnvelope entry = geom_env_make(0.42f, 0, 0.58f, 1, s.bridge_entry_length, kRoadBridgeDeckHeight);
    CubicEnvelope exit = geom_env_make(0.42f, 0, 0.58f, 1, s.bridge_exit_length, kRoadBridgeDeckHeight);
    // The envelope carries the deck height, so the ramps rise from 0 by a factor of 1.
    write_ramps(&s.heights, entry, s.bridge_entry_length, s.bridge_entry_samples, 0, exit,
                s.bridge_exit_length, s.bridge_exit_samples, 0, 1);
  }
  if (s.level != 0) {
    float top = float(s.level) * kRoadHeightPerLevel;
    for (float& h : s.heights) h = top;
    float before = row >= 1 ? float(road->segments[row - 1].level) * kRoadHeightPerLevel : 0;
    float after =
        row + 1 < road->segments.size ? float(road->segments[row + 1].level) * kRoadHeightPerLevel : 0;
    write_ramps(&s.heights, hill_ease_curve, 1, s.hill_entry_samples, before, hill_ease_curve, 1,
                s.hill_exit_samples, after, top);
  }
}

void road_build_normals(Road* road, uint32_t row) {
  RoadSegment& s = road->segments[row];
  if (!road_is_bridge(s) && s.level == 0) return;
  const MicroVector<Vec2>& l = s.left_edge;
  const MicroVector<Vec2>& r = s.right_edge;
  const MicroVector<float>& h = s.heights;
  uint32_t n = std::min(std::min(l.size, r.size), s.normals.size);
  if (n == 0) return;
  uint32_t first = 0;
  if (row >= 1 && !road->segments[row - 1].normals.empty()) {
    const MicroVector<RoadNormal>& before = road->segments[row - 1].normals;
    s.normals[0] = before[before.size - 1];
    first = 1;
  }
  for (uint32_t i = first; i + 1 < n; ++i)
    s.normals[i] = surface_normal(l[i], l[i + 1], h[i], h[i + 1], r[i] - l[i]);
  if (row + 1 < road->segments.size) {
    const RoadSegment& next = road->segments[row + 1];
    if (next.left_edge.size >= 2 && next.heights.size >= 2) {
      s.normals[n - 1] =
          surface_normal(l[n - 1], next.left_edge[1], h[n - 1], next.heights[1], r[n - 1] - l[n - 1]);
    }
  }
}
