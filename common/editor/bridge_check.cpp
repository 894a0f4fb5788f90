/*
 * Gathers pointers to the bridge segments of all roads, then tests them pair by pair, outlines
 * before edges, and stops at the first crossing.
 */
#include "common/editor/bridge_check.h"

#include "common/editor/editor_state.h"
#include "common/road/road.h"
#include "common/road/road_queries.h"

namespace {

// One crossing among the four pairings is enough, so a bridge that reaches over just one edge of
// another counts.
bool edges_cross(const RoadSegment& a, const RoadSegment& b) {
  return road_intersect_polylines(a.left_edge, b.left_edge) ||
         road_intersect_polylines(a.left_edge, b.right_edge) ||
         road_intersect_polylines(a.right_edge, b.left_edge) ||
         road_intersect_polylines(a.right_edge, b.right_edge);
}

}  // namespace

bool editor_has_intersecting_bridges() {
  MicroVector<const RoadSegment*> bridges(scratch_allocator);
  for (const Road* road : editor_state.roads) {
    for (const RoadSegment& segment : road->segments) {
      if (segment.bridge || segment.auto_bridge) bridges.append(&segment);
    }
  }
  for (uint32_t i = 0; i < bridges.size; ++i) {
    // Starting at i + 1 keeps a segment from being tested against itself and visits each pair
    // once.
    for (uint32_t j = i + 1; j < bridges.size; ++j) {
      if (geom_test_obb_overlap(bridges[i]->road_outline, bridges[j]->road_outline) &&
          edges_cross(*bridges[i], *bridges[j])) {
        return true;
      }
    }
  }
  return false;
}
