#include "common/race/race_track_load.h"

#include <algorithm>
#include <thread>
#include <utility>

#include "common/celltree/scratch_arena.h"
#include "common/gfx/gfx_scene.h"
#include "common/ground/ground_draw.h"
#include "common/model/scenery_object.h"
#include "common/model/shadow_batch.h"
#include "common/physics/collision_dispatcher.h"
#include "common/physics/contact_manifold.h"
#include "common/race/race_cars.h"
#include "common/race/race_loop.h"
#include "common/race/race_state.h"
#include "common/race_physics/collider_queue.h"
#include "common/race_physics/race_contacts.h"
#include "common/race_physics/race_world.h"
#include "common/race_scenery/race_movables.h"
#include "common/race_scenery/race_scenery_load.h"
#include "common/race_scenery/race_vegetation.h"
#include "common/race_scenery/track_fx.h"
#include "common/race_view/minimap.h"
#include "common/resources/daytime_config.h"
#include "common/resources/theme.h"
#include "common/road/road.h"
#include "common/road/road_build.h"
#include "common/road/road_json.h"
#include "common/track_document/track_document.h"
#include "common/utils/device.h"
#include "common/vegetation/vegetation_grid.h"
#include "platform/base/log.h"
#include "platform/foundation/notification_center.h"

namespace {

constexpr uint32_t kTreeNodes = 16;
constexpr uint32_t kTreeStack = 256;
constexpr uint32_t kArenaBytes = 307200;

ObjectTree2D* new_object_tree() {
  auto* tree = new ObjectTree2D;
  aabb2d_init(tree, kTreeNodes, kTreeStack);
  return tree;
}

// Steps 3 and 4: every road built, road 0 turned round for a reversed race.
bool load_roads(const Json& document) {
  std::optional<std::vector<const Json*>> dictionaries = track_document_roads(document);
  if (!dictionaries) return false;
  for (size_t i = 0; i < dictionaries->size(); ++i) {
    Road* road = new Road;
    race_state.roads.append(road);
    const Json& dictionary = *(*dictionaries)[i];
    if (!(i == 0 ? road_load_main_json(dictionary, road) : road_load_json(dictionary, road))) {
      LOG("track: road %zu refused", i);
      return false;
    }
    if (!road_check_surface_names(*road, current_theme)) {
      LOG("track: road %zu names surfaces theme %s lacks", i, current_theme->name);
      return false;
    }
  }
  // A race needs both gates of its main road; a gate off the road reads as none.
  const Road& main_road = *race_state.roads[0];
  if (main_road.start < 0 || main_road.finish < 0) {
    LOG("track: the main road has no start or no finish");
    return false;
  }
  for (Road* road : race_state.roads) {
    for (RoadSegment& segment : road->segments) segment.dirty = 1;
    road_rebuild_dirty(road);
  }
  if (race_state.host.call(&RaceHost::getRaceDirection) == 2) {
    Road& road = *race_state.roads[0];
    std::swap(road.start, road.finish);
    std::reverse(road.checkpoints.begin(), road.checkpoints.end());
  }
  return true;
}

// Step 6: one collider per run of hill segments, reaching to the segment after the run.
void queue_hill_colliders(ColliderQueue* queue) {
  VertexWeldMap* map = phys_weld_map_create();
  for (const Road* road : race_state.roads) {
    const uint32_t n = road->segments.size;
    for (uint32_t first = 0; first < n;) {
      if (road->segments[first].level == 0) {
        ++first;
        continue;
      }
      uint32_t end = first;
      while (end < n && road->segments[end].level != 0) ++end;
      phys_build_road_range(queue, map, first, std::min(end, n - 1), road);
      first = end;
    }
  }
  phys_weld_map_destroy(map);
}

// The road colliders' trees and edge angles are made on worker threads while the ground, the track's
// effects and the vegetation are built; the colliders enter the world where a single thread would add
// them. What never entered it goes with the load.
struct RoadColliders {
  ColliderQueue* queue = phys_collider_queue_create();
  uint32_t hills = 0;

  RoadColliders() {
    queue_hill_colliders(queue);
    hills = phys_collider_queue_size(queue);
    phys_build_road_colliders(queue, race_state.roads.data, race_state.roads.size);
    phys_collider_queue_start(queue);
  }
  ~RoadColliders() { phys_collider_queue_destroy(queue); }
  RoadColliders(const RoadColliders&) = delete;
  RoadColliders& operator=(const RoadColliders&) = delete;
};

// Step 7.
void build_segment_trees() {
  for (const Road* road : race_state.roads) {
    auto* tree = new SegmentTree2D;
    aabb2d_init(tree, kTreeNodes, kTreeStack);
    for (uint32_t i = 0; i < road->segments.size; ++i)
      aabb2d_insert(tree, aabb2d_fatten(road->segments[i].road_outline.box, kTreeLeafMargin),
                    static_cast<int32_t>(i));
    race_state.segment_trees.append(tree);
  }
}

// After the track's drawing is built, the road's vertex lists only serve the bridge colliders and the
// shadows cast onto hills and by bridges: the rest go early, before the scene's batches pile up.
void release_lists_only_drawn() {
  for (Road* road : race_state.roads) {
    for (RoadSegment& s : road->segments) {
      for (MicroVector<RoadVertex>* list : {&s.road_blend_mesh, &s.left_border_mesh, &s.right_border_mesh,
                                            &s.left_side_blend_mesh, &s.right_side_blend_mesh}) {
        list->destroy();
      }
      if (s.level != 0 || s.bridge != 0 || s.auto_bridge != 0) continue;
      for (MicroVector<RoadVertex>* list : {&s.road_mesh, &s.left_side_mesh, &s.right_side_mesh})
        list->destroy();
    }
  }
}

// The road's arc tables are final now: each keeps only its entries' room (thousands of them, each
// built in room for the usual depth).
void fit_arc_tables(Road* road) {
  for (MicroVector<ArcTableEntry>& table : road->arctables) {
    if (table.capacity == table.size) continue;
    MicroVector<ArcTableEntry> fitted;
    fitted.assign(table);
    table = std::move(fitted);
  }
}

bool load(const Json& document) {
  gfx_reset_state();
  gfx_set_sun_direction(res_current_daytime_config().light_vertical_angle,
                        track_document_light_angle(document));

  race_state.saved_hill_slope_rings = hill_slope_rings;
  hill_slope_rings = isAppleTV ? 11 : 5;
  race_state.track_loaded = true;
  if (!load_roads(document)) return false;
  RoadColliders colliders;

  phys_init();
  race_state.ground_plane = phys_add_ground_plane();
  phys_contact_added_callback = race_contact_added;
  phys_contact_processed_callback = race_contact_processed;
  phys_near_callback_function = race_near_callback;
  shadow_ground_height = phys_query_ground_height;
  build_segment_trees();
  race_state.minimap = new RaceMinimap;
  minimap_create(race_state.minimap, race_state.roads);

  ScratchArena arena;
  scratch_arena_init(&arena, kArenaBytes);
  race_state.ground.destroy();
  race_state.ground = ground_build_race_mesh(200, track_document_text(document, "decals"), &arena);
  race_state.track_fx = track_fx_create(new TrackFx, race_state.roads.data, race_state.roads.size, &arena);
  scratch_arena_destroy(&arena);
  release_lists_only_drawn();
  phys_collider_queue_add_to_world(colliders.queue, colliders.hills);

  race_state.vegetation_tree = new_object_tree();
  race_state.movable_tree = new_object_tree();
  {
    // The trees off the roads are sorted out on a worker while the cars and the HUDs are made, which
    // read neither the trees nor their tree.
    std::jthread filtering;
    if (const char* coverage = track_document_text(document, "vegetation_coverage")) {
      filtering = std::jthread(
          [trees = vegetation_load_race_objects(coverage)]() mutable { race_filter_vegetation(&trees); });
    }
    race_create_player_slots();
    race_create_huds();
  }

  RaceGates gates;
  if (!race_load_scenery(document, &gates)) return false;
  phys_collider_queue_add_to_world(colliders.queue, phys_collider_queue_size(colliders.queue));
  race_build_static_physics(gates);
  if (!race_build_scene_batches()) return false;
  race_free_batched_objects();
  for (Road* road : race_state.roads) {
    road_release_meshes(road);
    fit_arc_tables(road);
  }
  // The controls' scheme and layout, and the cars' tilt steering, as the race screen has them now.
  race_apply_control_type();
  return true;
}

}  // namespace

bool race_load_track() {
  std::shared_ptr<const Json> document = race_state.track.lock();
  if (!document) {
    LOG("track: the track document is gone");
    return false;
  }
  if (!load(*document)) {
    race_unload_track();
    return false;
  }
  NotificationCenter::defaultCenter().postNotificationName("kGameBuiltPhysicsAndGeometryNotification");
  return true;
}
