/*
 * Thins a polyline to the points that matter within a tolerance, and shifts one sideways.
 * Simplifying gathers kept indices in a scratch list through a recursive range search, then sorts
 * them and copies the points out. Offsetting first computes one shift per edge, then joins
 * neighbouring shifted edges at each inner point.
 */
#include "common/geometry/polyline.h"

#include <algorithm>
#include <cmath>

#include "platform/base/log.h"

MicroVector<Vec2> geom_simplify_polyline(const MicroVector<Vec2>& points, float tolerance) {
  uint32_t n = points.size;
  if (n <= 2) {
    MicroVector<Vec2> copy(points.allocator);
    copy.assign(points);
    return copy;
  }
  MicroVector<Vec2> result;
  if (n > kGeomSimplifyMaxPoints) {
    LOG("simplify: %u points are more than the %u a simplification takes; kept unsimplified", n,
        kGeomSimplifyMaxPoints);
    result.assign(points);
    return result;
  }

  MicroVector<uint16_t> indices(scratch_allocator);
  indices.reserve_exact(n);
  uint16_t count = 2;
  indices[0] = 0;
  indices[1] = static_cast<uint16_t>(n - 1);
  // Points that repeat the first close the outline: the search ends at the last distinct one.
  uint32_t end = n - 1;
  while (end > 0 && points[end].x == points[0].x && points[end].y == points[0].y) --end;
  geom_simplify_polyline_range(points.data, 0, end, tolerance, indices.data, &count);

  // The search appends each stretch's farthest point before those to its left, so the indices are
  // not yet in input order.
  std::sort(indices.data, indices.data + count);
  result.reserve_exact(count);
  for (uint16_t i = 0; i < count; ++i) result.append(points[indices[i]]);
  return result;
}

void geom_simplify_polyline_range(const Vec2* points, uint32_t first, uint32_t last, float tolerance,
                                  uint16_t* indices, uint16_t* count) {
  if (last >= kGeomSimplifyMaxPoints) {
    LOG("simplify: point %u is past the %u a simplification takes; range left alone", last,
        kGeomSimplifyMaxPoints);
    return;
  }
  uint32_t lo = first;
  // Only the left part recurses; the right part continues in this loop with the kept point as its
  // new start.
  while (lo < last) {
    Vec2 a = points[lo];
    Vec2 chord = points[last] - a;
    float length = std::sqrt(vec2_dot(chord, chord));
    if (length == 0) return;
    float farthest = 0;
    uint32_t kept = lo;
    for (uint32_t i = lo + 1; i < last; ++i) {
      // Distance to the infinite line through the ends: for (0, 0), (2, 1), (4, 0) the cross
      // product is 4 in size and the chord 4 long, giving 1.
      float distance = std::fabs(vec2_cross(points[i] - a, chord)) / length;
      if (distance > farthest) {
        farthest = distance;
        kept = i;
      }
    }
    // When no point is off the line, kept is still lo; stopping then also keeps a negative
    // tolerance from appending lo endlessly.
    if (kept == lo || !(farthest > tolerance)) return;
    indices[(*count)++] = static_cast<uint16_t>(kept);
    geom_simplify_polyline_range(points, lo, kept, tolerance, indices, count);
    lo = kept;
  }
}

MicroVector<Vec2> geom_offset_polyline(const MicroVector<Vec2>& points, float distance,
                                       float parallel_threshold) {
  uint32_t n = points.size;
  MicroVector<Vec2> out;
  if (n < 2) {
    out.assign(points);
    return out;
  }
  MicroVector<Vec2> offsets(scratch_allocator);
  offsets.reserve_exact(n - 1);
  for (uint32_t k = 0; k + 1 < n; ++k) {
    Vec2 edge = points[k + 1] - points[k];
    float length = std::sqrt(vec2_dot(edge, edge));
    // A repeated point makes an edge with no direction, so it gets no shift instead of a division
    // by zero.
    offsets.append(length == 0 ? Vec2{0, 0} : Vec2{-edge.y / length * distance, edge.x / length * distance});
  }

  out.reserve_exact(n);
  out.append(points[0] + offsets[0]);
  for (uint32_t k = 1; k + 1 < n; ++k) {
    Vec2 e1 = points[k] - points[k - 1];
    Vec2 e2 = points[k + 1] - points[k];
    // The edges are not normalised, so this grows with their lengths as well as with the angle
    // between them.
    float c = vec2_cross(e1, e2);
    Vec2 along_first = points[k] + offsets[k - 1];
    // Slides along the first shifted edge until it meets the second. For edges (1, 0) and (0, 1)
    // with distance 1, the factor is -1 and the corner moves by (-1, 1).
    out.append(std::fabs(c) > parallel_threshold
                   ? along_first + e1 * (vec2_cross(offsets[k] - offsets[k - 1], e2) / c)
                   : along_first);
  }
  out.append(points[n - 1] + offsets[n - 2]);
  return out;
}
