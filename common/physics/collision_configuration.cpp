#include "common/physics/collision_configuration.h"

#include "common/physics/compound_algorithms.h"
#include "common/physics/convex_algorithms.h"
#include "common/physics/simplex_solver.h"

CollisionConfiguration* phys_collision_configuration = nullptr;

CollisionConfiguration* phys_collision_configuration_create() {
  phys_shared_simplex_solver_create();
  auto* configuration = new CollisionConfiguration();
  configuration->convex_convex = new AlgorithmCreateFunction(phys_make_convex_convex_algorithm, false);
  configuration->convex_concave = new AlgorithmCreateFunction(phys_make_convex_concave_algorithm, false);
  configuration->convex_concave_swapped =
      new AlgorithmCreateFunction(phys_make_convex_concave_algorithm, true);
  configuration->compound = new AlgorithmCreateFunction(phys_make_compound_algorithm, false);
  configuration->compound_compound =
      new AlgorithmCreateFunction(phys_make_compound_compound_algorithm, false);
  configuration->compound_swapped = new AlgorithmCreateFunction(phys_make_compound_algorithm, true);
  configuration->box_box = new AlgorithmCreateFunction(phys_make_box_box_algorithm, false);
  configuration->convex_plane_swapped = new AlgorithmCreateFunction(phys_make_convex_plane_algorithm, true);
  configuration->convex_plane = new AlgorithmCreateFunction(phys_make_convex_plane_algorithm, false);
  phys_object_pool_init(&configuration->manifold_pool, kManifoldBlockSize, kPoolBlockCount);
  phys_object_pool_init(&configuration->algorithm_pool, kAlgorithmBlockSize, kPoolBlockCount);
  phys_collision_configuration = configuration;
  return configuration;
}

void phys_collision_configuration_destroy(CollisionConfiguration* configuration) {
  if (phys_collision_configuration == configuration) phys_collision_configuration = nullptr;
  phys_object_pool_destroy(&configuration->manifold_pool);
  phys_object_pool_destroy(&configuration->algorithm_pool);
  AlgorithmCreateFunction* factories[] = {
      configuration->convex_convex,
      configuration->convex_concave,
      configuration->convex_concave_swapped,
      configuration->compound,
      configuration->compound_compound,
      configuration->compound_swapped,
      configuration->box_box,
      configuration->convex_plane_swapped,
      configuration->convex_plane,
  };
  for (AlgorithmCreateFunction* factory : factories) delete factory;
  delete configuration;
  phys_shared_simplex_solver_destroy();
}
