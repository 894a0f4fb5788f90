#include "common/race_scenery/race_scene_batches.h"

#include <thread>
#include <vector>

#include "common/celltree/scratch_arena.h"
#include "common/gfx/gfx_state.h"
#include "common/mesh/mesh.h"
#include "common/mesh/shadow_volume.h"
#include "common/model/hill_surface.h"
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

enum class TreeShadows { None, Sprites, Blobs };

TreeShadows tree_shadows() {
  const DaytimeConfig& config = res_current_daytime_config();
  if (current_weather == 1 && config.dry.translucency > 0) return TreeShadows::Sprites;
  if ((current_weather == 2 && config.rain.translucency > 0) ||
      (current_weather == 3 && config.fog.translucency > 0)) {
    return TreeShadows::Blobs;
  }
  return TreeShadows::None;
}

// The trees' shadows are laid onto the hills on a worker while the main thread builds the scenery's
// batches and shadow volumes, which change neither the trees nor the physics world the ground height
// is asked of; the hills are copied out of the roads' lists before those go.
class TreeShadowsLaidBeside {
 public:
  TreeShadowsLaidBeside() {
    kind_ = tree_shadows();
    if (kind_ == TreeShadows::None) return;
    trees_ = vegetation();
    if (trees_.empty()) return;
    hills_ = model_collect_hill_surfaces(race_state.roads.data, race_state.roads.size);
    worker_ = std::jthread([this] {
      const auto count = static_cast<uint32_t>(trees_.size());
      laid_ = kind_ == TreeShadows::Sprites ? model_lay_shadow_sprites(trees_.data(), count, hills_)
                                            : model_lay_blob_shadows(trees_.data(), count, hills_);
      hills_.destroy();
    });
  }

  // Waits for the shadows and puts them into their batch.
  void fill(ScratchArena* arena) {
    if (!worker_.joinable()) return;
    worker_.join();
    ShadowBatch*& batch = kind_ == TreeShadows::Sprites ? batches().shadow_sprites : batches().blob_shadows;
    batch = new ShadowBatch;
    model_fill_tree_shadow_batch(batch, kind_ == TreeShadows::Sprites ? kSpriteCell : kBlobCell, laid_,
                                 arena);
  }

 private:
  TreeShadows kind_ = TreeShadows::None;
  std::vector<SceneryObject*> trees_;
  MicroVector<HillSurface> hills_;
  LaidShadows laid_;
  std::jthread worker_;  // last: joined before the rest goes
};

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

// The static casters' volumes are placed (silhouettes found, boxes measured) on a worker while the
// main thread builds the scenery's batches, which leave the casters alone; the bridges' casters are
// made first, on the main thread, whose scratch pool their build uses.
class VolumesPlacedBeside {
 public:
  VolumesPlacedBeside() {
    if (current_weather != 1 || !(clear_shadow_strength() > 0)) return;
    bridges_ = bridge_casters();
    // Room for every object up front: a forest's tens of thousands of matrices would otherwise be
    // copied over and over as the lists grow.
    size_t most = bridges_.size();
    for (const SceneryGroup& group : race_state.scenery_groups) most += group.objects.size;
    casters_.reserve(most);
    casters_.insert(casters_.end(), bridges_.begin(), bridges_.end());
    matrices_.reserve(16 * most);
    for (size_t i = 0; i < bridges_.size(); ++i)
      matrices_.insert(matrices_.end(), gfx_identity_matrix(), gfx_identity_matrix() + 16);
    for (const SceneryGroup& group : race_state.scenery_groups) {
      for (const SceneryObject* object : group.objects) {
        const Mesh* mesh = object->mesh;
        if (!mesh || (mesh->kind != 0 && mesh->kind != 2) || !mesh->shadow_caster) continue;
        casters_.push_back(mesh->shadow_caster);
        matrices_.insert(matrices_.end(), object->model_matrix, object->model_matrix + 16);
      }
    }
    worker_ = std::jthread([this] {
      placed_ = model_place_shadow_volumes(casters_.data(), matrices_.data(),
                                           static_cast<uint32_t>(casters_.size()));
    });
  }

  // Waits for the placing, fills the volumes' batch and makes the players' rings.
  void fill(ScratchArena* arena) {
    if (!worker_.joinable()) return;
    worker_.join();
    batches().shadow_volumes = new ShadowVolumeBatch;
    model_fill_shadow_volume_batch(batches().shadow_volumes, kVolumeCell, casters_.data(), matrices_.data(),
                                   placed_, arena);
    for (ShadowCaster* caster : bridges_) mesh_free_shadow_caster(caster);
    for (uint32_t slot = 0; slot < race_slot_count(); ++slot) {
      batches().shadow_rings[slot] = new StreamRing;
      stream_ring_create(batches().shadow_rings[slot]);
    }
  }

 private:
  std::vector<ShadowCaster*> bridges_;  // owned
  std::vector<ShadowCaster*> casters_;
  std::vector<float> matrices_;
  PlacedVolumes placed_;
  std::jthread worker_;  // last: joined before the rest goes
};

}  // namespace

bool race_build_scene_batches() {
  ScratchArena arena;
  scratch_arena_init(&arena, kArenaBytes);
  TreeShadowsLaidBeside laid_beside;
  release_lists_only_for_hills();
  VolumesPlacedBeside volumes_beside;
  for (const SceneryGroup& group : race_state.scenery_groups) {
    auto* batch = new SceneryBatch;
    model_build_scenery_batch(batch, kSceneryCell, group.objects, &arena);
    batches().scenery.push_back(batch);
  }
  volumes_beside.fill(&arena);
  laid_beside.fill(&arena);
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
