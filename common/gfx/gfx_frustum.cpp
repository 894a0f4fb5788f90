/*
 * Keeps the camera's derived data in gfx_state and answers visibility questions from it.
 * gfx_set_camera multiplies the stored projection by a view and derives six planes, eight corners
 * and the eye position, so the projection has to be in place before it runs, and the tests below
 * answer for the last camera set. The plane tests are quick but let through some shapes that lie
 * outside near a frustum edge; the box and rectangle tests with "visible" in their name add a
 * check of the frustum's corners against the box. All plane normals point inwards.
 */
#include <cmath>
#include <cstring>

#include "common/geometry/rect.h"
#include "common/gfx/gfx_state.h"
#include "common/model/mat4.h"

namespace {

// These values index gfx_state.frustum_planes, so their order is the order in which the planes are
// stored.
enum Plane { RIGHT, LEFT, TOP, BOTTOM, FAR, NEAR };

// Positive on the inner side. The planes are not scaled to unit normals, so the sign is meaningful
// but the size is not a length in world units.
float plane_distance(const float plane[4], float x, float y, float z) {
  return plane[0] * x + plane[1] * y + plane[2] * z + plane[3];
}

// A NaN distance never counts as outside.
bool outside(const float plane[4], float x, float y, float z) {
  // A point exactly on a plane counts as outside.
  return plane_distance(plane, x, y, z) <= 0.0f;
}

// The point where three planes meet (Cramer's rule on the normals, right-hand sides -w).
void intersect_planes(const float* a, const float* b, const float* c, float out[3]) {
  auto det3 = [](const float r0[3], const float r1[3], const float r2[3]) {
    return r0[0] * (r1[1] * r2[2] - r1[2] * r2[1]) - r0[1] * (r1[0] * r2[2] - r1[2] * r2[0]) +
           r0[2] * (r1[0] * r2[1] - r1[1] * r2[0]);
  };
  const float rows[3][3] = {{a[0], a[1], a[2]}, {b[0], b[1], b[2]}, {c[0], c[1], c[2]}};
  const float rhs[3] = {-a[3], -b[3], -c[3]};
  // The determinant is zero when two of the planes are parallel or all three share a direction;
  // the callers pass one side, one top or bottom and one depth plane, which meet in a point for an
  // ordinary projection.
  float det = det3(rows[0], rows[1], rows[2]);
  for (int axis = 0; axis < 3; ++axis) {
    float replaced[3][3];
    std::memcpy(replaced, rows, sizeof rows);
    for (int r = 0; r < 3; ++r) replaced[r][axis] = rhs[r];
    out[axis] = det3(replaced[0], replaced[1], replaced[2]) / det;
  }
}

// True when every frustum corner lies beyond the box on one side of one of the first `axes` axes.
bool corners_beside_box(const float min[3], const float max[3], int axes) {
  // This catches a large box beside the frustum that no single plane rejects. With box x from 0 to
  // 10 and all corners at x above 10, the box is reported as beside; one corner at exactly 10 is
  // enough to prevent that.
  for (int axis = 0; axis < axes; ++axis) {
    bool all_above = true;
    bool all_below = true;
    for (const float* corner : gfx_state.frustum_corners) {
      all_above = all_above && corner[axis] > max[axis];
      all_below = all_below && corner[axis] < min[axis];
    }
    if (all_above || all_below) return true;
  }
  return false;
}

}  // namespace

void gfx_set_camera(const float view[16]) {
  Mat4 v;
  std::memcpy(v.m, view, sizeof v.m);
  Mat4 p;
  std::memcpy(p.m, gfx_state.projection, sizeof p.m);
  std::memcpy(gfx_state.view, view, sizeof gfx_state.view);
  Mat4 vp = mat4_multiply(p, v);
  std::memcpy(gfx_state.view_projection, vp.m, sizeof vp.m);

  const float* m = vp.m;
  // The matrix is column-major, so row k is read with a stride of four. A clip-space point is
  // inside when -w <= x, y, z <= w, and each plane below is one of these inequalities, such as w -
  // x >= 0 for the right one.
  auto row = [m](int k, int component) { return m[4 * component + k]; };
  for (int c = 0; c < 4; ++c) {
    float(*planes)[4] = gfx_state.frustum_planes;
    planes[RIGHT][c] = row(3, c) - row(0, c);
    planes[LEFT][c] = row(3, c) + row(0, c);
    planes[TOP][c] = row(3, c) - row(1, c);
    planes[BOTTOM][c] = row(3, c) + row(1, c);
    planes[FAR][c] = row(3, c) - row(2, c);
    planes[NEAR][c] = row(3, c) + row(2, c);
  }
  for (float* plane : gfx_state.frustum_planes) {
    // The factor is one over the squared length of the normal. It is positive, so it changes
    // neither the side a point falls on nor the point where planes meet.
    float scale = 1.0f / (plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2]);
    for (int c = 0; c < 4; ++c) plane[c] *= scale;
  }

  // Corners 0 to 3 go round the far plane and 4 to 7 round the near plane in the same order, so
  // corner i and corner i + 4 share a side edge. The edge table in gfx_frustum_box_between relies
  // on this order.
  static const int corner_planes[8][3] = {{RIGHT, TOP, FAR},    {LEFT, TOP, FAR},     {LEFT, BOTTOM, FAR},
                                          {RIGHT, BOTTOM, FAR}, {RIGHT, TOP, NEAR},   {LEFT, TOP, NEAR},
                                          {LEFT, BOTTOM, NEAR}, {RIGHT, BOTTOM, NEAR}};
  for (int i = 0; i < 8; ++i) {
    const int* planes = corner_planes[i];
    intersect_planes(gfx_state.frustum_planes[planes[0]], gfx_state.frustum_planes[planes[1]],
                     gfx_state.frustum_planes[planes[2]], gfx_state.frustum_corners[i]);
  }

  // The inverse view maps the camera's origin back to the world, so its translation column is the
  // eye position.
  Mat4 inverse = mat4_invert(v);
  std::memcpy(gfx_state.eye_position, &inverse.m[12], sizeof gfx_state.eye_position);
}

bool gfx_box_in_frustum(const float min[3], const float max[3]) {
  for (const float* plane : gfx_state.frustum_planes) {
    bool all_outside = true;
    for (int corner = 0; corner < 8 && all_outside; ++corner) {
      // The bits of the corner number pick min or max for x, y and z: corner 5 is binary 101 and
      // takes max x, min y, max z.
      all_outside = outside(plane, (corner & 1) ? max[0] : min[0], (corner & 2) ? max[1] : min[1],
                            (corner & 4) ? max[2] : min[2]);
    }
    if (all_outside) return false;
  }
  return true;
}

AxisBox gfx_frustum_box_between(float z_low, float z_high) {
  // The frustum cut to the heights is convex: its corners are the frustum's corners between them and
  // the crossings of its edges (far ring, near ring, sides) with either height.
  static const int edges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                   {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
  const float(*corners)[3] = gfx_state.frustum_corners;
  // The box starts inverted, so the first point sets all its sides. It is returned like this when
  // no part of the frustum lies between the heights.
  AxisBox box{INFINITY, INFINITY, -INFINITY, -INFINITY};
  for (const float* c : gfx_state.frustum_corners) {
    if (c[2] >= z_low && c[2] <= z_high) box = geom_box_with_point(box, c[0], c[1]);
  }
  for (const auto& edge : edges) {
    const float* a = corners[edge[0]];
    const float* b = corners[edge[1]];
    for (const float z : {z_low, z_high}) {
      // Level edges are skipped, as they would divide by zero below; their ends are covered by the
      // corner loop or by other edges. A positive product means both ends lie on the same side of
      // z. For ends at 10 and 0 and z = 4, the product is -24 and t is 0.6.
      if (a[2] == b[2] || (a[2] - z) * (b[2] - z) > 0) continue;
      const float t = (z - a[2]) / (b[2] - a[2]);
      box = geom_box_with_point(box, a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t);
    }
  }
  return box;
}

bool gfx_is_box_visible(const float min[3], const float max[3]) {
  return gfx_box_in_frustum(min, max) && !corners_beside_box(min, max, 3);
}

bool gfx_rect_in_frustum(const float rect[4]) {
  for (const float* plane : gfx_state.frustum_planes) {
    bool all_outside = true;
    for (int corner = 0; corner < 4 && all_outside; ++corner) {
      all_outside = outside(plane, (corner & 1) ? rect[2] : rect[0], (corner & 2) ? rect[3] : rect[1], 0.0f);
    }
    if (all_outside) return false;
  }
  return true;
}

bool gfx_is_rect_visible(const float rect[4]) {
  const float min[3] = {rect[0], rect[1], 0.0f};
  const float max[3] = {rect[2], rect[3], 0.0f};
  // The rectangle lies at z = 0 and only x and y are compared with the corners.
  return gfx_rect_in_frustum(rect) && !corners_beside_box(min, max, 2);
}

bool gfx_is_prism_visible(const MicroVector<Vec2>& points, float bottom, float top) {
  if (points.empty()) return false;
  for (const float* plane : gfx_state.frustum_planes) {
    bool any_inside = false;
    for (uint32_t i = 0; i < points.size && !any_inside; ++i) {
      // A NaN distance counts as not inside here, unlike in outside().
      any_inside = plane_distance(plane, points[i].x, points[i].y, bottom) > 0.0f ||
                   plane_distance(plane, points[i].x, points[i].y, top) > 0.0f;
    }
    if (!any_inside) return false;
  }
  return true;
}

bool gfx_is_polygon_visible(const MicroVector<Vec2>& points, float z) {
  return gfx_is_prism_visible(points, z, z);
}
