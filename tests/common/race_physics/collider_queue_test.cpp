// Road colliders made on worker threads enter the world as one thread would add them.

#include "common/race_physics/collider_queue.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/physics/concave_shapes.h"
#include "common/physics/dynamics_world.h"
#include "common/physics/indexed_triangle_mesh.h"
#include "common/physics/internal_edge_info.h"
#include "common/physics/quantized_bvh.h"
#include "common/race_physics/race_world.h"

namespace {

// A strip of n squares (2n triangles) along x at height z.
IndexedTriangleMesh* strip(int n, float z) {
  auto* mesh = new IndexedTriangleMesh();
  for (int i = 0; i <= n; ++i) {
    mesh->add_vertex({static_cast<float>(i), 0.0f, z, 0.0f});
    mesh->add_vertex({static_cast<float>(i), 1.0f, z, 0.0f});
  }
  for (int i = 0; i < n; ++i) {
    const auto a = static_cast<uint16_t>(2 * i);
    for (uint16_t index : {a, uint16_t(a + 1), uint16_t(a + 3), a, uint16_t(a + 3), uint16_t(a + 2)})
      mesh->add_index(index);
  }
  return mesh;
}

class ColliderQueueTest : public testing::Test {
 protected:
  void SetUp() override { phys_init(); }
  void TearDown() override { phys_shutdown(); }
};

TEST_F(ColliderQueueTest, CollidersEnterTheWorldInTheirQueuedOrderAndOnlyUpToTheEndAsked) {
  constexpr int kColliders = 40;
  ColliderQueue* queue = phys_collider_queue_create();
  std::vector<const IndexedTriangleMesh*> meshes;
  for (int i = 0; i < kColliders; ++i) {
    // Sizes that vary, so the workers finish out of order.
    meshes.push_back(strip(1 + (i * 37) % 200, static_cast<float>(i)));
    phys_collider_queue_push(queue, const_cast<IndexedTriangleMesh*>(meshes.back()),
                             static_cast<uint8_t>(i % 7), 0.1f * static_cast<float>(i % 3), i % 2 == 0);
  }
  ASSERT_EQ(phys_collider_queue_size(queue), static_cast<uint32_t>(kColliders));
  phys_collider_queue_start(queue);
  phys_collider_queue_add_to_world(queue, 15);
  ASSERT_EQ(phys_world->objects.size(), 15);
  phys_collider_queue_add_to_world(queue, kColliders);
  ASSERT_EQ(phys_world->objects.size(), kColliders);
  for (int i = 0; i < kColliders; ++i) {
    const CollisionObject* object = phys_world->objects[i];
    const auto* shape = static_cast<const BvhTriangleMeshShape*>(object->collision_shape);
    EXPECT_EQ(shape->mesh_interface, meshes[static_cast<size_t>(i)]) << i;
    EXPECT_EQ(shape->user_index, i % 7) << i;
    EXPECT_EQ(object->friction, 0.1f * static_cast<float>(i % 3)) << i;
    EXPECT_EQ(object->user_pointer != nullptr, i % 2 == 0) << "only decks are tagged, " << i;
    ASSERT_NE(shape->bvh, nullptr);
    EXPECT_FALSE(shape->bvh->nodes.empty()) << i;
    ASSERT_NE(shape->edge_info, nullptr);
    // Every triangle of a strip meets a neighbour.
    EXPECT_EQ(shape->edge_info->keys.size(), shape->mesh_interface->parts[0].triangle_count) << i;
  }
  phys_collider_queue_destroy(queue);
}

// A refused track leaves a queue that is started and partly added, or not started at all: what never
// entered the world is freed with it (the leak check sees the rest), the world keeps what did.
TEST_F(ColliderQueueTest, AQueueLeftPartlyAddedOrUnstartedFreesWhatNeverEnteredTheWorld) {
  ColliderQueue* started = phys_collider_queue_create();
  ColliderQueue* unstarted = phys_collider_queue_create();
  for (int i = 0; i < 12; ++i) {
    phys_collider_queue_push(started, strip(50, 1.0f), 1, 0.5f, true);
    phys_collider_queue_push(unstarted, strip(50, 1.0f), 1, 0.5f, true);
  }
  phys_collider_queue_start(started);
  phys_collider_queue_add_to_world(started, 4);
  phys_collider_queue_destroy(started);
  phys_collider_queue_destroy(unstarted);
  phys_collider_queue_destroy(nullptr);
  EXPECT_EQ(phys_world->objects.size(), 4);
}

}  // namespace
