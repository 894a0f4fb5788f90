/*
 * Turns a track document into the editor's live track in two stages. Reading fills a local
 * ReadTrack, whose smart pointers free the partial result if anything is refused; after a full
 * read the old track is cleared and ownership passes to editor_state. Roads are handed over first,
 * because objects attach to the race road and the gates are placed from its checkpoints. From then
 * on editor_state holds the roads and objects as raw pointers, and editor_clear_track frees them.
 */
#include "common/editor/track_load.h"

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "common/editor/editor_state.h"
#include "common/editor/gates.h"
#include "common/editor/placement_rules.h"
#include "common/editor/power_lines.h"
#include "common/editor/race_road_attach.h"
#include "common/gfx/gfx_scene.h"
#include "common/ground/ground_grid.h"
#include "common/resources/daytime_config.h"
#include "common/resources/theme.h"
#include "common/resources/track_area.h"
#include "common/road/road_build.h"
#include "common/road/road_json.h"
#include "common/track_document/track_document.h"
#include "common/utils/int_range_set.h"
#include "common/vegetation/vegetation_grid.h"
#include "platform/base/json.h"
#include "platform/base/log.h"

namespace {

// The hill grid rings the road builder makes while the editor runs.
constexpr int32_t kEditorHillRings = 2;

// road_destroy needs the Road still allocated, so it runs before delete. editor_clear_track
// applies the same deleter to roads already released into editor_state.
struct RoadDeleter {
  void operator()(Road* road) const {
    road_destroy(road);
    delete road;
  }
};
using RoadPtr = std::unique_ptr<Road, RoadDeleter>;
using ObjectPtr = std::unique_ptr<EditorSceneryObject>;

// What a document holds, read in full before the editor's track is touched: a document refused
// halfway leaves nothing behind.
struct ReadTrack {
  std::vector<RoadPtr> roads;
  std::vector<ObjectPtr> objects;
};

bool read_roads(const Json& document, ReadTrack* track) {
  const std::optional<std::vector<const Json*>> dictionaries = track_document_roads(document);
  if (!dictionaries) return false;
  for (size_t i = 0; i < dictionaries->size(); ++i) {
    RoadPtr road(new Road);
    // The first dictionary is the main road and has its own loader; the others go through
    // road_load_json.
    const bool read = i == 0 ? road_load_main_json(*(*dictionaries)[i], road.get())
                             : road_load_json(*(*dictionaries)[i], road.get());
    if (!read || !road_check_surface_names(*road, current_theme)) {
      LOG("editor: road %zu of the track refused", i);
      return false;
    }
    track->roads.push_back(std::move(road));
  }
  return true;
}

// The placed objects of "scenery"; an absent or empty text holds none.
bool read_objects(const Json& document, ReadTrack* track) {
  const auto it = document.find("scenery");
  if (it == document.end()) return true;
  if (!it->is_string()) {
    LOG("editor: \"scenery\" is not a text");
    return false;
  }
  if (it->get_ref<const std::string&>().empty()) return true;
  const std::optional<SceneryBlob> blob = track_document_scenery(document);
  if (!blob) return false;
  for (const SceneryRecord& record : blob->records) {
    ObjectPtr object(new EditorSceneryObject);
    const float position[2] = {record.x, record.y};
    if (!model_init_object_by_name(object.get(), record.name, position, record.angle)) return false;
    // A version 0 blob leaves face_to_road as the object's initialisation set it; in other
    // versions a flag of 1 sets it and any other value clears it.
    if (blob->version != 0) object->face_to_road = record.flag == 1;
    track->objects.push_back(std::move(object));
  }
  return true;
}

void take_roads(ReadTrack* track) {
  // Set ahead of the loop so that each road's geometry is built with the editor's ring count.
  hill_slope_rings = kEditorHillRings;
  for (RoadPtr& road : track->roads) {
    MicroHashSet every_segment = utils_make_int_range_set(0, static_cast<int32_t>(road->segments.size));
    road_build_geometry(road.get(), every_segment);
    editor_state.roads.append(road.release());
  }
}

// The selected pointers may refer to roads and objects that editor_clear_track has just deleted,
// so keeping them would leave them dangling.
void reset_selections() {
  editor_state.selected_road = nullptr;
  editor_state.selected_checkpoint = nullptr;
  editor_state.selected_object = nullptr;
  editor_state.selected_point = -1;
  editor_state.rotating_object = false;
  editor_state.edge_side = 0;
  editor_state.ground_brush = 0;
  editor_state.drawn_points.clear();
  editor_state.object_eraser = false;
  editor_state.forest_kind = 0;
  editor_state.forest_brush = 0;
  editor_state.object_kind[0] = 0;
}

// Overwrites object_tree without freeing the old one, so editor_clear_track must have run. Each
// object is owned through editor_state.objects from here; the tree is a second index over the same
// pointers.
void take_objects(ReadTrack* track) {
  editor_state.object_tree = editor_object_tree_create();
  editor_state.area_bound_objects = res_build_area_bounds_editor();
  for (ObjectPtr& object : track->objects) {
    EditorSceneryObject* placed = object.release();
    editor_state.objects.insert(placed);
    editor_attach_to_race_road(placed);
    editor_object_tree_insert(editor_state.object_tree, placed);
  }
}

// Needs the race road in editor_state. The checkpoint objects are all in the set before the last
// loop places their gates.
void place_gates() {
  editor_place_start_object();
  editor_place_finish_object();
  for (float t : editor_race_road()->checkpoints) {
    EditorSceneryObject* checkpoint = editor_make_checkpoint_gate(t);
    editor_add_dirty_rect(checkpoint->footprint.box);
    editor_state.checkpoints.insert(checkpoint);
  }
  editor_place_start_gate();
  editor_place_finish_gate();
  for (EditorSceneryObject* checkpoint : editor_state.checkpoints) editor_place_checkpoint_gate(checkpoint);
}

void delete_all(OrderedObjectSet& set) {
  for (EditorSceneryObject* object : set) delete object;
  set.clear();
}

}  // namespace

// The tree goes first, while the objects it was given still exist. An object must sit in just one
// of the sets, since each set deletes its members. The gate pointers are nulled so that a second
// clear does not delete them again.
void editor_clear_track() {
  editor_object_tree_destroy(editor_state.object_tree);
  editor_state.object_tree = nullptr;
  delete_all(editor_state.objects);
  delete_all(editor_state.pending_delete_objects);
  delete_all(editor_state.pending_delete_checkpoints);
  delete_all(editor_state.checkpoints);
  delete editor_state.start_gate;
  delete editor_state.finish_gate;
  editor_state.start_gate = nullptr;
  editor_state.finish_gate = nullptr;
  for (EditorSceneryObject* object : editor_state.area_bound_objects) delete object;
  editor_state.area_bound_objects.clear();
  for (Road* road : editor_state.roads) RoadDeleter()(road);
  editor_state.roads.clear();
  reset_selections();
  editor_state.dirty_rects.clear();
}

bool editor_load_track(const Json& document) {
  ReadTrack track;
  if (!read_roads(document, &track) || !read_objects(document, &track)) {
    LOG("editor: track document refused");
    editor_clear_track();
    return false;
  }
  editor_state.sun_angle = track_document_light_angle(document);
  gfx_set_sun_direction(res_current_daytime_config().light_vertical_angle, editor_state.sun_angle);
  vegetation_load_editor(track_document_text(document, "vegetation_coverage"));
  ground_init(track_document_text(document, "decals"));

  editor_clear_track();
  take_roads(&track);
  take_objects(&track);
  place_gates();
  vegetation_create_all_objects();
  // Poles turn across their wires before anything settles on the ground they cover.
  editor_update_power_lines();
  editor_settle_track();
  // Placing the gates queued dirty rects; the track has just been built as a whole, so the queue
  // is emptied before the delegate is told.
  editor_state.dirty_rects.clear();
  editor_notify(&EditorDelegate::editorDidChangeTrack);
  return true;
}
