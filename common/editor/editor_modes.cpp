/*
 * Switches the editor's mode by storing it in editor_state and then notifying the delegate through
 * one of two helpers. A selection that a mode must start without is cleared before the
 * notification, so the callback already sees it gone. Camera moves come after the notification, so
 * during the callback the camera target is still the old one.
 */
#include "common/editor/editor_modes.h"

#include "common/editor/editor_state.h"
#include "common/road/road.h"

namespace {

void set_mode(EditorMode mode) {
  editor_state.mode = mode;
  editor_notify(&EditorDelegate::editorModeDidChange);
}

void set_mode_with_selection(EditorMode mode) {
  editor_state.mode = mode;
  // The new mode is already stored, so a delegate that reads it during the selection callback sees
  // the mode being entered.
  editor_notify(&EditorDelegate::didChangeSegmentSelection);
  editor_notify(&EditorDelegate::editorModeDidChange);
}

void look_at(const EditorSceneryObject* object) {
  // Without a gate the camera stays where it was.
  if (object) editor_state.camera_target = {object->position[0], object->position[1]};
}

}  // namespace

void editor_set_mode_road_shape() {
  editor_state.selected_road = nullptr;
  editor_state.selected_point = -1;
  set_mode(EDITOR_MODE_ROAD_SHAPE);
}

void editor_set_mode_road_properties() { set_mode_with_selection(EDITOR_MODE_ROAD_PROPERTIES); }

void editor_set_mode_objects() {
  editor_state.selected_object = nullptr;
  set_mode(EDITOR_MODE_OBJECTS);
}

void editor_set_mode_road_surface() {
  editor_state.edge_side = 0;
  set_mode(EDITOR_MODE_ROAD_SURFACE);
}

void editor_set_mode_create_straight() { set_mode(EDITOR_MODE_CREATE_STRAIGHT); }

void editor_set_mode_remove_straight() { set_mode(EDITOR_MODE_REMOVE_STRAIGHT); }

void editor_set_mode_start() {
  set_mode(EDITOR_MODE_START);
  look_at(editor_state.start_gate);
}

void editor_set_mode_checkpoints() {
  editor_state.selected_checkpoint = nullptr;
  set_mode(EDITOR_MODE_CHECKPOINTS);
}

void editor_set_mode_finish() {
  set_mode(EDITOR_MODE_FINISH);
  look_at(editor_state.finish_gate);
}

void editor_set_mode_forest() { set_mode(EDITOR_MODE_FOREST); }

void editor_set_mode_draw_road() {
  set_mode(EDITOR_MODE_DRAW_ROAD);
  const Road* road = editor_race_road();
  // The size test also keeps size - 1 from being taken on an empty road; the camera then stays
  // put.
  if (road && road->points.size > 0)
    editor_state.camera_target = road->points[road->points.size - 1].position;
}

void editor_set_mode_segment_select() { set_mode_with_selection(EDITOR_MODE_BRIDGES_AND_HILLS); }

void editor_set_mode_minimap_segments() { set_mode(EDITOR_MODE_MINIMAP_SEGMENTS); }

void editor_set_mode_ground_surface() { set_mode(EDITOR_MODE_GROUND_PAINTING); }

void editor_set_mode_tutorial() { set_mode(EDITOR_MODE_TUTORIAL); }

void editor_set_mode_sun() { set_mode(EDITOR_MODE_SUN); }
