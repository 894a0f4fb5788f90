/*
 * Places the start, finish and checkpoint gates on the race road, deriving position, heading,
 * height and model from each gate's road parameter. An end gate's parameter and the road's start
 * or finish are kept equal by placing the gate, which writes the clamped value to both. Headings
 * depend on the order of the two ends, so moving one end gate also places the other gate and the
 * surviving checkpoints again. The race road must exist, or placing is fatal.
 */
#include "common/editor/gates.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "common/editor/editor_state.h"
#include "common/editor/placement_rules.h"
#include "common/resources/mesh_cache.h"
#include "common/resources/theme.h"
#include "common/road/road.h"
#include "common/road/road_queries.h"
#include "platform/base/log.h"

namespace {

constexpr int kNarrowestGate = 8;
constexpr int kWidestGate = 16;
constexpr int kNarrowestBridgeGate = 9;
constexpr float kLowestDeckGate = 2.0f;  // a gate on a bridge ramp lower than this stands on the ground

Road& race_road() {
  Road* road = editor_race_road();
  if (!road) FATAL("editor gate placed without a race road");
  return *road;
}

// Half a turn when the race runs from a higher parameter to a lower one.
float direction_flip(const Road& road) { return road.start > road.finish ? std::numbers::pi_v<float> : 0.0f; }

float heading_at(const Road& road, float t) {
  const Vec2 tangent = road.tangent(t);
  // On a road along +x the tangent's angle is 0; with start 5 and finish 2 the heading becomes
  // -pi, facing -x. The result is not brought back into a fixed range.
  return std::atan2(tangent.y, tangent.x) - direction_flip(road);
}

// The gate model spanning the segment under t and the height the gate stands at.
void set_gate_model(const Road& road, float t, EditorSceneryObject* gate) {
  float height = road_get_height(road, t);
  const uint32_t last = road.segments.size - 1;
  // The whole part of t is the segment index: 3.7 picks segment 3. At the road's last point t
  // equals the segment count, so it is held to the last segment, and max keeps a checkpoint's
  // unclamped negative parameter out of the unsigned conversion. The road needs at least one
  // segment, or last would wrap.
  const RoadSegment& segment = road.segments[std::min(static_cast<uint32_t>(std::max(t, 0.0f)), last)];
  int width;
  if (segment.auto_bridge || segment.bridge) {
    // A segment of width 8 takes the 9-wide model on a bridge but the 8-wide one elsewhere.
    width = std::max(segment.width, kNarrowestBridgeGate);
    if (height <= kLowestDeckGate) height = 0;
  } else {
    width = std::max(segment.width, kNarrowestGate);
  }
  gate->mesh = res_get_mesh(editor_gate_model_name(width), true);
  gate->foliage_mesh = nullptr;
  gate->z = height;
}

float last_point(const Road& road) { return static_cast<float>(road.points.size - 1); }

void place_end_gate(EditorSceneryObject* gate, float& road_end) {
  Road& road = race_road();
  const float t = std::clamp(gate->road_param, 0.0f, last_point(road));
  gate->road_param = t;
  // Written before the heading is computed, because heading_at compares the road's start and
  // finish; with the old value a gate that has just passed the other would face the wrong way.
  road_end = t;
  const Vec2 position = road.eval(t);
  gate->position[0] = position.x;
  gate->position[1] = position.y;
  gate->heading = heading_at(road, road_end);
  set_gate_model(road, t, gate);
  model_set_object_placement(gate);
}

// A new gate of the kind at parameter t of the race road, facing the race direction; its model is
// chosen when it is placed.
EditorSceneryObject* make_gate(const char* kind, float t) {
  const Road& road = race_road();
  const Vec2 point = road.eval(t);
  const float position[2] = {point.x, point.y};
  EditorSceneryObject* gate = new EditorSceneryObject;
  if (!model_init_object_by_name(gate, kind, position, heading_at(road, t))) {
    FATAL("theme %s has no gate model \"%s\"", res_require_current_theme("editor gate").name, kind);
  }
  gate->road_param = t;
  return gate;
}

void replace_end_gate(EditorSceneryObject*& gate, const char* kind, float Road::*end, void (*place)()) {
  Road& road = race_road();
  if (gate) {
    editor_add_dirty_rect(gate->footprint.box);
    // The old gate's parameter overrides the road's value; with no old gate the new one stands at
    // the end the road already holds.
    road.*end = gate->road_param;
    delete gate;
  }
  // The reference is the editor_state field itself, so it must be assigned before place(), which
  // finds the gate through that field.
  gate = make_gate(kind, road.*end);
  place();
  editor_add_dirty_rect(gate->footprint.box);
}

void move_end_gate(EditorSceneryObject* gate, EditorSceneryObject* other, float t, void (*place)(),
                   void (*place_other)()) {
  const float before = gate->road_param;
  editor_add_dirty_rect(gate->footprint.box);
  gate->road_param = t;
  place();
  // The gate has to be placed before it can be tested, as the test needs its new placement. On a
  // conflict, placing it again at the old parameter also restores the road's start or finish, and
  // nothing else has been changed yet.
  if (editor_objects_conflict(gate, other)) {
    gate->road_param = before;
    place();
    return;
  }
  editor_add_dirty_rect(gate->footprint.box);
  // Past the other gate the race runs the other way: that gate turns round too.
  editor_add_dirty_rect(other->footprint.box);
  place_other();
  editor_add_dirty_rect(other->footprint.box);
  // Deleted only once the move stands, so a refused move costs no scenery.
  editor_delete_objects(editor_collect_conflicting_objects(gate));
  // Checkpoints to delete are gathered first, so the set is not erased from while it is being
  // walked. The others are placed again because the race direction may have turned.
  MicroVector<EditorSceneryObject*> crossed(scratch_allocator);
  for (EditorSceneryObject* checkpoint : editor_state.checkpoints) {
    if (editor_objects_conflict(gate, checkpoint)) {
      crossed.append(checkpoint);
    } else {
      editor_place_checkpoint_gate(checkpoint);
    }
  }
  for (EditorSceneryObject* checkpoint : crossed) {
    editor_add_dirty_rect(checkpoint->footprint.box);
    // Cleared before the delete so that the selection does not point at a freed gate.
    if (editor_state.selected_checkpoint == checkpoint) editor_state.selected_checkpoint = nullptr;
    editor_state.checkpoints.erase(checkpoint);
    delete checkpoint;
  }
}

}  // namespace

const char* editor_gate_model_name(int width) {
  static const char* const kModels[] = {"start8.mlz",  "start9.mlz",  "start10.mlz",
                                        "start11.mlz", "start12.mlz", "start13.mlz",
                                        "start14.mlz", "start15.mlz", "start16.mlz"};
  // Width 20 is clamped to 16 and gives index 8, the last model; width 5 gives index 0.
  return kModels[std::clamp(width, kNarrowestGate, kWidestGate) - kNarrowestGate];
}

void editor_place_start_gate() { place_end_gate(editor_state.start_gate, race_road().start); }

void editor_place_finish_gate() { place_end_gate(editor_state.finish_gate, race_road().finish); }

void editor_place_checkpoint_gate(EditorSceneryObject* gate) {
  const Road& road = race_road();
  const float t = gate->road_param;
  const Vec2 centre = road.eval(t);
  const Vec2 tangent = road.tangent(t);
  const float offset = editor_side_offset(gate);
  // (-tangent.y, tangent.x) points left of the tangent: with tangent (1, 0) and offset 3 the gate
  // moves by +3 in y. The tangent is the road's own, not turned by the race direction; only the
  // heading below is.
  gate->position[0] = centre.x - offset * tangent.y;
  gate->position[1] = centre.y + offset * tangent.x;
  gate->heading = std::atan2(tangent.y, tangent.x) - direction_flip(road);
  set_gate_model(road, t, gate);
  model_set_object_placement(gate);
}

void editor_move_start_gate(float t) {
  move_end_gate(editor_state.start_gate, editor_state.finish_gate, t, editor_place_start_gate,
                editor_place_finish_gate);
}

void editor_move_finish_gate(float t) {
  move_end_gate(editor_state.finish_gate, editor_state.start_gate, t, editor_place_finish_gate,
                editor_place_start_gate);
}

void editor_place_start_object() {
  replace_end_gate(editor_state.start_gate, "start", &Road::start, editor_place_start_gate);
}

void editor_place_finish_object() {
  replace_end_gate(editor_state.finish_gate, "cil", &Road::finish, editor_place_finish_gate);
}

EditorSceneryObject* editor_make_checkpoint_gate(float t) {
  EditorSceneryObject* gate = make_gate("check", t);
  editor_place_checkpoint_gate(gate);
  return gate;
}
