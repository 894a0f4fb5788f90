/*
 * Turns a tap into one edit: the minimap gets the first claim, then the view point becomes a
 * ground point, the editor mode picks the action, and editor_close_edit finishes it. Road actions
 * share one pattern, finding the nearest road parameter and then checking that the tap really lies
 * on the surface. Checkpoint gates belong to the set in editor_state, so removing one here means
 * erasing it, marking its area dirty and deleting it.
 */
#include "common/editor/tap_editing.h"

#include <algorithm>
#include <cmath>

#include "common/editor/dirty_regions.h"
#include "common/editor/editor_camera.h"
#include "common/editor/editor_state.h"
#include "common/editor/gates.h"
#include "common/editor/hit_tests.h"
#include "common/editor/object_placement.h"
#include "common/editor/placement_rules.h"
#include "common/editor/power_lines.h"
#include "common/editor/race_road_attach.h"
#include "common/editor/road_point_edits.h"
#include "common/editor/undo_stack.h"
#include "common/ground/ground_grid.h"
#include "common/road/road.h"
#include "platform/base/log.h"

namespace {

bool inside_minimap(Vec2 p) {
  const float* r = editor_state.minimap_rect;
  return r[0] <= p.x && p.x <= r[2] && r[1] <= p.y && p.y <= r[3];
}

// The nearest drawn road position when the tap lies on its surface by the mode's rule.
EditorRoadHit road_under(Vec2 p) {
  const EditorRoadHit hit = editor_find_road_param(p);
  // Every miss becomes an empty hit, so callers need to test nothing but the road pointer.
  if (!hit.road || hit.param < 0) return {};
  return editor_tap_on_road(editor_road_reach(*hit.road, hit.param, p), editor_state.mode) ? hit
                                                                                           : EditorRoadHit{};
}

// The race-road parameter under the tap when it lies on the race road's surface; -1 else.
float race_road_under(Vec2 p) {
  const float t = editor_find_race_road_param(p);
  if (t < 0) return -1;
  return editor_tap_on_road(editor_road_reach(*editor_race_road(), t, p), editor_state.mode) ? t : -1;
}

int32_t segment_under(const EditorRoadHit& hit) {
  return std::min(static_cast<int32_t>(std::floor(hit.param)),
                  static_cast<int32_t>(hit.road->segments.size) - 1);
}

void toggle_selection(Vec2 p) {
  const EditorRoadHit hit = road_under(p);
  if (!hit.road) return;
  uint8_t& selected = hit.road->segments[segment_under(hit)].selected;
  selected = selected ? 0 : 1;
  // Sent only after a real change; a tap beside the road returns earlier.
  editor_notify(&EditorDelegate::didChangeSegmentSelection);
}

void toggle_minimap_flag(Vec2 p) {
  const EditorRoadHit hit = road_under(p);
  if (!hit.road) return;
  uint8_t& minimap = hit.road->segments[segment_under(hit)].minimap;
  minimap = minimap ? 0 : 1;
}

void set_straight_under(Vec2 p, bool straight) {
  const EditorRoadHit hit = road_under(p);
  if (hit.road) editor_set_straight(hit.road, segment_under(hit), straight);
}

void insert_point_under(Vec2 p) {
  // A tap on an existing point adds nothing, which keeps a second point from landing on top of it.
  if (editor_find_road_point(p).road) return;
  const EditorRoadHit hit = road_under(p);
  if (hit.road) editor_insert_road_point(hit.road, hit.param);
}

void tap_object(Vec2 p) {
  EditorSceneryObject* hit = editor_hit_object(p);
  // With the eraser on, a tap never places or selects anything; a miss simply does nothing.
  if (editor_state.object_eraser) {
    if (hit) {
      MicroVector<EditorSceneryObject*> doomed(scratch_allocator);
      doomed.append(hit);
      editor_delete_objects(doomed);
    }
    return;
  }
  editor_state.selected_object = hit ? hit : editor_place_object(p);
}

// A new checkpoint gate on the race road at t, unless it meets a gate; what it covers goes.
void add_checkpoint(float t) {
  // The gate is built before the check because the check works on its footprint. Until it is
  // inserted nothing else holds it, so the rejected path has to delete it here.
  EditorSceneryObject* gate = editor_make_checkpoint_gate(t);
  editor_add_dirty_rect(gate->footprint.box);
  if (editor_conflicts_with_gates(gate)) {
    delete gate;
    return;
  }
  editor_state.selected_checkpoint = gate;
  editor_state.checkpoints.insert(gate);
  // Runs only once the gate is accepted, so a rejected checkpoint costs no scenery.
  editor_delete_objects(editor_collect_conflicting_objects(gate));
}

void tap_checkpoint(Vec2 p) {
  // A miss clears the selection first, so tapping off the road just deselects, and tapping an
  // existing gate never adds another.
  editor_state.selected_checkpoint = editor_hit_checkpoint(p);
  if (editor_state.selected_checkpoint) return;
  const float t = race_road_under(p);
  if (t >= 0) add_checkpoint(t);
}

void single_tap_at(Vec2 p) {
  switch (editor_state.mode) {
    case EDITOR_MODE_ROAD_SHAPE:
      insert_point_under(p);
      break;
    case EDITOR_MODE_ROAD_PROPERTIES:
    case EDITOR_MODE_ROAD_SURFACE:
    case EDITOR_MODE_BRIDGES_AND_HILLS:
      toggle_selection(p);
      break;
    case EDITOR_MODE_OBJECTS:
      tap_object(p);
      break;
    case EDITOR_MODE_CREATE_STRAIGHT:
      set_straight_under(p, true);
      break;
    case EDITOR_MODE_REMOVE_STRAIGHT:
      set_straight_under(p, false);
      break;
    case EDITOR_MODE_START:
      // Parameter 0 is a valid spot at the road's beginning; only negative values mean a miss.
      if (const float t = race_road_under(p); t >= 0) editor_move_start_gate(t);
      break;
    case EDITOR_MODE_FINISH:
      if (const float t = race_road_under(p); t >= 0) editor_move_finish_gate(t);
      break;
    case EDITOR_MODE_CHECKPOINTS:
      tap_checkpoint(p);
      break;
    case EDITOR_MODE_FOREST:
      editor_paint_forest(p);
      break;
    case EDITOR_MODE_MINIMAP_SEGMENTS:
      toggle_minimap_flag(p);
      break;
    case EDITOR_MODE_GROUND_PAINTING:
      ground_paint_at(p, static_cast<uint8_t>(editor_state.ground_brush));
      break;
    default:
      break;
  }
}

void double_tap_at(Vec2 p) {
  switch (editor_state.mode) {
    case EDITOR_MODE_ROAD_SHAPE: {
      const EditorPointHit hit = editor_find_road_point(p);
      if (!hit.road) {
        LOG("zadny bod nenalezen");
      } else if (hit.road->secondary || hit.road->points.size > 2) {
        // A road that is not secondary keeps at least two points: with 3 points one can go, with 2
        // the tap is ignored. Secondary roads have no such limit here.
        editor_delete_road_point(hit.road, hit.point);
      }
      break;
    }
    case EDITOR_MODE_OBJECTS:
      if (EditorSceneryObject* hit = editor_hit_object(p)) {
        MicroVector<EditorSceneryObject*> doomed(scratch_allocator);
        doomed.append(hit);
        editor_delete_objects(doomed);
      }
      editor_state.selected_object = nullptr;
      break;
    case EDITOR_MODE_CHECKPOINTS:
      if (EditorSceneryObject* hit = editor_hit_checkpoint(p)) {
        // The gate leaves the set and its box is read before the delete, as both need the live
        // object.
        editor_state.checkpoints.erase(hit);
        editor_add_dirty_rect(hit->footprint.box);
        delete hit;
      }
      // Cleared even on a miss, so the selection cannot keep pointing at the gate just deleted.
      editor_state.selected_checkpoint = nullptr;
      break;
    default:
      break;
  }
}

Vec2 ground_under(Vec2 tap) { return editor_camera_ground_point(editor_camera(), tap); }

// The shown minimap takes a tap: inside it the camera moves to the ground point shown there.
bool minimap_tap(Vec2 tap) {
  if (!editor_state.minimap_shown) return false;
  if (inside_minimap(tap)) {
    const float* r = editor_state.minimap_rect;
    // The tap is made relative to the minimap's corner: with the left edge at 20, x = 50 becomes
    // 30.
    editor_state.camera_target = editor_minimap_to_ground(std::clamp(tap.x - r[0], 0.0f, r[2] - r[0]),
                                                          std::clamp(tap.y - r[1], 0.0f, r[3] - r[1]));
  }
  return editor_minimap_takes_touch(tap);
}

}  // namespace

// With a half width of 5, a distance of 9 is on the road in the surface mode (limit 9.6) but off
// it in the others, and exactly 5 misses in the straight modes alone.
bool editor_tap_on_road(const EditorRoadReach& reach, int32_t mode) {
  if (mode == EDITOR_MODE_CREATE_STRAIGHT || mode == EDITOR_MODE_REMOVE_STRAIGHT) {
    return reach.distance < reach.half_width;
  }
  const float extra = mode == EDITOR_MODE_ROAD_SURFACE ? kEditorVergeReach : 0.0f;
  return reach.distance <= reach.half_width + extra;
}

bool editor_minimap_takes_touch(Vec2 point) {
  if (!editor_state.minimap_shown) return false;
  if (!inside_minimap(point)) {
    // Cleared before the delegate is told, so the next touch gets false above and reaches the
    // track.
    editor_state.minimap_shown = false;
    editor_notify(&EditorDelegate::minimapDidHide);
  }
  return true;
}

// The commit comes last, when the wires and the rebuilt regions are already settled.
void editor_close_edit() {
  editor_update_power_lines();
  editor_rebuild_dirty_regions();
  editor_commit_change();
}

void editor_single_tap(Vec2 tap) {
  // A tap taken by the minimap returns before the edit is closed, so moving the camera this way
  // commits nothing.
  if (!editor_holds_track() || minimap_tap(tap)) return;
  single_tap_at(ground_under(tap));
  editor_close_edit();
}

void editor_double_tap(Vec2 tap) {
  if (!editor_holds_track()) return;
  // Unlike a single tap, one the minimap takes skips just the edit; the close below still runs.
  if (!minimap_tap(tap)) double_tap_at(ground_under(tap));
  editor_close_edit();
}
