/*
 * Gathers the extent of the drawn boxes item by item and turns it into the query box for the
 * camera.
 */
#include "common/race_scenery/view_reach.h"

#include <algorithm>

#include "common/gfx/gfx_state.h"

void view_reach_add(ViewReach* reach, const AxisBox& leaf, const float min[3], const float max[3]) {
  // A leaf spanning 10 to 12 with a box spanning 8 to 13 gives 2; a box within its leaf leaves the
  // reach as it was.
  const float beyond =
      std::max({leaf.min_x - min[0], leaf.min_y - min[1], max[0] - leaf.max_x, max[1] - leaf.max_y});
  reach->beyond_leaf = std::max(reach->beyond_leaf, beyond);
  reach->low = std::min(reach->low, min[2]);
  reach->high = std::max(reach->high, max[2]);
}

AxisBox view_reach_query_box(const ViewReach& reach) {
  const AxisBox box = gfx_frustum_box_between(reach.low, reach.high);
  const float d = reach.beyond_leaf;
  return {box.min_x - d, box.min_y - d, box.max_x + d, box.max_y + d};
}
