/*
 * Moves the race road's scenery along after the road changed shape. What the change affects leaves
 * the live sets for two pending sets, is placed on the new road and returns if it fits there. End
 * gates are settled first, then checkpoints, then objects, so a gate displaces what it covers.
 * What does not fit stays pending and is tried again by the next editor_replace_road_scenery,
 * until editor_end_race_road_edit deletes it for good. The road's geometry must be rebuilt before
 * any of this runs.
 */
#include "common/editor/road_scenery.h"

#include <algorithm>

#include "common/editor/editor_state.h"
#include "common/editor/gates.h"
#include "common/editor/placement_rules.h"
#include "common/editor/race_road_attach.h"
#include "common/road/road.h"

namespace {

// The race-road range an edit changed; what lies in it, beyond the road or nowhere on it moves.
struct ChangedRange {
  float first;
  float last;
  float last_point;

  // Both ends of the range count. With first 2, last 6 and last_point 8, parameters 2 and 6 are
  // affected, 7 is not, and 8.5 is, being past the end. Unattached objects (below 0) are affected
  // by every change, because the road may now run where they stand.
  bool affects(const EditorSceneryObject* object) const {
    const float t = object->road_param;
    return t < 0 || (t >= first && t <= last) || t > last_point;
  }
};

bool same_box(const AxisBox& a, const AxisBox& b) {
  return a.min_x == b.min_x && a.min_y == b.min_y && a.max_x == b.max_x && a.max_y == b.max_y;
}

// The object follows the road; where it moved, the ground it left and the ground it took are
// rebuilt (trees, hills), whether or not its road parameter lay in the range marked dirty.
void follow_road(EditorSceneryObject* object) {
  // A copy, because following the road overwrites the footprint. An object that did not move marks
  // no ground.
  const AxisBox before = object->footprint.box;
  editor_follow_race_road(object);
  if (same_box(before, object->footprint.box)) return;
  editor_add_dirty_rect(before);
  editor_add_dirty_rect(object->footprint.box);
}

void object_goes_pending(EditorSceneryObject* object) {
  // Out of the tree before follow_road changes the footprint; return_pending_objects inserts it
  // again only after following. The tree thus never holds an object while follow_road moves it.
  editor_object_tree_remove(editor_state.object_tree, object);
  editor_state.objects.erase(object);
  follow_road(object);
  editor_state.pending_delete_objects.insert(object);
}

void checkpoint_goes_pending(EditorSceneryObject* checkpoint) {
  editor_place_checkpoint_gate(checkpoint);
  editor_state.checkpoints.erase(checkpoint);
  editor_state.pending_delete_checkpoints.insert(checkpoint);
}

// Placed objects the gate now covers go pending.
void clear_objects_under(EditorSceneryObject* gate) {
  for (EditorSceneryObject* object : editor_collect_conflicting_objects(gate)) object_goes_pending(object);
}

// An end gate placed again: what it now covers goes pending.
void replace_end_gate(EditorSceneryObject* gate, void (*place)()) {
  // Placed first, as the conflicts below are measured from the gate's new footprint.
  place();
  clear_objects_under(gate);
  // Collected before any is moved, since checkpoint_goes_pending erases from the set this loop
  // walks.
  MicroVector<EditorSceneryObject*> covered(scratch_allocator);
  for (EditorSceneryObject* checkpoint : editor_state.checkpoints) {
    if (editor_objects_conflict(gate, checkpoint)) covered.append(checkpoint);
  }
  for (EditorSceneryObject* checkpoint : covered) checkpoint_goes_pending(checkpoint);
}

// The members of the set in their order, copied, so the set may change while they are visited.
MicroVector<EditorSceneryObject*> members(const OrderedObjectSet& set) {
  MicroVector<EditorSceneryObject*> list(scratch_allocator);
  list.reserve_exact(set.size());
  for (EditorSceneryObject* object : set) list.append(object);
  return list;
}

void return_pending_checkpoints(const ChangedRange& range) {
  const MicroVector<EditorSceneryObject*> pending = members(editor_state.pending_delete_checkpoints);
  // All are placed before the first is tested, including those left pending by an earlier call,
  // whose place may date from a previous road shape.
  for (EditorSceneryObject* checkpoint : pending) editor_place_checkpoint_gate(checkpoint);
  for (EditorSceneryObject* checkpoint : pending) {
    const float t = checkpoint->road_param;
    // A parameter equal to last_point is still on the road; with last_point 8, 8.5 is not, and
    // that checkpoint stays pending.
    if (t < 0 || t > range.last_point || editor_conflicts_with_gates(checkpoint)) continue;
    editor_state.pending_delete_checkpoints.erase(checkpoint);
    editor_state.checkpoints.insert(checkpoint);
    clear_objects_under(checkpoint);
  }
}

void return_pending_objects() {
  const MicroVector<EditorSceneryObject*> pending = members(editor_state.pending_delete_objects);
  // Objects that went pending in this same call have followed the road already; for them the box
  // comes out the same and no ground is marked twice.
  for (EditorSceneryObject* object : pending) follow_road(object);
  for (EditorSceneryObject* object : pending) {
    if (editor_conflicts_with_gates(object) || !editor_object_fits(object)) continue;
    editor_state.pending_delete_objects.erase(object);
    // Back in the set and the tree at once, so the objects after it are tested with this one in
    // place: between two that compete for a spot, set order decides.
    editor_state.objects.insert(object);
    editor_object_tree_insert(editor_state.object_tree, object);
  }
}

void free_pending(OrderedObjectSet& set, EditorSceneryObject*& selection) {
  for (EditorSceneryObject* object : set) {
    editor_add_dirty_rect(object->footprint.box);
    // The selection is the editor state's own pointer, passed by reference, and is dropped before
    // the object it points to is freed.
    if (selection == object) selection = nullptr;
    delete object;
  }
  set.clear();
}

}  // namespace

void editor_replace_road_scenery(int32_t first, int32_t last) {
  const Road* road = editor_race_road();
  if (!road || road->points.size == 0) return;
  const int32_t last_point = static_cast<int32_t>(road->points.size) - 1;
  // Callers may pass a range that overshoots the road: on nine points, -1 to 12 becomes 0 to 8.
  const ChangedRange range = {static_cast<float>(std::max(first, 0)),
                              static_cast<float>(std::min(last, last_point)), static_cast<float>(last_point)};

  for (EditorSceneryObject* object : members(editor_state.objects)) {
    if (range.affects(object)) object_goes_pending(object);
  }
  if (editor_state.start_gate && range.affects(editor_state.start_gate)) {
    replace_end_gate(editor_state.start_gate, editor_place_start_gate);
  }
  if (editor_state.finish_gate && range.affects(editor_state.finish_gate)) {
    replace_end_gate(editor_state.finish_gate, editor_place_finish_gate);
  }
  // Copied only now, after the end gates: checkpoints they covered have already left the set and
  // are not handled twice.
  for (EditorSceneryObject* checkpoint : members(editor_state.checkpoints)) {
    if (range.affects(checkpoint)) checkpoint_goes_pending(checkpoint);
  }
  // Checkpoints before objects: a returning checkpoint pushes the objects under it into the
  // pending set, and the next call then tries them too. The other way round they would stay
  // pending although they might fit.
  return_pending_checkpoints(range);
  return_pending_objects();
}

void editor_delete_pending_scenery() {
  free_pending(editor_state.pending_delete_objects, editor_state.selected_object);
  free_pending(editor_state.pending_delete_checkpoints, editor_state.selected_checkpoint);
}

void editor_end_race_road_edit() {
  // Deleting comes first, so only the scenery that stays is attached again. After this nothing is
  // left to return, so it belongs at the end of an edit, not between its steps.
  editor_delete_pending_scenery();
  editor_attach_all_to_race_road();
}
