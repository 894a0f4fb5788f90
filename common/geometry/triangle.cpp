/*
 * Tests a segment against a triangle, and two triangles against each other, by the signs of cross
 * products. The triangle test first looks for a corner of the second inside the first, then runs
 * each edge of the first against the second.
 */
#include "common/geometry/triangle.h"

namespace {

// Where the segment's two ends lie against one triangle edge: positive on the triangle's side.
struct EdgeSides {
  float p, q;
  // A NaN product counts as outside.
  bool both_outside() const { return !(p >= 0) && !(q >= 0); }
  bool both_on_or_outside() const { return p <= 0 && q <= 0; }
};

// Multiplying by the opposite corner's side makes the signs independent of the triangle's winding.
EdgeSides edge_sides(Vec2 from, Vec2 to, Vec2 opposite, Vec2 p, Vec2 q) {
  Vec2 edge = to - from;
  float inside = vec2_cross(edge, opposite - from);
  return {inside * vec2_cross(edge, p - from), inside * vec2_cross(edge, q - from)};
}

// Solves point = t[0] + u e0 + v e1. For (0, 0), (4, 0), (0, 4) and the point (1, 1), u = v =
// 0.25. The edge opposite t[0] counts as outside, the other two as inside.
bool in_triangle(const Vec2 t[3], Vec2 point) {
  Vec2 e0 = t[2] - t[0], e1 = t[1] - t[0], d = point - t[0];
  float d00 = vec2_dot(e0, e0), d01 = vec2_dot(e0, e1), d11 = vec2_dot(e1, e1);
  float d02 = vec2_dot(e0, d), d12 = vec2_dot(e1, d);
  float inv = 1 / (d00 * d11 - d01 * d01);
  float u = (d11 * d02 - d01 * d12) * inv;
  float v = (d00 * d12 - d01 * d02) * inv;
  return u >= 0 && v >= 0 && u + v < 1;
}

}  // namespace

bool geom_test_segments_cross(Vec2 p, Vec2 q, Vec2 a, Vec2 b, Vec2 c) {
  const EdgeSides edges[] = {edge_sides(a, b, c, p, q), edge_sides(b, c, a, p, q), edge_sides(c, a, b, p, q)};
  for (const EdgeSides& e : edges) {
    if (e.both_outside()) return false;
  }
  Vec2 line = q - p;
  float side_b = vec2_cross(line, b - p);
  float l_a = side_b * vec2_cross(line, a - p);
  float l_c = side_b * vec2_cross(line, c - p);
  // All three corners lie strictly on one side of the segment's line.
  if (l_a > 0 && l_c > 0) return false;
  for (const EdgeSides& e : edges) {
    if (e.both_on_or_outside()) return true;
  }
  if (l_a >= 0 && l_c >= 0) return true;
  for (const EdgeSides& e : edges) {
    if (e.p <= 0 || e.q <= 0) return true;
  }
  return false;
}

bool geom_test_triangles_overlap(const Vec2 first[3], const Vec2 second[3]) {
  for (int i = 0; i < 3; ++i) {
    if (in_triangle(first, second[i])) return true;
  }
  for (int i = 0; i < 3; ++i) {
    if (geom_test_segments_cross(first[i], first[(i + 1) % 3], second[0], second[1], second[2])) return true;
  }
  return false;
}
