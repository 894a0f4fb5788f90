/*
 * Collects the road segments in view by testing each hill outline against the box, storing pairs
 * of road index and segment index.
 */
#include "common/editor/visible_segments.h"

#include "common/editor/editor_state.h"
#include "common/road/road.h"

void editor_fill_visible_segments(const AxisBox& visible) {
  SegmentPairSet& set = editor_state.visible_segments;
  set.clear();
  for (uint32_t r = 0; r < editor_state.roads.size; ++r) {
    const Road& road = *editor_state.roads[r];
    if (road.points.size < 2) continue;
    // Segments join neighbouring points: four points give segments 0 to 2.
    for (uint32_t i = 0; i + 1 < road.points.size; ++i) {
      if (geom_test_aabb_obb_overlap(visible, road.segments[i].hill_outline)) set.insert({r, i});
    }
  }
}
