#pragma once

#include <cstdint>

#include "common/mesh/shape.h"
#include "common/road/road.h"

// The outline of segment s for editor highlighting, as a line loop through (x, y, height) points:
// one edge line in order, then the other from its last point to its first. A wide side follows
// the outer edge of its verge, a narrow one the outer edge of its border. An unknown segment gives
// a loop without points. The caller owns the shape.
Shape road_get_edge_points(const Road& road, uint32_t segment, bool left_wide, bool right_wide);
