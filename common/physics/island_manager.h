#pragma once

#include <cstdint>

#include "common/physics/aligned_array.h"
#include "common/physics/aligned_memory.h"
#include "common/physics/pair_cache.h"

class RigidBody;
struct ContactManifold;
struct ContactSolver;

// One union-find element per body of the world's body list.
struct UnionFindElement {
  int32_t parent;
  int32_t size;  // after store_island_tags: the element's body index
};

// Joins the bodies that touch into simulation islands, wakes or sleeps whole islands and hands their
// bodies and manifolds to the batcher island by island.
struct IslandManager : PhysAlignedObject {
  AlignedArray<UnionFindElement> elements;
  AlignedArray<ContactManifold*> manifolds;
  AlignedArray<RigidBody*> island_bodies;
  // The sorts' work space, kept so that a step allocates nothing once they have grown.
  AlignedArray<UnionFindElement> element_scratch;
  AlignedArray<ContactManifold*> manifold_scratch;
};

// Collects islands until a batch holds more than 128 manifolds, then solves them together.
struct IslandBatcher : PhysAlignedObject {
  ContactSolver* solver = nullptr;  // not owned
  AlignedArray<RigidBody*> bodies;
  AlignedArray<ContactManifold*> manifolds;
};

inline constexpr int kIslandBatchManifolds = 128;

// Sets element i to (i, 1) for each of count elements.
void phys_union_find_reset(AlignedArray<UnionFindElement>& elements, int count);
// Numbers the bodies by list position and unites the two bodies of every pair in the cache, unless
// one is static or takes no contact response.
void phys_islands_unite_pairs(IslandManager* manager, const AlignedArray<RigidBody*>& bodies,
                              const PairCache& pairs);
// Gives every body its island's id (the root's body index).
void phys_islands_store_tags(IslandManager* manager, const AlignedArray<RigidBody*>& bodies);
// Wakes or sleeps each island, gathers the manifolds of awake bodies and feeds the islands in ascending
// id to the batcher. manifolds: the dispatcher's list.
void phys_islands_build(IslandManager* manager, IslandBatcher* batcher,
                        const AlignedArray<RigidBody*>& bodies,
                        const AlignedArray<ContactManifold*>& manifolds);
void phys_island_batcher_process(IslandBatcher* batcher, RigidBody* const* bodies, int body_count,
                                 ContactManifold* const* manifolds, int manifold_count);
// Solves what the batch holds and empties it.
void phys_island_batcher_flush(IslandBatcher* batcher);
