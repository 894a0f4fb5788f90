/*
 * Decides which trees stand in the vegetation tree and keeps them in step with roads, placed
 * objects and hills. Filtering takes over the listed trees and either hands each to
 * race_state.vegetation_tree or deletes it; from then on a tree lives as long as its leaf.
 * Clearing and settling query that tree by box, so they find only trees filtered in before.
 * Settling changes the height and the matrix but not the ground position, so the leaves need no
 * update.
 */
#include "common/race_scenery/race_vegetation.h"

#include <algorithm>
#include <cmath>

#include "common/model/scenery_object.h"
#include "common/race/race_state.h"
#include "common/race_physics/race_world.h"
#include "common/race_scenery/race_movables.h"
#include "common/road/road.h"
#include "common/road/road_queries.h"

namespace {

// The distance from the point to the rectangle (0 inside).
float distance_to_rect(Vec2 q, const OrientedRect& r) {
  // The offset is projected on the rectangle's own axes, which must have unit length for the
  // result to be a distance.
  const Vec2 d{q.x - r.centre.x, q.y - r.centre.y};
  const float a = r.u.x * d.x + r.u.y * d.y;
  const float b = r.v.x * d.x + r.v.y * d.y;
  // With hx 2, an a of -5 leaves -3 and an a of 1 leaves 0; the sign drops out in the square.
  const float ea = a < -r.hx ? a + r.hx : a > r.hx ? a - r.hx : 0.0f;
  const float eb = b < -r.hy ? b + r.hy : b > r.hy ? b - r.hy : 0.0f;
  return std::sqrt(ea * ea + eb * eb);
}

bool on_a_road(const SceneryObject* tree, MicroVector<int32_t>* hits) {
  const Vec2 position{tree->position[0], tree->position[1]};
  for (uint32_t r = 0; r < race_state.roads.size; ++r) {
    const Road& road = *race_state.roads[r];
    if (road.segments.size == 0) continue;
    hits->clear();
    aabb2d_query_box(race_state.segment_trees[r], tree->footprint.box, hits);
    for (int32_t i : *hits) {
      const float t = road_project_on_segment(road, static_cast<uint32_t>(i), position);
      if (t < 0) continue;
      const RoadSegment& segment = road.segments[std::min<uint32_t>(i, road.segments.size - 1)];
      const bool raised = segment.auto_bridge || segment.bridge;
      // A bridge of width 6 counts as 9, so a tree closer than 4.5 to its centre line goes, not
      // just one closer than 3.
      const float width = raised ? std::max(segment.width, 9) : static_cast<float>(segment.width);
      if (distance_to_rect(road.eval(t), tree->footprint) < width / 2) return true;
    }
  }
  return false;
}

}  // namespace

void race_filter_vegetation(MicroVector<SceneryObject*>* trees) {
  MicroVector<int32_t> hits;
  for (SceneryObject* tree : *trees) {
    if (on_a_road(tree, &hits)) {
      delete tree;
      continue;
    }
    aabb2d_insert(race_state.vegetation_tree, aabb2d_fatten(tree->footprint.box, kTreeLeafMargin),
                  static_cast<void*>(tree));
  }
  hits.destroy();
  trees->destroy();
}

OrientedRect race_scale_rect(const OrientedRect& rect, float scale) {
  OrientedRect scaled = rect;
  scaled.hx *= scale;
  scaled.hy *= scale;
  scaled.box = geom_rect_corner_box(scaled);
  return scaled;
}

void race_clear_scenery_in_rect(const OrientedRect& rect) {
  ObjectTree2D* tree = race_state.vegetation_tree;
  MicroVector<int32_t> leaves;
  // The leaf indices are gathered first because the loop below removes leaves from the tree being
  // searched.
  aabb2d_query_box_leaves(tree, rect.box, &leaves);
  for (int32_t leaf : leaves) {
    auto* object = static_cast<SceneryObject*>(tree->nodes[leaf].payload);
    if (!geom_test_obb_overlap(object->footprint, rect)) continue;
    // The leaf goes before its object, so the tree holds no payload that has been freed.
    aabb2d_remove_leaf(tree, leaf);
    aabb2d_free_node(tree, leaf);
    delete object;
  }
  leaves.destroy();
}

void race_settle_vegetation_on_hills() {
  ObjectTree2D* tree = race_state.vegetation_tree;
  MicroVector<void*> found;
  for (const Road* road : race_state.roads) {
    for (const RoadSegment& segment : road->segments) {
      if (segment.level == 0) continue;
      found.clear();
      aabb2d_query_box(tree, segment.hill_outline.box, &found);
      for (void* payload : found) {
        auto* object = static_cast<SceneryObject*>(payload);
        // A tree found by several segments just gets the same height again.
        object->z = phys_query_ground_height(object->position[0], object->position[1]);
        model_set_object_angle(object, object->heading);  // the matrix at the new z
      }
    }
  }
  found.destroy();
}

void race_free_vegetation() {
  ObjectTree2D* tree = race_state.vegetation_tree;
  if (!tree) return;
  for (uint32_t node = 0; node < tree->node_capacity; ++node) {
    // Height 0 marks a leaf; inner nodes own no object.
    if (tree->nodes[node].height == 0) delete static_cast<SceneryObject*>(tree->nodes[node].payload);
  }
  aabb2d_destroy(tree);
  delete tree;
  race_state.vegetation_tree = nullptr;
}
