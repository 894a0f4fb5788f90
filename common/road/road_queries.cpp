/*
 * Answers where a point lies along a road and how high the road or the ground is there. Projection
 * onto the segments' arc samples gives a road parameter, whose whole part picks a segment and
 * whose fraction is the place within it, and the height functions take such a parameter. Hill
 * ramps, hill slopes and bridge ramps are all eased by the same envelope evaluation. No state is
 * kept between calls, so the samples and ramp limits must be in place beforehand.
 */
#include "common/road/road_queries.h"

#include <algorithm>
#include <cmath>
#include <limits>

// On the unit square the eased value is a plain fraction, so the hill code scales it itself;
// bridge ramps put their length and height into the envelope instead.
const CubicEnvelope hill_ease_curve = {0.34f, 0, 0.66f, 1, 1, 1, 0.34f, 0, 0.66f, 1};

namespace {

// Heights of the road surface above the ground.
constexpr float kBridgeDeckHeight = 3.5f;
constexpr float kHeightPerLevel = 0.5f;

// The hill's slope starts beyond the verge and falls over this much per level.
constexpr float kVergeWidth = 4.6f;
constexpr float kSlopeRunPerLevel = 1.15f;

float squared_distance(Vec2 a, Vec2 b) {
  Vec2 d = a - b;
  return vec2_dot(d, d);
}

// The segment under road parameter t, clamped to the road; the road must have segments.
uint32_t segment_under(const Road& road, float t) {
  // On an empty road the unsigned size - 1 would wrap, so callers test for segments first.
  float last = float(road.segments.size - 1);
  float s = std::floor(t);
  // The limit is applied before the conversion, so a huge t cannot overflow the integer; negative
  // and NaN values fail s > 0 and give 0. With 3 segments, t = 3 gives segment 2.
  return s > 0 ? uint32_t(std::min(s, last)) : 0;
}

float hill_height(const Road& road, uint32_t s, float t) {
  const RoadSegment& segment = road.segments[s];
  float top = float(segment.level) * kHeightPerLevel;
  float f0 = float(s), f1 = float(s + 1);
  float ground, x;
  // Ramp limits are road parameters, not fractions of the segment, and 0 means there is no ramp at
  // that end.
  if (segment.hill_entry_end > 0 && t < segment.hill_entry_end) {
    // The ramp starts from the neighbour's top, or from 0 at the road's end. From level 2 to level
    // 4, ground is 1 and top is 2, so halfway up the ramp the height is 1.5.
    ground = s > 0 ? float(road.segments[s - 1].level) * kHeightPerLevel : 0;
    x = (t - f0) / (segment.hill_entry_end - f0);
  } else if (segment.hill_exit_start > 0 && t > segment.hill_exit_start) {
    ground = s + 1 < road.segments.size ? float(road.segments[s + 1].level) * kHeightPerLevel : 0;
    // Measured back from the segment's end, so the rising curve also serves the descent.
    x = (f1 - t) / (f1 - segment.hill_exit_start);
  } else {
    return top;
  }
  return ground + (top - ground) * road_envelope_height(hill_ease_curve, x);
}

float bridge_ramp_height(float length, float x) {
  return road_envelope_height(geom_env_make(0.42f, 0, 0.58f, 1, length, kBridgeDeckHeight), x);
}

float bridge_height(const RoadSegment& segment, uint32_t s, float t) {
  float f0 = float(s), f1 = float(s + 1);
  if (segment.bridge_entry_end > 0 && t < segment.bridge_entry_end) {
    float length = segment.bridge_entry_length;
    // The envelope is as wide as the ramp is long, so the fraction is scaled to a length: with
    // length 20 and a ramp from 2 to 2.5, t = 2.25 gives x = 10 and a height of 1.75.
    return bridge_ramp_height(length, length * (t - f0) / (segment.bridge_entry_end - f0));
  }
  if (segment.bridge_exit_start > 0 && t > segment.bridge_exit_start) {
    float length = segment.bridge_exit_length;
    return bridge_ramp_height(length, length * (f1 - t) / (f1 - segment.bridge_exit_start));
  }
  return kBridgeDeckHeight;
}

bool boxes_apart(Vec2 a0, Vec2 a1, Vec2 b0, Vec2 b1) {
  // The comparisons are strict, so boxes that merely touch go on to the exact test, which counts
  // touching ends.
  return std::max(a0.x, a1.x) < std::min(b0.x, b1.x) || std::min(a0.x, a1.x) > std::max(b0.x, b1.x) ||
         std::max(a0.y, a1.y) < std::min(b0.y, b1.y) || std::min(a0.y, a1.y) > std::max(b0.y, b1.y);
}

bool edges_cross(Vec2 a0, Vec2 a1, Vec2 b0, Vec2 b1) {
  if (boxes_apart(a0, a1, b0, b1)) return false;
  float den = (b1.y - b0.y) * (a1.x - a0.x) - (a1.y - a0.y) * (b1.x - b0.x);
  if (den == 0) return false;  // parallel, even when overlapping
  // ua and ub are the fractions along A and B where their lines meet; both must lie in 0 to 1. For
  // (0,0)-(2,2) and (0,2)-(2,0), den is -8 and both are 0.5.
  float ua = ((b1.y - b0.y) * (b0.x - a0.x) - (b0.y - a0.y) * (b1.x - b0.x)) / den;
  float ub = ((a1.y - a0.y) * (b0.x - a0.x) - (b0.y - a0.y) * (a1.x - a0.x)) / den;
  return ua >= 0 && ua <= 1 && ub >= 0 && ub <= 1;
}

}  // namespace

float road_envelope_height(const CubicEnvelope& envelope, float x) {
  float t = geom_env_cubic_solve(envelope, x);
  float y1 = envelope.y1n, y2 = envelope.y2n;
  // A cubic Bezier from 0 to 1 in Horner form; at t = 1 the terms add up to 1, which gives the
  // full height.
  return envelope.height * (t * (3 * y1 + t * ((3 * y2 - 6 * y1) + t * (3 * (y1 - y2) + 1))));
}

float road_project_on_segment(const Road& road, uint32_t segment, Vec2 point) {
  if (segment >= road.segments.size) return -1;
  const MicroVector<ArcTableEntry>& samples = road.segments[segment].arc_samples;
  if (samples.size < 2) return -1;
  float best = std::numeric_limits<float>::infinity();
  float param = 0;
  for (uint32_t j = 0; j + 1 < samples.size; ++j) {
    const ArcTableEntry& a = samples[j];
    const ArcTableEntry& b = samples[j + 1];
    Vec2 edge = b.point - a.point;
    float edge_squared = vec2_dot(edge, edge);
    // Repeated samples make an edge of zero length, which would divide by zero; its start point is
    // used instead.
    float u = edge_squared > 0 ? vec2_dot(point - a.point, edge) / edge_squared : 0;
    u = u > 0 ? std::min(u, 1.0f) : 0;
    float d = squared_distance(point, a.point + edge * u);
    if (d < best) {
      best = d;
      // Interpolates between the samples' own parameters, which need not be evenly spaced: halfway
      // between 0.25 and 0.5 gives 0.375, so segment 3 returns 3.375.
      param = a.t + (b.t - a.t) * u;
    }
  }
  return float(segment) + param;
}

float road_find_nearest_param(const Road& road, Vec2 point) {
  float best = std::numeric_limits<float>::infinity();
  float nearest = -1;
  for (uint32_t s = 0; s < road.segments.size; ++s) {
    float q = road_project_on_segment(road, s, point);
    if (q < 0) continue;  // no samples yet: nothing on this segment to be near
    // Segments are compared by the distance to the curve itself, not to the sample chord the
    // projection used.
    float d = squared_distance(point, road.eval(q));
    if (d < best) {
      best = d;
      nearest = q;
    }
  }
  return nearest;
}

float road_get_height(const Road& road, float t) {
  if (road.segments.empty()) return 0;
  uint32_t s = segment_under(road, t);
  const RoadSegment& segment = road.segments[s];
  // Level is tested first, so a raised segment ignores its bridge flags.
  if (segment.level > 0) return hill_height(road, s, t);
  if (!segment.auto_bridge && !segment.bridge) return 0;
  return bridge_height(segment, s, t);
}

float road_get_terrain_height(const Road& road, Vec2 point, float t) {
  if (road.segments.empty()) return 0;
  const RoadSegment& segment = road.segments[segment_under(road, t)];
  if (segment.level < 1) return 0;
  float d = std::sqrt(squared_distance(point, road.eval(t)));
  float verge_edge = float(road_effective_width(segment)) * 0.5f + kVergeWidth;
  if (d < verge_edge) return road_get_height(road, t);
  // 1 at the verge edge, 0 where the slope meets the ground; the full level even beside a ramp.
  float x = (verge_edge - d) / (kSlopeRunPerLevel * float(segment.level)) + 1;
  // Past the foot of the slope the ground is 0; the negated test also catches NaN.
  if (!(x > 0)) return 0;
  // At level 4 the top is 2 and the slope runs 4.6, so 2.3 beyond the verge x is 0.5 and the
  // ground is at 1.
  return float(segment.level) * kHeightPerLevel * road_envelope_height(hill_ease_curve, x);
}

bool road_intersect_polylines(const MicroVector<Vec2>& a, const MicroVector<Vec2>& b) {
  if (a.size < 2 || b.size < 2) return false;
  Vec2 a_last = a[a.size - 1];
  bool joined = a_last.x == b[0].x && a_last.y == b[0].y;
  for (uint32_t i = 0; i + 1 < a.size; ++i) {
    for (uint32_t j = 0; j + 1 < b.size; ++j) {
      // Skips just the pair of A's last edge and B's first; other edges passing through the joint
      // still count.
      if (joined && i + 2 == a.size && j == 0) continue;  // the shared joint is no crossing
      if (edges_cross(a[i], a[i + 1], b[j], b[j + 1])) return true;
    }
  }
  return false;
}
