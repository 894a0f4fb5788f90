#pragma once

#include <algorithm>
#include <cstdint>

#include "common/geometry/vec2.h"

// An axis-aligned box in the ground plane.
struct AxisBox {
  float min_x, min_y, max_x, max_y;
};

// The smallest box holding both boxes.
inline AxisBox geom_box_union(const AxisBox& a, const AxisBox& b) {
  return {std::min(a.min_x, b.min_x), std::min(a.min_y, b.min_y), std::max(a.max_x, b.max_x),
          std::max(a.max_y, b.max_y)};
}

// The box grown to hold the point (x, y).
inline AxisBox geom_box_with_point(const AxisBox& box, float x, float y) {
  return {std::min(box.min_x, x), std::min(box.min_y, y), std::max(box.max_x, x), std::max(box.max_y, y)};
}

// A rectangle in the ground plane: centre, half extents along its two unit axes u and v (v is u
// turned a quarter turn counter-clockwise), and the axis-aligned box around its four corners.
struct OrientedRect {
  Vec2 centre;
  float hx;
  float hy;
  Vec2 u;
  Vec2 v;
  AxisBox box;
};
static_assert(sizeof(OrientedRect) == 12 * sizeof(float));

// An easing curve from (0, 0) to (width, height): a cubic Bezier whose inner control points are
// (x1, y1) and (x2, y2) in units, and (x1n, y1n), (x2n, y2n) in the unit square.
struct CubicEnvelope {
  float x1, y1;
  float x2, y2;
  float width, height;
  float x1n, y1n, x2n, y2n;
};

// The envelope with the given normalised inner control points and extent.
CubicEnvelope geom_env_make(float x1n, float y1n, float x2n, float y2n, float width, float height);

// The curve parameter t at abscissa x, by four Newton steps from t = x / width, unclamped. An x
// below 0 or not a number counts as 0, one above width as width. The height there is
// height x By(t), By being the cubic with control values 0, y1n, y2n, 1.
float geom_env_cubic_solve(const CubicEnvelope& envelope, float x);

// The axis-aligned box around the rectangle's four corners (its `box` is not read).
AxisBox geom_rect_corner_box(const OrientedRect& rect);

// The least-area rectangle around the points, its axes taken from one of the edges between
// consecutive points (from the last to the first, then in order; the earliest of equal areas wins).
// Fewer than two distinct points give a rectangle of no size at the first point.
OrientedRect geom_min_area_rect(const Vec2* points, uint32_t count);

// True when the rectangles overlap or touch.
bool geom_test_obb_overlap(const OrientedRect& a, const OrientedRect& b);

// True when the box and the rectangle overlap or touch.
bool geom_test_aabb_obb_overlap(const AxisBox& box, const OrientedRect& rect);

// A rectangle aligned with the chord p0 -> p3 that holds the cubic Bezier segment p0, p1, p2, p3,
// grown by margin on every side.
OrientedRect geom_curve_bounding_rect(Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3, float margin);
