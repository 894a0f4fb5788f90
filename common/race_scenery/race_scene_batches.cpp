#include "common/race_scenery/race_scene_batches.h"

#include <vector>

#include "common/celltree/scratch_arena.h"
#include "common/gfx/gfx_state.h"
#include "common/mesh/mesh.h"
#include "common/mesh/shadow_volume.h"
#include "common/model/scenery_batch.h"
#include "common/model/scenery_object.h"
#include "common/model/shadow_batch.h"
#include "common/model/wire_batch.h"
#include "common/race/race_state.h"
#include "common/race_car/car_draw.h"
#include "common/resources/daytime.h"
#include "common/resources/daytime_config.h"
#include "common/road/road.h"

namespace {

constexpr uint32_t kArenaBytes = 307200;
constexpr int kSpriteCell = 100;
constexpr int kBlobCell = 180;
constexpr int kSceneryCell = 60;
constexpr int kVolumeCell = 60;

RaceSceneBatches& batches() { return race_state.scene_batches; }

std::vector<SceneryObject*> vegetation() {
  std::vector<SceneryObject*> trees;
  ObjectTree2D* tree = race_state.vegetation_tree;
  if (!tree) return trees;
  for (uint32_t node = 0; node < tree->node_capacity; ++node) {
    if (tree->nodes[node].height == 0 && tree->nodes[node].payload)
      trees.push_back(static_cast<SceneryObject*>(tree->nodes[node].payload));
  }
  return trees;
}

float clear_shadow_strength() { return res_current_daytime_config().dry.translucency; }

void build_vegetation_shadows(ScratchArena* arena) {
  const std::vector<SceneryObject*> trees = vegetation();
  if (trees.empty()) return;
  const DaytimeConfig& config = res_current_daytime_config();
  const auto count = static_cast<uint32_t>(trees.size());
  Road* const* roads = race_state.roads.data;
  if (current_weather == 1 && config.dry.translucency > 0) {
    batches().shadow_sprites = new ShadowBatch;
    model_build_shadow_sprite_batch(batches().shadow_sprites, kSpriteCell, trees.data(), count, roads,
                                    race_state.roads.size, arena);
  } else if ((current_weather == 2 && config.rain.translucency > 0) ||
             (current_weather == 3 && config.fog.translucency > 0)) {
    batches().blob_shadows = new ShadowBatch;
    model_build_blob_shadow_batch(batches().blob_shadows, kBlobCell, trees.data(), count, roads,
                                  race_state.roads.size, arena);
  }
}

// Once the tree shadows lie on the hills, the road's vertex lists serve only the bridges' shadow
// volumes: the rest go before the scenery's batches pile up (the largest track's hills hold about
// 12 MB of them).
void release_lists_only_for_hills() {
  for (Road* road : race_state.roads) {
    for (RoadSegment& s : road->segments) {
      for (MicroVector<RoadVertex>* list : {&s.hill_slope_mesh, &s.left_side_mesh, &s.right_side_mesh,
                                            &s.entry_ramp_wall_mesh, &s.exit_ramp_wall_mesh}) {
        list->destroy();
      }
      if (!s.auto_bridge && !s.bridge) s.road_mesh.destroy();
    }
  }
}

// The decks and parapets of the raised segments (bridges), posed in the world as they are. The caller
// frees them.
std::vector<ShadowCaster*> bridge_casters() {
  std::vector<ShadowCaster*> casters;
  for (const Road* road : race_state.roads) {
    for (const RoadSegment& segment : road->segments) {
      if (!segment.auto_bridge && !segment.bridge) continue;
      casters.push_back(race_shadow_caster_from_list(segment.road_mesh, true));
      casters.push_back(race_shadow_caster_from_list(segment.left_parapet_mesh, false));
      casters.push_back(race_shadow_caster_from_list(segment.right_parapet_mesh, false));
    }
  }
  return casters;
}

void build_shadow_volumes(ScratchArena* arena) {
  const std::vector<ShadowCaster*> bridges = bridge_casters();
  // Room for every object up front: a forest's tens of thousands of matrices would otherwise be
  // copied over and over as the lists grow.
  size_t most = bridges.size();
  for (const SceneryGroup& group : race_state.scenery_groups) most += group.objects.size;
  std::vector<ShadowCaster*> casters;
  casters.reserve(most);
  casters.insert(casters.end(), bridges.begin(), bridges.end());
  std::vector<float> matrices;
  matrices.reserve(16 * most);
  for (size_t i = 0; i < bridges.size(); ++i)
    matrices.insert(matrices.end(), gfx_identity_matrix(), gfx_identity_matrix() + 16);
  for (const SceneryGroup& group : race_state.scenery_groups) {
    for (const SceneryObject* object : group.objects) {
      const Mesh* mesh = object->mesh;
      if (!mesh || (mesh->kind != 0 && mesh->kind != 2) || !mesh->shadow_caster) continue;
      casters.push_back(mesh->shadow_caster);
      matrices.insert(matrices.end(), object->model_matrix, object->model_matrix + 16);
    }
  }
  batches().shadow_volumes = new ShadowVolumeBatch;
  model_build_shadow_volume_batch(batches().shadow_volumes, kVolumeCell, casters.data(), matrices.data(),
                                  static_cast<uint32_t>(casters.size()), arena);
  for (ShadowCaster* caster : bridges) mesh_free_shadow_caster(caster);
  for (uint32_t slot = 0; slot < race_slot_count(); ++slot) {
    batches().shadow_rings[slot] = new StreamRing;
    stream_ring_create(batches().shadow_rings[slot]);
  }
}

}  // namespace

bool race_build_scene_batches() {
  ScratchArena arena;
  scratch_arena_init(&arena, kArenaBytes);
  build_vegetation_shadows(&arena);
  release_lists_only_for_hills();
  for (const SceneryGroup& group : race_state.scenery_groups) {
    auto* batch = new SceneryBatch;
    model_build_scenery_batch(batch, kSceneryCell, group.objects, &arena);
    batches().scenery.push_back(batch);
  }
  if (current_weather == 1 && clear_shadow_strength() > 0) build_shadow_volumes(&arena);
  scratch_arena_destroy(&arena);
  for (const DynamicSceneryObject* object : race_state.movables) {
    view_reach_add(&batches().movable_reach, race_state.movable_tree->nodes[object->tree_leaf].box,
                   object->bounds_min, object->bounds_max);
  }
  batches().visible_items_made = true;
  return visible_items_create(&batches().visible_items, race_state.vegetation_tree);
}

void race_free_scene_batches() {
  RaceSceneBatches& b = batches();
  if (b.wires) {
    model_free_wire_batch(b.wires);
    delete b.wires;
    b.wires = nullptr;
  }
  if (b.shadow_sprites) model_free_shadow_sprite_batch(b.shadow_sprites);
  if (b.blob_shadows) model_free_blob_shadow_batch(b.blob_shadows);
  delete b.shadow_sprites;
  delete b.blob_shadows;
  b.shadow_sprites = b.blob_shadows = nullptr;
  for (SceneryBatch* batch : b.scenery) {
    model_free_scenery_batch(batch);
    delete batch;
  }
  b.scenery.clear();
  if (b.shadow_volumes) model_free_shadow_volume_batch(b.shadow_volumes);
  delete b.shadow_volumes;
  b.shadow_volumes = nullptr;
  for (StreamRing*& ring : b.shadow_rings) {
    if (!ring) continue;
    stream_ring_destroy(ring);
    delete ring;
    ring = nullptr;
  }
  b.movable_reach = {};
  b.visible_movables.destroy();
  b.found.destroy();
  if (b.visible_items_made) visible_items_destroy(&b.visible_items);
  b.visible_items_made = false;
}
