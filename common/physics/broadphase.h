#pragma once

#include <cstdint>

#include "common/physics/aabb_tree.h"
#include "common/physics/aligned_memory.h"
#include "common/physics/pair_cache.h"

class CollisionObject;

// The broadphase's record of one collision object.
struct BroadphaseProxy : PhysAlignedObject {
  CollisionObject* client_object = nullptr;
  uint16_t collision_filter_group = 0;
  uint16_t collision_filter_mask = 0;
  // 1 upwards in creation order within its broadphase; it orders pairs, and proxies wherever they are
  // ordered.
  int32_t unique_id = 0;
  // The exact box last given.
  Vector3 aabb_min;
  Vector3 aabb_max;
  // The proxy's node in the tree of its stage; its box is the fat box.
  AabbTreeNode* leaf = nullptr;
  BroadphaseProxy* previous = nullptr;
  BroadphaseProxy* next = nullptr;
  // 0 or 1: moved in one of the last two updates (dynamic tree); 2: resting (static tree).
  int32_t stage = 0;
};

inline constexpr int kStaticStage = 2;

// The pair finder of one world: proxies that moved recently live in the dynamic tree, proxies that
// rested for two updates in the static tree, and every pair of proxies whose boxes overlap (and whose
// filters match both ways) sits in the pair cache.
struct Broadphase : PhysAlignedObject {
  AabbTree dynamic_tree;
  AabbTree static_tree;
  // Stages 0 and 1 take turns as the current stage; stage 2 lists the proxies of the static tree.
  BroadphaseProxy* stage_heads[3] = {nullptr, nullptr, nullptr};
  int current_stage = 0;
  int static_optimization_percentage = 1;
  int cleanup_percentage = 10;
  // Leaf pairs reported since the last update, filtered ones included.
  int new_pair_count = 1;
  int static_passes_left = 0;
  bool cleanup_needed = true;
  int cleanup_cursor = 0;
  int proxy_counter = 0;
  PairCache pair_cache;
};

// The world's broadphase and its pair cache; null while no world exists.
extern Broadphase* phys_broadphase;
extern PairCache* phys_pair_cache;

// A new broadphase with empty trees and a pair cache of capacity 2; it becomes the module's.
Broadphase* phys_broadphase_create();
// Frees the broadphase with its pair cache, trees and any proxies left, and clears the module pointers
// that lead to it.
void phys_broadphase_destroy(Broadphase* broadphase);

// A proxy with the exact box in the dynamic tree and the current stage; every proxy whose box overlaps
// it pairs with it.
BroadphaseProxy* phys_broadphase_add_proxy(Broadphase* broadphase, const Vector3& aabb_min,
                                           const Vector3& aabb_max, CollisionObject* object, uint16_t group,
                                           uint16_t mask);
// Gives the proxy a new box. A box inside the fat box changes no tree; one leaving it (by less than a
// jump) re-inserts the leaf with a box 0.05 larger on every side; a jump clear of the fat box or a
// move out of the static tree inserts the exact box. A tree change looks for new pairs.
void phys_broadphase_move_proxy(Broadphase* broadphase, BroadphaseProxy* proxy, const Vector3& aabb_min,
                                const Vector3& aabb_max);
// Takes the proxy out of its tree and stage list, drops its pairs and frees it.
void phys_broadphase_remove_proxy(Broadphase* broadphase, BroadphaseProxy* proxy);
// Once per step: re-balances the trees a little, moves the proxies that did not move in the last two
// updates to the static tree, and drops some of the pairs whose fat boxes came apart.
void phys_broadphase_update(Broadphase* broadphase);
