#pragma once

#include <cstdint>

#include "common/geometry/rect.h"
#include "common/mesh/mesh_point.h"
#include "common/microstl/micro_vector.h"

// The raised surfaces of a track's hills, as plain triangles, for laying ground shadows onto them.

struct Road;

struct HillSurface {
  MicroVector<Point3> vertices;  // three per triangle, world positions
  OrientedRect footprint;        // the segment's hill outline
};

// One surface per hill segment (level not 0) of the roads: its slope triangles, its road strip as
// triangles, then its left and right side triangles.
MicroVector<HillSurface> model_collect_hill_surfaces(Road* const* roads, uint32_t road_count);
