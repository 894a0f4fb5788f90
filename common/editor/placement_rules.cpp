#include "common/editor/placement_rules.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "common/editor/editor_state.h"
#include "common/editor/gates.h"
#include "common/model/scenery_object.h"

namespace {

bool is_railroad_piece(const EditorSceneryObject* object) {
  return std::strcmp(object->name, "railroad_straight") == 0;
}

bool box_inside(const AxisBox& inner, const AxisBox& outer) {
  return inner.min_x >= outer.min_x && inner.min_y >= outer.min_y && inner.max_x <= outer.max_x &&
         inner.max_y <= outer.max_y;
}

// The area of the circle through the rectangle's corners.
float size_key(const AxisBox& rect) {
  const float w = rect.max_x - rect.min_x;
  const float h = rect.max_y - rect.min_y;
  return std::numbers::pi_v<float> * (w * w / 4 + h * h / 4);
}

}  // namespace

float editor_footprint_distance(const OrientedRect& rect, Vec2 point) {
  const Vec2 d = point - rect.centre;
  auto outside = [](float along, float half) {
    if (along < -half) return along + half;
    if (along > half) return along - half;
    return 0.0f;
  };
  const float da = outside(vec2_dot(rect.u, d), rect.hx);
  const float db = outside(vec2_dot(rect.v, d), rect.hy);
  return std::sqrt(da * da + db * db);
}

bool editor_objects_conflict(const EditorSceneryObject* a, const EditorSceneryObject* b) {
  if (!geom_test_obb_overlap(a->footprint, b->footprint)) return false;
  const bool rail_a = is_railroad_piece(a);
  const bool rail_b = is_railroad_piece(b);
  if (!rail_a && !rail_b) return true;
  if (rail_a != rail_b) return (rail_a ? b : a)->foliage_mesh != nullptr;
  return a->foliage_mesh != nullptr || b->foliage_mesh != nullptr;
}

MicroVector<EditorSceneryObject*> editor_collect_conflicting_objects(EditorSceneryObject* object) {
  MicroVector<EditorSceneryObject*> candidates =
      editor_object_tree_query(editor_state.object_tree, object->footprint.box);
  MicroVector<EditorSceneryObject*> conflicting(scratch_allocator);
  for (EditorSceneryObject* candidate : candidates) {
    if (candidate != object && editor_objects_conflict(object, candidate)) conflicting.append(candidate);
  }
  return conflicting;
}

void editor_delete_objects(const MicroVector<EditorSceneryObject*>& doomed) {
  for (EditorSceneryObject* object : doomed) {
    if (editor_state.selected_object == object) editor_state.selected_object = nullptr;
    editor_add_dirty_rect(object->footprint.box);
    editor_object_tree_remove(editor_state.object_tree, object);
    editor_state.objects.erase(object);
    delete object;
  }
}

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
  if (editor_state.dirty_rects.empty()) return;
  std::reverse(editor_state.dirty_rects.begin(), editor_state.dirty_rects.end());
  editor_place_start_gate();
  editor_place_finish_gate();
  for (EditorSceneryObject* checkpoint : editor_state.checkpoints) editor_place_checkpoint_gate(checkpoint);
  editor_state.dirty_rects.clear();
}
