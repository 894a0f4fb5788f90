/*
 * Turns the three stages of a one-finger pan into an edit chosen by the editor's mode. The first
 * stage stores what was touched in editor_state, each change reads it from there to move, paint,
 * place or erase, and the end settles the result and clears the picks other than the selected
 * object. View points become ground points through the camera, except while the minimap is shown,
 * when a change only shifts the camera. Helpers mark ground dirty as they go, and the change stage
 * rebuilds it once after the mode's work.
 */
#include "common/editor/pan_editing.h"

#include <algorithm>

#include "common/editor/dirty_regions.h"
#include "common/editor/drawn_road.h"
#include "common/editor/editor_camera.h"
#include "common/editor/editor_state.h"
#include "common/editor/gates.h"
#include "common/editor/hit_tests.h"
#include "common/editor/object_drag.h"
#include "common/editor/object_placement.h"
#include "common/editor/placement_rules.h"
#include "common/editor/race_road_attach.h"
#include "common/editor/road_scenery.h"
#include "common/editor/tap_editing.h"
#include "common/ground/ground_grid.h"
#include "common/road/road.h"
#include "common/road/road_build.h"
#include "common/utils/int_range_set.h"
#include "platform/base/log.h"

namespace {

// The segments on each side of a dragged control point whose shape follows it.
constexpr int32_t kReach = 2;

Vec2 ground_under(Vec2 view_point) { return editor_camera_ground_point(editor_camera(), view_point); }

Vec2 clamp_to_area(Vec2 p) {
  const Vec2 size = editor_area_size();
  return {std::clamp(p.x, 0.0f, size.x), std::clamp(p.y, 0.0f, size.y)};
}

bool race_road_in_view() {
  for (const SegmentPair& pair : editor_state.visible_segments) {
    if (pair.road == 0) return true;
  }
  return false;
}

void delete_one(EditorSceneryObject* object) {
  MicroVector<EditorSceneryObject*> doomed(scratch_allocator);
  doomed.append(object);
  editor_delete_objects(doomed);
}

// The rotation handle of the object already selected is tried first, so a touch on it turns that
// object instead of picking another one. A touch on nothing leaves no selection, which makes
// change_objects place new objects. drag_offset runs from the touch to the object's position: an
// object at (50, 30) touched at (48, 33) gives (2, -3).
void begin_objects(Vec2 g) {
  editor_state.rotating_object = false;
  EditorSceneryObject* selected = editor_state.selected_object;
  if (selected && editor_hit_rotation_handle(selected, g)) {
    editor_add_dirty_rect(selected->footprint.box);
    editor_state.rotating_object = true;
    return;
  }
  selected = editor_hit_object(g);
  editor_state.selected_object = selected;
  if (!selected) return;
  editor_add_dirty_rect(selected->footprint.box);
  editor_state.drag_offset = Vec2{selected->position[0], selected->position[1]} - g;
}

// A stroke that begins at the end of a road starts from that road's last point, not from the
// finger, and selected_road remembers the road. One that begins outside the area leaves
// drawn_points empty, so later changes add nothing and no road is built.
void begin_drawing(Vec2 g) {
  Road* road = editor_hit_road_end(g);
  editor_state.selected_road = road;
  if (road) {
    editor_state.drawn_points.append(road->points[road->points.size - 1].position);
    return;
  }
  if (!editor_in_area(g)) return;
  editor_state.drawn_points.append(g);
  LOG("zacinam novou cestu!");
}

void drag_point(Vec2 previous, Vec2 current) {
  Road* road = editor_state.selected_road;
  const int32_t i = editor_state.selected_point;
  // The range is marked here for the ground the road leaves and again at the end for the ground it
  // then covers; point 5 touches segments 3 to 7.
  editor_mark_road_range_dirty(*road, i - kReach, i + kReach);
  SplinePoint& point = road->points[i];
  // Clamping both ends makes travel outside the area count for nothing: from x = -5 to x = 10 the
  // point moves by 10, not 15.
  point.position = point.position + (clamp_to_area(current) - clamp_to_area(previous));
  road->calchandles(static_cast<uint32_t>(std::max(i - 1, 0)), static_cast<uint32_t>(i + 1));
  road_update_borders(road, i - kReach, i + kReach);
  road_build_geometry(road, utils_make_int_range_set(std::max(i - kReach, 0), i + kReach));
  if (road == editor_race_road()) editor_replace_road_scenery(i - kReach, i + kReach);
  editor_mark_road_range_dirty(*road, i - kReach, i + kReach);
}

// The start or finish gate follows the finger along the race road, unless it would meet the other.
void drag_end_gate(EditorSceneryObject* gate, const EditorSceneryObject* other, void (*place)(), Vec2 g) {
  if (!race_road_in_view()) return;
  editor_add_dirty_rect(gate->footprint.box);
  // The new place is tried out first, since the conflict test reads the footprint. When the gates
  // meet, the old parameter is put back and place() runs again, so the gate stays where it last
  // stood.
  const float before = gate->road_param;
  gate->road_param = editor_find_race_road_param(g);
  place();
  if (editor_objects_conflict(gate, other)) {
    gate->road_param = before;
    place();
  }
  editor_add_dirty_rect(gate->footprint.box);
}

// No conflict is tested during the drag; end_checkpoint settles overlaps once the finger lifts.
void drag_checkpoint(EditorSceneryObject* checkpoint, Vec2 g) {
  editor_add_dirty_rect(checkpoint->footprint.box);
  checkpoint->road_param = editor_find_race_road_param(g);
  editor_place_checkpoint_gate(checkpoint);
  editor_add_dirty_rect(checkpoint->footprint.box);
}

// A selected object comes before the eraser, and the eraser before placing. Only previous is still
// a view point; g is already on the ground.
void change_objects(Vec2 previous, Vec2 g) {
  if (EditorSceneryObject* selected = editor_state.selected_object) {
    editor_drag_object(selected, ground_under(previous), g);
  } else if (editor_state.object_eraser) {
    if (EditorSceneryObject* hit = editor_hit_object(g)) delete_one(hit);
  } else {
    editor_place_object(g);
  }
}

// The object lies in the area: a railroad piece's centre, any other object's whole box.
bool dropped_in_area(const EditorSceneryObject* object) {
  if (editor_is_railroad_piece(object)) return editor_in_area({object->position[0], object->position[1]});
  const AxisBox& box = object->footprint.box;
  return editor_in_area({box.min_x, box.min_y}) && editor_in_area({box.max_x, box.max_y});
}

// The dropped object wins: whatever it conflicts with is deleted. If it was dropped outside the
// area it is deleted itself, which also clears selected_object.
void end_objects() {
  editor_state.rotating_object = false;
  EditorSceneryObject* object = editor_state.selected_object;
  if (!object) return;
  if (dropped_in_area(object)) {
    editor_delete_objects(editor_collect_conflicting_objects(object));
  } else {
    delete_one(object);
  }
}

void end_checkpoint() {
  EditorSceneryObject* checkpoint = editor_state.selected_checkpoint;
  if (!checkpoint) return;
  editor_delete_objects(editor_collect_conflicting_objects(checkpoint));
  // Checkpoints are kept in a set of their own, so they need a second pass. They are gathered
  // first because erasing from the set while looping over it would disturb the loop.
  MicroVector<EditorSceneryObject*> crossed(scratch_allocator);
  for (EditorSceneryObject* other : editor_state.checkpoints) {
    if (other != checkpoint && editor_objects_conflict(checkpoint, other)) crossed.append(other);
  }
  for (EditorSceneryObject* other : crossed) {
    editor_add_dirty_rect(other->footprint.box);
    editor_state.checkpoints.erase(other);
    delete other;
  }
}

void end_point_drag() {
  Road* road = editor_state.selected_road;
  const int32_t i = editor_state.selected_point;
  if (!road || i < 0) return;
  editor_mark_road_range_dirty(*road, i - kReach, i + kReach);
  if (road == editor_race_road()) editor_end_race_road_edit();
}

}  // namespace

void editor_pan_began(Vec2 start) {
  if (!editor_holds_track() || editor_minimap_takes_touch(start)) return;
  const Vec2 g = ground_under(start);
  switch (editor_state.mode) {
    case EDITOR_MODE_ROAD_SHAPE: {
      const EditorPointHit hit = editor_find_road_point(g);
      editor_state.selected_road = hit.road;
      editor_state.selected_point = hit.point;
      break;
    }
    case EDITOR_MODE_OBJECTS:
      if (!editor_state.object_eraser) begin_objects(g);
      break;
    case EDITOR_MODE_CHECKPOINTS:
      editor_state.selected_checkpoint = editor_hit_checkpoint(g);
      break;
    case EDITOR_MODE_DRAW_ROAD:
      begin_drawing(g);
      break;
    default:
      break;
  }
}

void editor_pan_changed(Vec2 previous, Vec2 current) {
  if (!editor_holds_track()) return;
  if (editor_state.minimap_shown) {
    const float* r = editor_state.minimap_rect;
    // Only the difference of the two ground points is used, so the camera does not jump to the
    // finger: (100, 200) to (130, 180) shifts the target by (30, -20).
    const Vec2 from = editor_minimap_to_ground(previous.x - r[0], previous.y - r[1]);
    const Vec2 to = editor_minimap_to_ground(current.x - r[0], current.y - r[1]);
    editor_state.camera_target = editor_state.camera_target + (to - from);
    return;
  }
  const Vec2 g = ground_under(current);
  switch (editor_state.mode) {
    case EDITOR_MODE_ROAD_SHAPE:
      if (editor_state.selected_road && editor_state.selected_point >= 0)
        drag_point(ground_under(previous), g);
      break;
    case EDITOR_MODE_OBJECTS:
      change_objects(previous, g);
      break;
    case EDITOR_MODE_START:
      drag_end_gate(editor_state.start_gate, editor_state.finish_gate, editor_place_start_gate, g);
      break;
    case EDITOR_MODE_FINISH:
      drag_end_gate(editor_state.finish_gate, editor_state.start_gate, editor_place_finish_gate, g);
      break;
    case EDITOR_MODE_CHECKPOINTS:
      if (editor_state.selected_checkpoint) drag_checkpoint(editor_state.selected_checkpoint, g);
      break;
    case EDITOR_MODE_FOREST:
      editor_paint_forest(g);
      break;
    case EDITOR_MODE_DRAW_ROAD:
      if (!editor_state.drawn_points.empty() && editor_in_area(g)) editor_state.drawn_points.append(g);
      break;
    case EDITOR_MODE_GROUND_PAINTING:
      ground_paint_at(g, static_cast<uint8_t>(editor_state.ground_brush));
      break;
    default:
      break;
  }
  editor_rebuild_dirty_regions();
}

void editor_pan_ended() {
  if (!editor_holds_track() || editor_state.minimap_shown) return;
  switch (editor_state.mode) {
    case EDITOR_MODE_ROAD_SHAPE:
      end_point_drag();
      break;
    case EDITOR_MODE_OBJECTS:
      if (!editor_state.object_eraser) end_objects();
      break;
    case EDITOR_MODE_START:
      if (race_road_in_view()) editor_move_start_gate(editor_state.start_gate->road_param);
      break;
    case EDITOR_MODE_FINISH:
      if (race_road_in_view()) editor_move_finish_gate(editor_state.finish_gate->road_param);
      break;
    case EDITOR_MODE_CHECKPOINTS:
      end_checkpoint();
      break;
    case EDITOR_MODE_DRAW_ROAD:
      if (!editor_state.drawn_points.empty()) editor_build_drawn_road();
      break;
    default:
      break;
  }
  // Reset after the switch, since the handlers above read these picks. selected_object is kept, so
  // the next pan can grab its rotation handle.
  editor_state.selected_road = nullptr;
  editor_state.selected_point = -1;
  editor_state.rotating_object = false;
  editor_state.selected_checkpoint = nullptr;
  editor_state.drawn_points.clear();
  editor_close_edit();
}
