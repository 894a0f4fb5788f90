#pragma once

#include <vector>

#include "common/race_scenery/stream_ring.h"
#include "common/race_scenery/visible_items.h"

// What the track load merges for drawing the race's scenery: the wires between the poles, the
// vegetation's ground shadows, the static scenery by texture, the stencil shadow volumes of the static
// casters and the bridges with a stream ring per player slot for the moving ones, and the visible
// trees. Owned by the
// race state from the load to the unload. Main (GL) thread only.

struct WireNode;
struct ShadowBatch;
struct ShadowVolumeBatch;
struct SceneryBatch;
struct DynamicSceneryObject;

struct RaceSceneBatches {
  WireNode* wires = nullptr;
  ShadowBatch* shadow_sprites = nullptr;  // clear weather
  ShadowBatch* blob_shadows = nullptr;    // rain and fog
  std::vector<SceneryBatch*> scenery;     // one per texture group, in group order
  ShadowVolumeBatch* shadow_volumes = nullptr;
  StreamRing* shadow_rings[2] = {};  // per player slot, only with shadow volumes
  VisibleItemList visible_items;
  // How far the movable objects' drawn boxes reach beyond their leaves, widened as they move.
  ViewReach movable_reach;
  // Each frame: the movable objects in view, and the tree query's work list.
  MicroVector<DynamicSceneryObject*> visible_movables;
  MicroVector<void*> found;
  bool visible_items_made = false;
};

// The load's steps after the static physics: vegetation shadows, scenery batches, shadow volumes and
// their stream rings, the visible-item list, the movable objects' reach. False (logged) when the
// theme's foliage cannot be batched.
bool race_build_scene_batches();

// Frees every batch, ring and list; nothing when none was built.
void race_free_scene_batches();
