/*
 * Gives tests a dispatcher over its own configuration and lets them build overlapping pairs by
 * hand, without a broadphase. A test hands shapes to the fixture, wraps them in objects and joins
 * two objects into a pair, and the fixture's vectors own all of these until the test ends.
 * Teardown releases the pairs' algorithms first and then checks that the manifolds and both pools
 * are back to their starting state.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "common/physics/broadphase.h"
#include "common/physics/collision_configuration.h"
#include "common/physics/collision_dispatcher.h"
#include "common/physics/collision_shape.h"
#include "common/physics/contact_manifold.h"

// A configuration and dispatcher for a test, and pairs of objects driven through the near callback by
// hand.
class DispatcherTest : public ::testing::Test {
 protected:
  void SetUp() override { dispatcher = phys_dispatcher_create(phys_collision_configuration_create()); }
  void TearDown() override {
    for (auto& pair : pairs) phys_pair_release_algorithm(pair.get());
    EXPECT_TRUE(dispatcher->manifolds.empty()) << "every manifold went back";
    // Read through the dispatcher while it still exists, because the configuration has to outlive
    // it and is destroyed last.
    CollisionConfiguration* configuration = dispatcher->configuration;
    EXPECT_EQ(configuration->algorithm_pool.free_count, kPoolBlockCount);
    EXPECT_EQ(configuration->manifold_pool.free_count, kPoolBlockCount);
    phys_dispatcher_destroy(dispatcher);
    phys_collision_configuration_destroy(configuration);
  }

  template <typename Shape>
  Shape* keep(Shape* shape) {
    shapes.emplace_back(shape);
    return shape;
  }
  CollisionObject* object(CollisionShape* shape, const Transform& placed) {
    objects.emplace_back(new CollisionObject());
    CollisionObject* o = objects.back().get();
    o->collision_shape = shape;
    o->root_collision_shape = shape;
    o->world_transform = placed;
    return o;
  }
  // The pair of the two objects, A first, as the broadphase would hold it.
  OverlappingPair* pair(CollisionObject* a, CollisionObject* b) {
    for (CollisionObject* o : {a, b}) {
      proxies.emplace_back(new BroadphaseProxy());
      proxies.back()->client_object = o;
      // The id is the count after insertion, so the first pair gets 1 and 2, the next 3 and 4, and
      // A's id is below B's.
      proxies.back()->unique_id = static_cast<int>(proxies.size());
    }
    pairs.emplace_back(new OverlappingPair{proxies[proxies.size() - 2].get(), proxies.back().get(), nullptr});
    return pairs.back().get();
  }

  CollisionDispatcher* dispatcher = nullptr;
  std::vector<std::unique_ptr<CollisionShape>> shapes;
  std::vector<std::unique_ptr<CollisionObject>> objects;
  std::vector<std::unique_ptr<BroadphaseProxy>> proxies;
  std::vector<std::unique_ptr<OverlappingPair>> pairs;
};

// The manifold of an algorithm that owns one.
inline ContactManifold* only_manifold(CollisionAlgorithm* algorithm) {
  AlignedArray<ContactManifold*> manifolds;
  algorithm->get_all_contact_manifolds(manifolds);
  // Null stands for both no manifold and several, so a caller should assert on the pointer before
  // using it.
  return manifolds.size() == 1 ? manifolds[0] : nullptr;
}
