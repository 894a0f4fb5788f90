#include "common/editor/race_road_attach.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/editor/editor_state.h"
#include "common/editor/placement_rules.h"
#include "common/road/road.h"
#include "common/road/road_queries.h"

namespace {

// The secant steps on a segment's curve and the first step's length, in road parameter.
constexpr int kFootSteps = 6;
constexpr float kFootStep = 1e-3f;

// The foot of the point on the curve of the segment, from the foot on its chord samples: those lie up
// to a few tenths of a unit off, and an object attached there would move when it follows the road
// although the road did not change. A few secant steps on the distance's slope find the curve's own
// nearest point, where the object lies on the road's normal; a step that leads farther is not taken.
float foot_on_curve(const Road& road, uint32_t segment, Vec2 point, float t) {
  const float low = static_cast<float>(segment);
  const float high = low + 1;
  auto slope = [&](float u) { return vec2_dot(road.eval(u) - point, road.tangent(u)); };
  auto squared = [&](float u) {
    const Vec2 away = road.eval(u) - point;
    return vec2_dot(away, away);
  };
  float a = t;
  float b = t + kFootStep <= high ? t + kFootStep : t - kFootStep;
  float slope_a = slope(a);
  float slope_b = slope(b);
  for (int i = 0; i < kFootSteps && slope_b != slope_a; ++i) {
    const float next = std::clamp(b - slope_b * (b - a) / (slope_b - slope_a), low, high);
    a = b;
    slope_a = slope_b;
    b = next;
    slope_b = slope(b);
  }
  return squared(b) <= squared(t) ? b : t;
}

// The nearest centreline point of the race road to a point among the segments offered to it, in the
// order offered (an earlier one keeps a tie); on the curve itself when on_curve is set, else on the
// chord samples.
struct NearestCentrelinePoint {
  Vec2 point;
  bool on_curve = false;
  float distance = std::numeric_limits<float>::infinity();  // squared
  float param = -1;

  void consider(const Road& road, uint32_t segment) {
    float t = road_project_on_segment(road, segment, point);
    if (t < 0) return;
    if (on_curve) t = foot_on_curve(road, segment, point, t);
    const Vec2 away = road.eval(t) - point;
    const float d = vec2_dot(away, away);
    if (d < distance) {
      distance = d;
      param = t;
    }
  }
};

// The nearest point of the whole road's curve, or -1 when it lies reach or farther away: segments
// whose outline box lies that far are skipped, as their points lie farther still.
float nearest_param_within(const Road& road, Vec2 point, float reach) {
  NearestCentrelinePoint nearest{point, true};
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

}  // namespace

void editor_attach_to_race_road(EditorSceneryObject* object) {
  // The footprint first: the object may have moved or turned since it was last placed, and the
  // attach distance is measured from where it stands now.
  model_set_object_placement(object);
  attach_at(object, nearest_param_within);
}

void editor_follow_race_road(EditorSceneryObject* object) {
  const Road* road = editor_race_road();
  if (!editor_state.auto_move_scenery) {
    editor_attach_to_race_road(object);
    return;
  }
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

void editor_attach_all_to_race_road() {
  for (EditorSceneryObject* object : editor_state.objects) editor_attach_to_race_road(object);
}

float editor_find_race_road_param(Vec2 point) {
  const Road* road = editor_race_road();
  if (!road) return -1;
  NearestCentrelinePoint nearest{point};
  for (const SegmentPair& pair : editor_state.visible_segments) {
    if (pair.road == 0) nearest.consider(*road, pair.segment);
  }
  return nearest.param;
}
