#pragma once

#include "common/geometry/vec2.h"

// True when segment PQ meets the boundary of triangle ABC (crossing or touching it); false when
// the segment lies apart from the triangle or wholly inside it.
bool geom_test_segments_cross(Vec2 p, Vec2 q, Vec2 a, Vec2 b, Vec2 c);

// True when a corner of the second triangle lies in the first (its edges at the first corner
// count as inside, the edge opposite it does not) or an edge of the first crosses the second.
// One-sided: the first lying wholly inside the second gives false.
bool geom_test_triangles_overlap(const Vec2 first[3], const Vec2 second[3]);
