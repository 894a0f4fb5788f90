#include "common/editor/race_road_attach.h"

#include <cmath>
#include <limits>

#include "common/editor/editor_state.h"
#include "common/editor/placement_rules.h"
#include "common/road/road.h"
#include "common/road/road_queries.h"

namespace {

// The nearest centreline point of the race road to a point among the segments offered to it, in the
// order offered (an earlier one keeps a tie).
struct NearestPoint {
  Vec2 point;
  float distance = std::numeric_limits<float>::infinity();  // squared
  float param = -1;

  void consider(const Road& road, uint32_t segment) {
    const float t = road_project_on_segment(road, segment, point);
    if (t < 0) return;
    const Vec2 away = road.eval(t) - point;
    const float d = vec2_dot(away, away);
    if (d < distance) {
      distance = d;
      param = t;
    }
  }
};

// The nearest centreline point over the whole road, as road_find_nearest_param finds it, or -1 when
// it lies reach or farther away: segments whose outline box lies that far are skipped, as their
// points lie farther still.
float nearest_param_within(const Road& road, Vec2 point, float reach) {
  NearestPoint nearest{point};
  for (uint32_t s = 0; s < road.segments.size; ++s) {
    const AxisBox& box = road.segments[s].road_outline.box;
    if (point.x < box.min_x - reach || point.x > box.max_x + reach || point.y < box.min_y - reach ||
        point.y > box.max_y + reach) {
      continue;
    }
    nearest.consider(road, s);
  }
  return nearest.param;
}

// Attaches the object from the race-road parameter that find gives for its position: the nearest
// point, or -1 when none lies within the given reach (beyond it the footprint is too far anyway).
void attach_at(EditorSceneryObject* object, float (*find)(const Road&, Vec2, float)) {
  object->road_param = -1;
  const Road* road = editor_race_road();
  if (!road || editor_is_railroad_piece(object) || editor_snaps_on_railroad(object)) return;
  const Vec2 position = {object->position[0], object->position[1]};
  const OrientedRect& footprint = object->footprint;
  const Vec2 off_centre = footprint.centre - position;
  // No point farther from the position than this comes within the attach distance of the footprint.
  const float reach = kEditorAttachDistance + std::sqrt(vec2_dot(off_centre, off_centre)) +
                      std::sqrt(footprint.hx * footprint.hx + footprint.hy * footprint.hy);
  const float t = find(*road, position, reach);
  if (t < 0) return;
  const Vec2 centre = road->eval(t);
  if (editor_footprint_distance(footprint, centre) >= kEditorAttachDistance) return;
  const Vec2 away = position - centre;
  const float distance = std::sqrt(vec2_dot(away, away));
  object->road_param = t;
  editor_side_offset(object) = vec2_cross(road->tangent(t), away) < 0 ? -distance : distance;
}

float visible_param(const Road&, Vec2 point, float) { return editor_find_race_road_param(point); }

}  // namespace

void editor_attach_to_race_road_full(EditorSceneryObject* object) {
  attach_at(object, nearest_param_within);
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
  if (!road) return -1;
  NearestPoint nearest{point};
  for (const SegmentPair& pair : editor_state.visible_segments) {
    if (pair.road == 0) nearest.consider(*road, pair.segment);
  }
  return nearest.param;
}
