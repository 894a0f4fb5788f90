#include "common/editor/drawn_road.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "common/editor/editor_state.h"
#include "common/editor/placement_rules.h"
#include "common/editor/road_scenery.h"
#include "common/geometry/polyline.h"
#include "common/road/road.h"
#include "common/road/road_build.h"
#include "common/road/road_queries.h"
#include "common/track_document/track_document.h"
#include "common/utils/int_range_set.h"
#include "common/vegetation/vegetation_grid.h"
#include "platform/base/log.h"

namespace {

// The forest group new roads are lined with.
constexpr uint8_t kDrawnRoadForestGroup = 1;

// Marks the outline boxes of segments first..last - 1 dirty and, with auto_forest, plants forest
// around those from forest_first on.
void finish_segments(const Road& road, int32_t first, int32_t forest_first, int32_t last) {
  for (int32_t k = std::max(first, 0); k < last; ++k)
    editor_add_dirty_rect(road.segments[k].road_outline.box);
  if (!editor_state.auto_forest) return;
  for (int32_t k = std::max(forest_first, 0); k < last; ++k) {
    const AxisBox& box = road.segments[k].road_outline.box;
    const float m = kEditorDrawnRoadForest;
    const AxisBox grown = {box.min_x - m, box.min_y - m, box.max_x + m, box.max_y + m};
    vegetation_fill_rect(grown, kDrawnRoadForestGroup);
    editor_add_dirty_rect(grown);
  }
}

void extend_road(Road* road, const MicroVector<Vec2>& kept) {
  const auto n = static_cast<int32_t>(kept.size);
  const bool race = road == editor_race_road();
  const auto before = static_cast<int32_t>(road->segments.size);
  if (race) editor_mark_road_range_dirty(*road, before - 2, before - 1);
  for (int32_t k = 1; k < n; ++k) road_append_point(road, kept[k]);
  const auto s = static_cast<int32_t>(road->segments.size);
  road_build_geometry(road, utils_make_int_range_set(std::max(s - n - 2, 0), s));
  finish_segments(*road, s - n - 2, s - n, s);
  if (!race) return;
  // The old end's segments took a new shape: what stands on them follows, and what the new stretch
  // comes near belongs to the road, as after any edit of the race road.
  editor_replace_road_scenery(before - 2, static_cast<int32_t>(road->points.size) - 1);
  editor_mark_road_range_dirty(*road, before - 2, s - 1);
  editor_end_race_road_edit();
}

// The segment under the road position nearest to the point over every road (the first road of
// equal distance), or null when no road has a built segment.
const RoadSegment* nearest_segment(Vec2 point) {
  const RoadSegment* nearest = nullptr;
  float best = std::numeric_limits<float>::infinity();
  for (const Road* road : editor_state.roads) {
    const float t = road_find_nearest_param(*road, point);
    if (t < 0) continue;
    const Vec2 away = road->eval(t) - point;
    const float d = vec2_dot(away, away);
    if (d < best) {
      best = d;
      const auto last = static_cast<int32_t>(road->segments.size) - 1;
      nearest = &road->segments[std::min(static_cast<int32_t>(std::floor(t)), last)];
    }
  }
  return nearest;
}

void add_side_road(const MicroVector<Vec2>& kept) {
  const RoadSegment* model = nearest_segment(kept[0]);
  auto* road = new Road;
  road->secondary = 1;
  for (const Vec2& point : kept) road_append_point(road, point);
  if (model) {
    for (RoadSegment& segment : road->segments) {
      road_copy_name(segment.road_type, model->road_type);
      road_copy_name(segment.left_border, model->left_border);
      road_copy_name(segment.right_border, model->right_border);
      road_copy_name(segment.left_side, model->left_side);
      road_copy_name(segment.right_side, model->right_side);
    }
  }
  const auto s = static_cast<int32_t>(road->segments.size);
  road_build_geometry(road, utils_make_int_range_set(0, s));
  road_update_borders(road, 0, s);
  finish_segments(*road, 0, 0, s);
  editor_state.roads.append(road);
}

// The simplified stroke without repeats: a finger held still keeps its first and last point, the same
// one, and a segment of no length is no road.
MicroVector<Vec2> kept_points() {
  const MicroVector<Vec2> simplified =
      geom_simplify_polyline(editor_state.drawn_points, kEditorDrawnRoadTolerance);
  MicroVector<Vec2> kept;
  for (const Vec2& point : simplified) {
    if (kept.empty() || point.x != kept[kept.size - 1].x || point.y != kept[kept.size - 1].y)
      kept.append(point);
  }
  return kept;
}

}  // namespace

void editor_build_drawn_road() {
  const MicroVector<Vec2> kept = kept_points();
  Road* extended = std::exchange(editor_state.selected_road, nullptr);
  if (kept.size < 2) {
    LOG("editor: a drawn road of %u point(s) makes no road", kept.size);
  } else if (extended) {
    extend_road(extended, kept);
  } else if (editor_state.roads.size >= kTrackMaxRoads) {
    // The track reader refuses a document of more roads: the track could never be opened again.
    LOG("editor: a road past the %u a track holds refused", kTrackMaxRoads);
    editor_notify(&EditorDelegate::editorDidRefuseRoad);
  } else {
    add_side_road(kept);
  }
}
