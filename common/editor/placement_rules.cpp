/*
 * Decides where objects may stand and carries out the removals and dirty marking that follow. The
 * fitting and collecting checks first ask the object tree for candidates by box, then run the
 * exact footprint test with its railroad exceptions; gates and checkpoints are compared one by
 * one. Deletion is the step that takes objects out of the shared editor_state, clearing the
 * selection if needed.
 */
#include "common/editor/placement_rules.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "common/editor/editor_state.h"
#include "common/model/scenery_object.h"
#include "common/resources/theme.h"
#include "common/resources/track_area.h"
#include "common/road/road.h"
#include "common/road/road_queries.h"

namespace {

// A bridge deck counts at least this wide when trees and objects are cleared from it.
constexpr float kNarrowestDeck = 9.0f;

// Marks the footprint dirty when the object's road parameter lies in [first, last].
void mark_if_within(const EditorSceneryObject* object, float first, float last) {
  if (object && object->road_param >= first && object->road_param <= last) {
    editor_add_dirty_rect(object->footprint.box);
  }
}

bool inside_area(const AxisBox& box) {
  const Vec2 size = editor_area_size();
  return box.min_x >= 0 && box.max_x <= size.x && box.min_y >= 0 && box.max_y <= size.y;
}

}  // namespace

Vec2 editor_area_size() {
  return {static_cast<float>(area_width) * kAreaCell, static_cast<float>(area_height) * kAreaCell};
}

bool editor_in_area(Vec2 point) {
  const Vec2 size = editor_area_size();
  return point.x >= 0 && point.x <= size.x && point.y >= 0 && point.y <= size.y;
}

bool editor_is_railroad_piece(const EditorSceneryObject* object) {
  return std::strcmp(object->name, "railroad_straight") == 0;
}

bool editor_snaps_on_railroad(const EditorSceneryObject* object) {
  const Theme& theme = res_require_current_theme("editor object placed");
  const std::optional<uint32_t> index = res_find_theme_object(theme, object->name);
  return index && theme.object_table[*index]->snap_on_railroad;
}

float editor_footprint_distance(const OrientedRect& rect, Vec2 point) {
  const Vec2 d = point - rect.centre;
  // How far the point lies past the nearer edge along one axis, keeping its sign: with a half size
  // of 3, 5 gives 2, -4 gives -1 and 2 gives 0. Overshoots of 3 and 4 on the two axes make a
  // distance of 5. The axes must be unit vectors for this to be a length.
  auto outside = [](float along, float half) {
    if (along < -half) return along + half;
    if (along > half) return along - half;
    return 0.0f;
  };
  const float da = outside(vec2_dot(rect.u, d), rect.hx);
  const float db = outside(vec2_dot(rect.v, d), rect.hy);
  return std::sqrt(da * da + db * db);
}

float editor_distance_to_segment(const Road& road, uint32_t segment, const EditorSceneryObject* object) {
  const float t = road_project_on_segment(road, segment, {object->position[0], object->position[1]});
  return t < 0 ? -1.0f : editor_footprint_distance(object->footprint, road.eval(t));
}

float editor_segment_clearance(const RoadSegment& segment) {
  const float width = static_cast<float>(segment.width);
  // A bridge 6 wide counts as 9 and one 12 wide stays 12; a plain road keeps its own width.
  return segment.auto_bridge || segment.bridge ? std::max(width, kNarrowestDeck) : width;
}

bool editor_objects_conflict(const EditorSceneryObject* a, const EditorSceneryObject* b) {
  if (!geom_test_obb_overlap(a->footprint, b->footprint)) return false;
  const bool rail_a = editor_is_railroad_piece(a);
  const bool rail_b = editor_is_railroad_piece(b);
  if (!rail_a && !rail_b) return true;
  // With a single railroad piece the other object's foliage mesh decides; between two pieces, a
  // foliage mesh on either is enough for a conflict.
  if (rail_a != rail_b) return (rail_a ? b : a)->foliage_mesh != nullptr;
  return a->foliage_mesh != nullptr || b->foliage_mesh != nullptr;
}

bool editor_conflicts_with_gates(const EditorSceneryObject* object) {
  for (const EditorSceneryObject* gate : {editor_state.start_gate, editor_state.finish_gate}) {
    if (gate && editor_objects_conflict(object, gate)) return true;
  }
  for (const EditorSceneryObject* checkpoint : editor_state.checkpoints) {
    if (editor_objects_conflict(object, checkpoint)) return true;
  }
  return false;
}

bool editor_object_fits(const EditorSceneryObject* object) {
  if (!inside_area(object->footprint.box)) return false;
  for (const EditorSceneryObject* candidate :
       editor_object_tree_query(editor_state.object_tree, object->footprint.box)) {
    // The leaf boxes are fattened and the footprints are turned rectangles, so a candidate from
    // the tree may not really touch the object.
    if (editor_objects_conflict(object, candidate)) return false;
  }
  return true;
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

// Each object must be in the tree and appear once in the list, and the list must not be the
// storage of editor_state.objects, which shrinks during the loop. The delete comes last because
// the box, the tree index and the address are needed before it.
void editor_delete_objects(const MicroVector<EditorSceneryObject*>& doomed) {
  for (EditorSceneryObject* object : doomed) {
    if (editor_state.selected_object == object) editor_state.selected_object = nullptr;
    editor_add_dirty_rect(object->footprint.box);
    editor_object_tree_remove(editor_state.object_tree, object);
    editor_state.objects.erase(object);
    delete object;
  }
}

void editor_mark_road_range_dirty(const Road& road, int32_t first, int32_t last) {
  // On a road of 10 segments, 8 to 12 becomes 8 to 9. A road without segments gives last = -1 and
  // nothing is looped over.
  first = std::max(first, 0);
  last = std::min(last, static_cast<int32_t>(road.segments.size) - 1);
  for (int32_t i = first; i <= last; ++i) editor_add_dirty_rect(road.segments[i].hill_outline.box);
  // road_param counts along the race road, so on a secondary road it says nothing about nearness.
  if (road.secondary) return;
  const float low = static_cast<float>(first);
  const float high = static_cast<float>(last);
  mark_if_within(editor_state.start_gate, low, high);
  mark_if_within(editor_state.finish_gate, low, high);
  for (const EditorSceneryObject* checkpoint : editor_state.checkpoints) {
    mark_if_within(checkpoint, low, high);
  }
  for (const EditorSceneryObject* object : editor_state.objects) mark_if_within(object, low, high);
}
