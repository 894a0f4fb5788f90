/*
 * Brings the track into a consistent state and then serialises it. Objects under bridges and
 * checkpoints outside the race go first, since both steps change what is saved and what is dirty;
 * the rebuild follows, and only then are roads, scenery, area and grids read. Building a document
 * therefore alters the live editor state as well as reading it.
 */
#include "common/editor/track_document_writer.h"

#include <algorithm>
#include <vector>

#include "common/editor/editor_state.h"
#include "common/editor/placement_rules.h"
#include "common/editor/power_lines.h"
#include "common/ground/ground_grid.h"
#include "common/resources/theme.h"
#include "common/resources/track_area.h"
#include "common/road/road.h"
#include "common/road/road_json.h"
#include "common/track_document/track_document.h"
#include "common/vegetation/vegetation_grid.h"
#include "platform/base/json.h"
#include "platform/base/log.h"

namespace {

// The objects of the segment's bridge deck that stand on it.
MicroVector<EditorSceneryObject*> objects_under(const Road& road, uint32_t index) {
  const RoadSegment& segment = road.segments[index];
  MicroVector<EditorSceneryObject*> under(scratch_allocator);
  // Half the segment's clearance is the limit, and an object exactly at it stays; a negative
  // distance is skipped too.
  const float reach = editor_segment_clearance(segment) / 2;
  for (EditorSceneryObject* object :
       editor_object_tree_query(editor_state.object_tree, segment.road_outline.box)) {
    if (editor_is_railroad_piece(object)) continue;
    if (!geom_test_obb_overlap(object->footprint, segment.road_outline)) continue;
    const float distance = editor_distance_to_segment(road, index, object);
    if (distance >= 0 && distance < reach) under.append(object);
  }
  return under;
}

void delete_objects_under_bridges() {
  uint32_t deleted = 0;
  for (const Road* road : editor_state.roads) {
    for (uint32_t i = 0; i < road->segments.size; ++i) {
      const RoadSegment& segment = road->segments[i];
      if (!segment.auto_bridge && !segment.bridge) continue;
      // The matches are gathered in a list of their own before any is deleted, so the tree query
      // is finished by the time objects go.
      MicroVector<EditorSceneryObject*> under = objects_under(*road, i);
      deleted += under.size;
      editor_delete_objects(under);
    }
  }
  // With nothing removed the wires are still right, so restringing is skipped.
  if (deleted == 0) return;
  LOG("promazano %d objektu z pod mostu.", static_cast<int>(deleted));
  // The wires were strung before the commit; a pole gone from under a bridge takes its wires along.
  editor_update_power_lines();
}

// Road 0 takes the gates' parameters and the checkpoints within the race stretch; the others go.
void collect_race_gates() {
  Road* race = editor_race_road();
  race->start = editor_state.start_gate->road_param;
  race->finish = editor_state.finish_gate->road_param;
  // The list is rebuilt from the editor's set on every call, so repeated calls add no duplicates.
  race->checkpoints.clear();
  // A race may run against the road's parameter: start 12 and finish 3 give the range 3 to 12. A
  // checkpoint at exactly 12 is kept, one at 14 is removed.
  const float low = std::min(race->start, race->finish);
  const float high = std::max(race->start, race->finish);
  // Removal waits for a second loop, because erasing from the set during the walk over it would
  // disturb the iteration.
  MicroVector<EditorSceneryObject*> outside(scratch_allocator);
  for (EditorSceneryObject* checkpoint : editor_state.checkpoints) {
    const float t = checkpoint->road_param;
    if (t >= low && t <= high) {
      race->checkpoints.append(t);
    } else {
      outside.append(checkpoint);
    }
  }
  for (EditorSceneryObject* checkpoint : outside) {
    editor_add_dirty_rect(checkpoint->footprint.box);
    // The selection is dropped before the delete so that it does not dangle; the footprint is read
    // first for the same reason.
    if (editor_state.selected_checkpoint == checkpoint) editor_state.selected_checkpoint = nullptr;
    editor_state.checkpoints.erase(checkpoint);
    delete checkpoint;
  }
}

// The placed objects by x, then y; objects at the same place keep the order they were added in.
std::vector<SceneryRecord> scenery_records() {
  std::vector<SceneryRecord> records;
  records.reserve(editor_state.objects.size());
  for (const EditorSceneryObject* object : editor_state.objects) {
    SceneryRecord record =
        scenery_record_make(object->name, object->position[0], object->position[1], object->heading);
    record.flag = object->face_to_road ? 1 : 0;
    records.push_back(record);
  }
  // Records at (1, 5), (1, 2) and (0, 9) come out as (0, 9), (1, 2), (1, 5). A stable sort is
  // needed for the ties, which std::sort could reorder.
  std::stable_sort(records.begin(), records.end(), [](const SceneryRecord& a, const SceneryRecord& b) {
    return a.x < b.x || (a.x == b.x && a.y < b.y);
  });
  return records;
}

}  // namespace

Json editor_build_track_document() {
  // Runs before the rebuild so that the areas these two steps mark dirty are covered by it.
  delete_objects_under_bridges();
  collect_race_gates();
  editor_rebuild_dirty_regions();

  const Theme& theme = res_require_current_theme("editor track document");
  Json document = Json::object();
  Json roads = Json::array();
  // Roads keep their list order, and the race road already carries its start, finish and
  // checkpoints from collect_race_gates.
  for (Road* road : editor_state.roads) roads.push_back(road_save_json(road));
  document["road"] = std::move(roads);
  track_document_set_scenery(document, scenery_records());
  // An index outside the theme's list yields an empty name here, whereas
  // editor_area_surface_texture treats the same case as fatal.
  const char* surface =
      area_surface_index >= 0 && static_cast<uint32_t>(area_surface_index) < theme.surfaces.size
          ? theme.surfaces[area_surface_index].name
          : "";
  document["area"] = Json::array({area_width, area_height, surface});
  document["vegetation_coverage"] = vegetation_encode_grid();
  document["decals"] = ground_encode_grid();
  document["theme"] = theme.name;
  document["horiz_light_angle"] = editor_state.sun_angle;
  return document;
}
