#include "common/editor/race_road_attach.h"

#include <cmath>
#include <limits>

#include "common/editor/editor_state.h"
#include "common/editor/placement_rules.h"
#include "common/road/road.h"
#include "common/road/road_queries.h"

namespace {

void attach_at(EditorSceneryObject* object, float (*nearest_param)(const Road&, Vec2)) {
  object->road_param = -1;
  const Road* road = editor_race_road();
  if (!road || editor_is_railroad_piece(object) || editor_snaps_on_railroad(object)) return;
  const Vec2 position = {object->position[0], object->position[1]};
  const float t = nearest_param(*road, position);
  if (t < 0) return;
  const Vec2 centre = road->eval(t);
  if (editor_footprint_distance(object->footprint, centre) >= kEditorAttachDistance) return;
  const Vec2 away = position - centre;
  const float distance = std::sqrt(vec2_dot(away, away));
  object->road_param = t;
  editor_side_offset(object) = vec2_cross(road->tangent(t), away) < 0 ? -distance : distance;
}

float visible_param(const Road&, Vec2 point) { return editor_find_race_road_param(point); }

}  // namespace

void editor_attach_to_race_road_full(EditorSceneryObject* object) {
  attach_at(object, road_find_nearest_param);
  model_set_object_placement(object);
}

void editor_attach_to_race_road(EditorSceneryObject* object) {
  if (editor_state.visible_segments.count == 0) {
    editor_attach_to_race_road_full(object);
    return;
  }
  attach_at(object, visible_param);
  model_set_object_placement(object);
}

void editor_follow_race_road(EditorSceneryObject* object) {
  if (!editor_state.auto_move_scenery) {
    editor_attach_to_race_road_full(object);
    return;
  }
  const Road* road = editor_race_road();
  if (road && object->road_param >= 0) {
    const Vec2 centre = road->eval(object->road_param);
    const Vec2 tangent = road->tangent(object->road_param);
    const float offset = editor_side_offset(object);
    object->position[0] = centre.x - offset * tangent.y;
    object->position[1] = centre.y + offset * tangent.x;
    if (object->face_to_road) object->heading = std::atan2(tangent.y, tangent.x);
  }
  model_set_object_placement(object);
}

float editor_find_race_road_param(Vec2 point) {
  const Road* road = editor_race_road();
  float best_distance = std::numeric_limits<float>::max();
  float best = -1;
  if (!road) return best;
  for (const SegmentPair& pair : editor_state.visible_segments) {
    if (pair.road != 0) continue;
    const float t = road_project_on_segment(*road, pair.segment, point);
    if (t < 0) continue;
    const Vec2 away = road->eval(t) - point;
    const float distance = vec2_dot(away, away);
    if (distance < best_distance) {
      best_distance = distance;
      best = t;
    }
  }
  return best;
}
