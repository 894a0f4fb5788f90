#include "common/editor/road_point_edits.h"

#include <algorithm>
#include <cmath>

#include "common/editor/editor_state.h"
#include "common/editor/placement_rules.h"
#include "common/editor/road_scenery.h"
#include "common/road/road.h"
#include "common/road/road_build.h"
#include "common/utils/int_range_set.h"
#include "platform/base/log.h"

namespace {

// The segments on each side of a changed point whose shape follows it.
constexpr int32_t kReach = 2;

void build_segments(Road* road, int32_t first, int32_t end) {
  road_build_geometry(road, utils_make_int_range_set(std::max(first, 0), end));
}

int32_t last_point(const Road& road) { return static_cast<int32_t>(road.points.size) - 1; }

// Gives every road parameter on the race road (gates, checkpoints, placed objects) its new value.
template <typename Renumber>
void renumber_race_scenery(Renumber renumber) {
  for (EditorSceneryObject* gate : {editor_state.start_gate, editor_state.finish_gate}) {
    if (gate) gate->road_param = renumber(gate->road_param);
  }
  for (EditorSceneryObject* checkpoint : editor_state.checkpoints) {
    checkpoint->road_param = renumber(checkpoint->road_param);
  }
  for (EditorSceneryObject* object : editor_state.objects) object->road_param = renumber(object->road_param);
}

// The race road changed from segment first on: its scenery is placed again, what no longer fits is
// deleted and what stays is attached again.
void replace_race_scenery(const Road& road, int32_t first) {
  editor_replace_road_scenery(first, last_point(road));
  editor_end_race_road_edit();
}

// Objects and checkpoints that a shortened race road no longer reaches.
void drop_scenery_off_road(const Road& road) {
  const float end = static_cast<float>(last_point(road));
  MicroVector<EditorSceneryObject*> beyond(scratch_allocator);
  for (EditorSceneryObject* object : editor_state.objects) {
    if (object->road_param > end) beyond.append(object);
    // A place on the removed first segment is no place on the road any more.
    if (object->road_param < 0) object->road_param = -1;
  }
  editor_delete_objects(beyond);
  MicroVector<EditorSceneryObject*> off(scratch_allocator);
  for (EditorSceneryObject* checkpoint : editor_state.checkpoints) {
    if (checkpoint->road_param < 0 || checkpoint->road_param > end) off.append(checkpoint);
  }
  for (EditorSceneryObject* checkpoint : off) {
    editor_add_dirty_rect(checkpoint->footprint.box);
    if (editor_state.selected_checkpoint == checkpoint) editor_state.selected_checkpoint = nullptr;
    editor_state.checkpoints.erase(checkpoint);
    delete checkpoint;
  }
}

void delete_road(Road* road) {
  MicroVector<Road*>& roads = editor_state.roads;
  for (uint32_t k = 1; k < roads.size; ++k) {
    if (roads[k] != road) continue;
    roads[k] = roads[roads.size - 1];
    roads.remove_at(roads.size - 1);
    break;
  }
  if (editor_state.selected_road == road) {
    editor_state.selected_road = nullptr;
    editor_state.selected_point = -1;
  }
  // The pairs name roads by index, and a road has moved: nothing of the last frame is known now.
  editor_state.visible_segments.clear();
  road_destroy(road);
  delete road;
}

}  // namespace

float editor_param_after_insert(float q, int32_t i, float f) {
  const float low = static_cast<float>(i);
  if (q > low + 1) return q + 1;
  if (q <= low) return q;
  if (q <= low + f) return low + (q - low) / f;
  return low + 1 + (q - low - f) / (1 - f);
}

float editor_param_after_removal(float q, int32_t i) {
  const float at = static_cast<float>(i);
  if (q > at + 1) return q - 1;
  if (q <= at - 1) return q;
  return at - 0.5f + (q - at) / 2;
}

bool editor_insert_road_point(Road* road, float t) {
  if (road->segments.empty()) return false;
  const int32_t i =
      std::min(static_cast<int32_t>(std::floor(t)), static_cast<int32_t>(road->segments.size) - 1);
  const float f = t - static_cast<float>(i);
  if (f < kEditorNearestSplit || f > 1 - kEditorNearestSplit) {
    LOG("editor: no point inserted at %.5f, too near a control point", static_cast<double>(t));
    return false;
  }
  editor_mark_road_range_dirty(*road, i - kReach, i + kReach + 1);
  road_insert_point(road, static_cast<uint32_t>(i + 1), road->eval(t));
  build_segments(road, i - kReach, i + kReach + 1);
  editor_mark_road_range_dirty(*road, i - kReach, i + kReach + 1);
  if (road == editor_race_road()) {
    renumber_race_scenery([i, f](float q) { return editor_param_after_insert(q, i, f); });
    replace_race_scenery(*road, i - kReach);
  }
  return true;
}

void editor_delete_road_point(Road* road, int32_t i) {
  editor_mark_road_range_dirty(*road, i - kReach, i + kReach);
  for (RoadSegment& segment : road->segments) segment.selected = 0;
  // A side road of one point (which loading allows) goes whole too, never leaving a road of none.
  if (road->secondary && road->points.size <= 2) {
    delete_road(road);
    return;
  }
  road_remove_point(road, static_cast<uint32_t>(i));
  build_segments(road, i - kReach, i + kReach);
  editor_mark_road_range_dirty(*road, i - kReach, i + kReach);
  if (road != editor_race_road()) return;
  renumber_race_scenery([i](float q) { return editor_param_after_removal(q, i); });
  drop_scenery_off_road(*road);
  replace_race_scenery(*road, i - kReach);
}

void editor_set_straight(Road* road, int32_t i, bool straight) {
  SplinePoint* points = road->points.data;
  if ((points[i].straight != 0) == straight) return;
  editor_mark_road_range_dirty(*road, i - kReach, i + kReach);
  points[i].straight = straight ? 1 : 0;
  if (straight && i > 0) points[i - 1].straight = 0;
  if (straight && i + 1 < static_cast<int32_t>(road->points.size)) points[i + 1].straight = 0;
  road->calchandles();
  road_update_borders(road, i - kReach, i + kReach + 1);
  build_segments(road, i - kReach, i + kReach);
  editor_mark_road_range_dirty(*road, i - kReach, i + kReach);
  if (road == editor_race_road()) {
    // The handles of points i - 1 to i + 2 changed, so segment i + 2 too: what stands on it follows.
    editor_replace_road_scenery(i - kReach, i + kReach + 1);
    editor_end_race_road_edit();
  }
}
