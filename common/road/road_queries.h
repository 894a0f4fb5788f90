#pragma once

#include <cstdint>

#include "common/geometry/rect.h"
#include "common/geometry/vec2.h"
#include "common/microstl/micro_vector.h"
#include "common/road/road.h"

// Read-only questions asked of a road whose geometry has been built: they read the segments'
// sample lists, ramp results and settings, and never change the road.

// The easing of hill ramps and slopes: (0.34, 0) and (0.66, 1) over the unit square.
extern const CubicEnvelope hill_ease_curve;

// The height of an easing envelope at abscissa x (clamped to its width): height x By(t) at the
// envelope's parameter t for x.
float road_envelope_height(const CubicEnvelope& envelope, float x);

// The road parameter of segment s's centreline point nearest to the point, from its arc samples;
// -1 for a segment with fewer than two samples. Of equally near samples the earlier one wins.
float road_project_on_segment(const Road& road, uint32_t segment, Vec2 point);

// The road parameter of the road's centreline point nearest to the point, the first segment winning
// ties; -1 when no segment has samples.
float road_find_nearest_param(const Road& road, Vec2 point);

// The height of the road surface at road parameter t (clamped to the first or last segment): a
// hill's top level x 0.5 eased over its ramps, a bridge deck of 3.5 eased over its ramps, else 0.
float road_get_height(const Road& road, float t);

// The height of the ground at a point beside a hill, t being the road parameter of the point's
// nearest road position: the road height on the road and its verge, then the hill's slope falling
// to 0 over 1.15 x level beyond the verge.
float road_get_terrain_height(const Road& road, Vec2 point, float t);

// Whether the polylines cross; ends touching count, parallel overlapping edges do not. When A's
// last point is B's first, that shared joint is not a crossing.
bool road_intersect_polylines(const MicroVector<Vec2>& a, const MicroVector<Vec2>& b);
