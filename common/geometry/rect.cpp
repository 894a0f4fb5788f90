#include "common/geometry/rect.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace {

// Widens the separating-axis bounds so rounding in the axis products never splits touching shapes.
constexpr float kAxisEpsilon = FLT_EPSILON;

// False when the boxes are apart or a coordinate is not a number.
bool boxes_meet(const AxisBox& a, const AxisBox& b) {
  return a.max_x >= b.min_x && a.min_x <= b.max_x && a.max_y >= b.min_y && a.min_y <= b.max_y;
}

struct Range {
  double min = 0;
  double max = 0;
  void widen(double value) {
    min = std::min(min, value);
    max = std::max(max, value);
  }
};

// Widens the range by the inner extremes of the cubic Bezier with control values 0, a, b, c: the
// roots in [0, 1] of its slope, D t^2 - 2 (2a - b) t + a with D = 3 (a - b) + c. When D is 0 the
// slope is linear and still has a root: a symmetric bulge or an overshoot past the end.
void widen_by_cubic_extremes(Range& range, double a, double b, double c) {
  double d = 3 * (a - b) + c;
  double roots[2];
  int root_count = 0;
  if (d != 0) {
    double root = std::sqrt(std::fabs(a * a - a * b - a * c + b * b));
    roots[root_count++] = (2 * a - b - root) / d;
    roots[root_count++] = (2 * a - b + root) / d;
  } else if (2 * a - b != 0) {
    roots[root_count++] = a / (2 * (2 * a - b));
  }
  for (int i = 0; i < root_count; ++i) {
    double t = roots[i];
    if (!(t >= 0 && t <= 1)) continue;
    double s = 1 - t;
    range.widen(3 * s * s * t * a + 3 * s * t * t * b + t * t * t * c);
  }
}

}  // namespace

AxisBox geom_rect_corner_box(const OrientedRect& rect) {
  const Vec2 half_u = rect.u * rect.hx, half_v = rect.v * rect.hy;
  const Vec2 corners[] = {rect.centre + half_u + half_v, rect.centre + half_u - half_v,
                          rect.centre - half_u + half_v, rect.centre - half_u - half_v};
  AxisBox box{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
  for (const Vec2& c : corners) box = geom_box_with_point(box, c.x, c.y);
  return box;
}

CubicEnvelope geom_env_make(float x1n, float y1n, float x2n, float y2n, float width, float height) {
  return CubicEnvelope{x1n * width, y1n * height, x2n * width, y2n * height, width,
                       height,      x1n,          y1n,         x2n,          y2n};
}

float geom_env_cubic_solve(const CubicEnvelope& envelope, float x) {
  float xn = x >= 0 ? std::min(x, envelope.width) / envelope.width : 0;
  float c1 = 3 * envelope.x1n;
  float c2 = 3 * envelope.x2n - 6 * envelope.x1n;
  float c3 = 3 * (envelope.x1n - envelope.x2n) + 1;
  float t = xn;
  for (int step = 0; step < 4; ++step) {
    float slope = c1 + 2 * c2 * t + 3 * c3 * t * t;
    if (slope == 0) return t;
    // A flat stretch makes a long step; the envelopes in use never come near one.
    if (!(slope >= 0.001f)) std::printf("env cubic current_slope: %g\n", slope);
    t += (xn - ((c3 * t + c2) * t + c1) * t) / slope;
  }
  return t;
}

OrientedRect geom_min_area_rect(const Vec2* points, uint32_t count) {
  OrientedRect best{};
  best.u = {1, 0};
  best.v = {0, 1};
  if (count > 0) best.centre = points[0];
  float best_area = FLT_MAX;
  for (uint32_t k = 0; k < count; ++k) {
    Vec2 a = points[k == 0 ? count - 1 : k - 1];
    Vec2 d = points[k] - a;
    float length = std::sqrt(vec2_dot(d, d));
    if (length == 0) continue;
    Vec2 u = d * (1 / length);
    Vec2 v{-u.y, u.x};
    float min_s = 0, max_s = 0, min_r = 0, max_r = 0;
    for (uint32_t i = 0; i < count; ++i) {
      Vec2 p = points[i] - a;
      float s = vec2_dot(p, u);
      float r = vec2_dot(p, v);
      // Comparisons with a NaN fail, so such projections are passed over.
      if (s < min_s) min_s = s;
      if (s > max_s) max_s = s;
      if (r < min_r) min_r = r;
      if (r > max_r) max_r = r;
    }
    float area = (max_s - min_s) * (max_r - min_r);
    if (area < best_area) {
      best_area = area;
      best.centre = a + (u * (max_s + min_s) + v * (max_r + min_r)) * 0.5f;
      best.hx = 0.5f * (max_s - min_s);
      best.hy = 0.5f * (max_r - min_r);
      best.u = u;
      best.v = v;
    }
  }
  best.box = geom_rect_corner_box(best);
  return best;
}

bool geom_test_obb_overlap(const OrientedRect& a, const OrientedRect& b) {
  if (!boxes_meet(a.box, b.box)) return false;
  float r00 = vec2_dot(a.u, b.u), r01 = vec2_dot(a.u, b.v);
  float r10 = vec2_dot(a.v, b.u), r11 = vec2_dot(a.v, b.v);
  float a00 = std::fabs(r00) + kAxisEpsilon, a01 = std::fabs(r01) + kAxisEpsilon;
  float a10 = std::fabs(r10) + kAxisEpsilon, a11 = std::fabs(r11) + kAxisEpsilon;
  Vec2 t = b.centre - a.centre;
  float ta = vec2_dot(t, a.u), tb = vec2_dot(t, a.v);
  if (std::fabs(ta) > a.hx + b.hx * a00 + b.hy * a01) return false;
  if (std::fabs(tb) > a.hy + b.hx * a10 + b.hy * a11) return false;
  if (std::fabs(ta * r00 + tb * r10) > b.hx + a.hx * a00 + a.hy * a10) return false;
  if (std::fabs(ta * r01 + tb * r11) > b.hy + a.hx * a01 + a.hy * a11) return false;
  return true;
}

bool geom_test_aabb_obb_overlap(const AxisBox& box, const OrientedRect& rect) {
  if (!boxes_meet(box, rect.box)) return false;
  Vec2 centre{(box.min_x + box.max_x) / 2, (box.min_y + box.max_y) / 2};
  float half_x = (box.max_x - box.min_x) / 2;
  float half_y = (box.max_y - box.min_y) / 2;
  float ux = std::fabs(rect.u.x) + kAxisEpsilon, uy = std::fabs(rect.u.y) + kAxisEpsilon;
  float vx = std::fabs(rect.v.x) + kAxisEpsilon, vy = std::fabs(rect.v.y) + kAxisEpsilon;
  Vec2 t = centre - rect.centre;
  if (std::fabs(vec2_dot(t, rect.u)) > rect.hx + half_x * ux + half_y * uy) return false;
  if (std::fabs(vec2_dot(t, rect.v)) > rect.hy + half_x * vx + half_y * vy) return false;
  if (std::fabs(t.x) > half_x + rect.hx * ux + rect.hy * vx) return false;
  if (std::fabs(t.y) > half_y + rect.hx * uy + rect.hy * vy) return false;
  return true;
}

OrientedRect geom_curve_bounding_rect(Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3, float margin) {
  Vec2 chord = p3 - p0;
  // Turned by a half circle so that a zero chord (atan2 of -0, -0 is -pi) points along +x.
  float angle = static_cast<float>(static_cast<double>(std::atan2(-chord.y, -chord.x)) - std::numbers::pi);
  Vec2 along{std::cos(angle), std::sin(angle)};
  Vec2 across{-along.y, along.x};

  Vec2 q1 = p1 - p0, q2 = p2 - p0, q3 = p3 - p0;
  Range s;
  s.widen(vec2_dot(q3, along));
  widen_by_cubic_extremes(s, vec2_dot(q1, along), vec2_dot(q2, along), vec2_dot(q3, along));
  Range r;
  widen_by_cubic_extremes(r, vec2_dot(q1, across), vec2_dot(q2, across), 0);

  float min_s = static_cast<float>(s.min) - margin, max_s = static_cast<float>(s.max) + margin;
  float min_r = static_cast<float>(r.min) - margin, max_r = static_cast<float>(r.max) + margin;
  const Vec2 corners[] = {p0 + along * min_s + across * min_r, p0 + along * min_s + across * max_r,
                          p0 + along * max_s + across * max_r, p0 + along * max_s + across * min_r};
  return geom_min_area_rect(corners, 4);
}
