#pragma once

#include <cstdint>

#include "common/geometry/vec2.h"
#include "common/microstl/micro_vector.h"

// The most points a simplification takes: its index list is 16-bit.
inline constexpr uint32_t kGeomSimplifyMaxPoints = 65535;

// Farthest-point (Ramer-Douglas-Peucker) simplification: keeps the first and the last point and,
// recursively, the point farthest from the line through a stretch's ends while that distance
// exceeds the tolerance, in their input order. Trailing points equal to the first (a closed
// outline) end the searched stretch early; the last point is still kept. Two points or fewer come
// back as a copy on the input's allocator; otherwise the result is on heap_allocator and the
// caller owns it. More than kGeomSimplifyMaxPoints points are refused: logged and returned as an
// unsimplified copy on heap_allocator.
MicroVector<Vec2> geom_simplify_polyline(const MicroVector<Vec2>& points, float tolerance);

// Appends to indices (count updated) the points strictly between first and last that the
// simplification keeps. The index list needs room for every point of the range. A range reaching
// past kGeomSimplifyMaxPoints points cannot be indexed in 16 bits: it is logged and nothing is
// appended.
void geom_simplify_polyline_range(const Vec2* points, uint32_t first, uint32_t last, float tolerance,
                                  uint16_t* indices, uint16_t* count);

// The polyline moved sideways by distance (positive: to the left of its direction of travel), as
// many points as the input, on heap_allocator. An inner corner is the intersection of the two
// offset edges, with no miter limit; where the edges' cross product is within parallel_threshold
// of 0 the point moves along the first edge's normal. Fewer than two points come back unchanged.
MicroVector<Vec2> geom_offset_polyline(const MicroVector<Vec2>& points, float distance,
                                       float parallel_threshold);
