#include "common/editor/dirty_regions.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "common/editor/editor_state.h"
#include "common/editor/gates.h"
#include "common/editor/placement_rules.h"
#include "common/mesh/mesh.h"
#include "common/resources/collision_table.h"
#include "common/road/road.h"
#include "common/road/road_queries.h"
#include "common/vegetation/vegetation_grid.h"

namespace {

// Heights this close to an object's flat-ground height count as standing there.
constexpr float kGroundTolerance = 0x1p-23f;

bool box_inside(const AxisBox& inner, const AxisBox& outer) {
  return inner.min_x >= outer.min_x && inner.min_y >= outer.min_y && inner.max_x <= outer.max_x &&
         inner.max_y <= outer.max_y;
}

bool boxes_overlap(const AxisBox& a, const AxisBox& b) {
  return a.min_x <= b.max_x && b.min_x <= a.max_x && a.min_y <= b.max_y && b.min_y <= a.max_y;
}

// The area of the circle through the rectangle's corners.
float size_key(const AxisBox& rect) {
  const float w = rect.max_x - rect.min_x;
  const float h = rect.max_y - rect.min_y;
  return std::numbers::pi_v<float> * (w * w / 4 + h * h / 4);
}

void trees_give_way_to(const EditorSceneryObject* object) {
  for (const EditorSceneryObject* tree : vegetation_query_obb(object->footprint)) {
    vegetation_remove_object(tree);
  }
}

// The gates whose boxes meet the region; every gate when there is no region.
void trees_give_way_to_gates(const AxisBox* region) {
  auto give_way = [region](const EditorSceneryObject* gate) {
    if (gate && (!region || boxes_overlap(gate->footprint.box, *region))) trees_give_way_to(gate);
  };
  give_way(editor_state.start_gate);
  give_way(editor_state.finish_gate);
  for (const EditorSceneryObject* checkpoint : editor_state.checkpoints) give_way(checkpoint);
}

void trees_give_way_to_segment(const Road& road, uint32_t index) {
  const float reach = editor_segment_clearance(road.segments[index]) / 2;
  for (const EditorSceneryObject* tree : vegetation_query_obb(road.segments[index].road_outline)) {
    const float distance = editor_distance_to_segment(road, index, tree);
    if (distance >= 0 && distance < reach) vegetation_remove_object(tree);
  }
}

// The segments of every road with two points or more whose road outline meets the region; every
// such segment when there is no region.
void trees_give_way_to_roads(const AxisBox* region) {
  for (const Road* road : editor_state.roads) {
    if (road->points.size < 2) continue;
    for (uint32_t i = 0; i < road->segments.size; ++i) {
      if (!region || geom_test_aabb_obb_overlap(*region, road->segments[i].road_outline)) {
        trees_give_way_to_segment(*road, i);
      }
    }
  }
}

// The hill segments of every road with two points or more, in road and segment order.
MicroVector<SegmentPair> hill_segments() {
  MicroVector<SegmentPair> hills(scratch_allocator);
  for (uint32_t r = 0; r < editor_state.roads.size; ++r) {
    const Road& road = *editor_state.roads[r];
    if (road.points.size < 2) continue;
    for (uint32_t i = 0; i < road.segments.size; ++i) {
      if (road.segments[i].level != 0) hills.append({r, i});
    }
  }
  return hills;
}

// The lowest ground under the footprint's corners beside the road, t being the road parameter of
// the point of the road nearest to the footprint.
float lowest_corner_height(const Road& road, const OrientedRect& rect, float t) {
  float lowest = std::numeric_limits<float>::max();
  for (const float a : {-rect.hx, rect.hx}) {
    for (const float b : {-rect.hy, rect.hy}) {
      lowest = std::min(lowest, road_get_terrain_height(road, rect.centre + rect.u * a + rect.v * b, t));
    }
  }
  return lowest;
}

enum class Settle { kTree, kObject };

// Stands the tree or object on the nearest hill segment whose footprint reaches it: a tree on the
// ground under its position, an object on the lowest ground under its corners (a movable one raised
// by its mesh's offset, as on flat ground). Nothing when no hill reaches it.
void settle_on_hills(EditorSceneryObject* object, const MicroVector<SegmentPair>& hills, Settle kind) {
  const Vec2 position = {object->position[0], object->position[1]};
  float nearest = std::numeric_limits<float>::max();
  bool on_hill = false;
  for (const SegmentPair& pair : hills) {
    const Road& road = *editor_state.roads[pair.road];
    if (!geom_test_aabb_obb_overlap(object->footprint.box, road.segments[pair.segment].hill_outline)) {
      continue;
    }
    const float t = road_project_on_segment(road, pair.segment, position);
    if (t < 0) continue;
    const float distance = editor_footprint_distance(object->footprint, road.eval(t));
    if (distance >= nearest) continue;
    nearest = distance;
    on_hill = true;
    object->z = kind == Settle::kTree ? road_get_terrain_height(road, position, t)
                                      : lowest_corner_height(road, object->footprint, t);
  }
  if (!on_hill) return;
  if (kind == Settle::kObject && object->mesh && res_get_collision_physics(object->mesh->name)->mass > 0) {
    object->z -= object->mesh->z_min;
  }
  model_set_object_placement(object);
}

// The height an object stands at on flat ground, as it is made: a model lifted by the depth its
// mesh reaches below 0, an object with foliage on the ground.
float flat_ground_height(const EditorSceneryObject* object) {
  return object->mesh && !object->foliage_mesh ? -object->mesh->z_min : 0.0f;
}

// Every member once, in the order first met.
void collect_once(const MicroVector<EditorSceneryObject*>& found, MicroPtrSet<EditorSceneryObject>* seen,
                  MicroVector<EditorSceneryObject*>* list) {
  for (EditorSceneryObject* object : found) {
    if (seen->insert(object)) list->append(object);
  }
}

}  // namespace

void editor_add_dirty_rect(const AxisBox& rect) {
  MicroVector<AxisBox>& list = editor_state.dirty_rects;
  for (const AxisBox& held : list) {
    if (box_inside(rect, held)) return;
  }
  if (list.size == list.capacity) list.reserve_exact(std::max(list.capacity + list.capacity / 2, 8u));
  list.append(rect);
  std::stable_sort(list.begin(), list.end(),
                   [](const AxisBox& a, const AxisBox& b) { return size_key(a) < size_key(b); });
  uint32_t kept = 0;
  for (uint32_t i = 0; i < list.size; ++i) {
    bool inside_later = false;
    for (uint32_t j = i + 1; j < list.size && !inside_later; ++j) inside_later = box_inside(list[i], list[j]);
    if (!inside_later) list[kept++] = list[i];
  }
  list.resize_exact(kept);
}

void editor_rebuild_dirty_regions() {
  MicroVector<AxisBox>& regions = editor_state.dirty_rects;
  if (regions.empty()) return;
  std::reverse(regions.begin(), regions.end());
  editor_place_start_gate();
  editor_place_finish_gate();
  for (EditorSceneryObject* checkpoint : editor_state.checkpoints) editor_place_checkpoint_gate(checkpoint);

  for (AxisBox& region : regions) region = vegetation_create_objects_in_rect(region);
  for (const AxisBox& region : regions) {
    for (EditorSceneryObject* object : editor_object_tree_query(editor_state.object_tree, region)) {
      trees_give_way_to(object);
      const float flat = flat_ground_height(object);
      if (std::fabs(object->z - flat) >= kGroundTolerance) {
        object->z = flat;
        model_set_object_placement(object);
      }
    }
    trees_give_way_to_gates(&region);
  }
  for (const AxisBox& region : regions) trees_give_way_to_roads(&region);

  const MicroVector<SegmentPair> hills = hill_segments();
  MicroPtrSet<EditorSceneryObject> seen(scratch_allocator);
  MicroVector<EditorSceneryObject*> trees(scratch_allocator);
  for (const AxisBox& region : regions) collect_once(vegetation_query_rect(region), &seen, &trees);
  for (EditorSceneryObject* tree : trees) settle_on_hills(tree, hills, Settle::kTree);
  seen.destroy();
  MicroVector<EditorSceneryObject*> objects(scratch_allocator);
  for (const AxisBox& region : regions) {
    collect_once(editor_object_tree_query(editor_state.object_tree, region), &seen, &objects);
  }
  // The rule of the track load: every object settles, railroad pieces and what snaps onto them too.
  for (EditorSceneryObject* object : objects) settle_on_hills(object, hills, Settle::kObject);

  regions.clear();
  vegetation_clear_sprite_cache();
}

void editor_settle_track() {
  for (const EditorSceneryObject* object : editor_state.objects) trees_give_way_to(object);
  trees_give_way_to_gates(nullptr);
  trees_give_way_to_roads(nullptr);
  const MicroVector<SegmentPair> hills = hill_segments();
  if (hills.empty()) return;
  for (EditorSceneryObject* tree : vegetation_grid.cell_trees) {
    if (tree) settle_on_hills(tree, hills, Settle::kTree);
  }
  for (EditorSceneryObject* object : editor_state.objects) settle_on_hills(object, hills, Settle::kObject);
}
