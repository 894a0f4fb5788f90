#pragma once

#include <cstdint>

#include "common/geometry/vec2.h"
#include "common/microstl/micro_vector.h"

// Convex hull by Andrew's monotone chain. Sorts points in place (by x, then y) and fills out, on
// its own allocator, with the hull counter-clockwise from the leftmost (lowest on ties) point,
// collinear points dropped and the first point repeated at the end: h corners give h + 1 entries,
// one point one entry, two points three (p, q, p), none an empty vector. out's capacity is made at
// least 2 x count.
void geom_build_convex_hull(Vec2* points, uint32_t count, MicroVector<Vec2>& out);
