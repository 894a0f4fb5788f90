#pragma once

#include <cmath>

#include "common/geometry/rect.h"

// How far the drawn boxes of the items of a ground-box tree reach beyond the tree's leaves, so that
// culling misses no item that can show: the tree is queried with the ground under the frustum
// between the items' lowest and highest drawn points, grown by the farthest reach of a drawn box
// beyond its leaf (a canopy spreading past its trunk, a tall object's top leaning out).

struct ViewReach {
  float beyond_leaf = 0;  // on the ground, on any side
  float low = INFINITY;   // the lowest drawn point
  float high = -INFINITY;
};

// Widens the reach to an item with the leaf box and the drawn world box.
void view_reach_add(ViewReach* reach, const AxisBox& leaf, const float min[3], const float max[3]);

// The box to query the tree with for the current camera; inverted (matching nothing) while no item
// was added or the frustum does not reach the items' heights.
AxisBox view_reach_query_box(const ViewReach& reach);
