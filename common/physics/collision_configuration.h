#pragma once

#include "common/physics/aligned_memory.h"
#include "common/physics/object_pool.h"

class AlgorithmCreateFunction;

inline constexpr int kPoolBlockCount = 4096;
inline constexpr int kManifoldBlockSize = 640;
inline constexpr int kAlgorithmBlockSize = 112;

// The two pools of the narrow phase and the nine algorithm factories the dispatcher's table points to.
struct CollisionConfiguration : PhysAlignedObject {
  ObjectPool manifold_pool;
  ObjectPool algorithm_pool;
  AlgorithmCreateFunction* convex_convex = nullptr;
  AlgorithmCreateFunction* convex_concave = nullptr;
  AlgorithmCreateFunction* convex_concave_swapped = nullptr;
  AlgorithmCreateFunction* compound = nullptr;
  AlgorithmCreateFunction* compound_compound = nullptr;
  AlgorithmCreateFunction* compound_swapped = nullptr;
  AlgorithmCreateFunction* box_box = nullptr;
  AlgorithmCreateFunction* convex_plane_swapped = nullptr;
  AlgorithmCreateFunction* convex_plane = nullptr;
};

// The world's configuration; null while no world exists.
extern CollisionConfiguration* phys_collision_configuration;

// Makes the shared simplex solver, the nine factories and the two pools of 4096 blocks; the
// configuration becomes the module's.
CollisionConfiguration* phys_collision_configuration_create();
// Frees the pools, the factories and the shared simplex solver, and clears the module pointer.
void phys_collision_configuration_destroy(CollisionConfiguration* configuration);
