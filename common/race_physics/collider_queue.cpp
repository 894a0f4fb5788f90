#include "common/race_physics/collider_queue.h"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <system_error>
#include <thread>
#include <vector>

#include "common/physics/collision_object.h"
#include "common/physics/concave_shapes.h"
#include "common/physics/indexed_triangle_mesh.h"
#include "common/physics/internal_edge_info.h"
#include "common/physics/quantized_bvh.h"
#include "common/race_physics/race_registries.h"
#include "common/race_physics/race_world.h"

namespace {

// The load's main thread keeps working beside them, and others' programs may share the machine.
constexpr unsigned kMaxWorkers = 3;

struct QueuedCollider {
  IndexedTriangleMesh* mesh;
  uint8_t material;
  float friction;
  bool deck;
  BvhTriangleMeshShape* shape = nullptr;
  InternalEdgeInfo* edge_info = nullptr;
};

// Reads and writes nothing but the collider's own records.
void make_shape(QueuedCollider& c) {
  IndexedTriangleMesh* mesh = c.mesh;
  // The vertices were reserved for every corner before welding, several times the distinct ones.
  mesh->fit_storage();
  Vector3 low = {FLT_MAX, FLT_MAX, FLT_MAX, 0.0f};
  Vector3 high = {-FLT_MAX, -FLT_MAX, -FLT_MAX, 0.0f};
  for (int i = 0; i + 2 < mesh->vertices.size(); i += 3) {
    const Vector3 v = {mesh->vertices[i], mesh->vertices[i + 1], mesh->vertices[i + 2], 0.0f};
    low = phys_min(low, v);
    high = phys_max(high, v);
  }
  mesh->set_premade_aabb(low, high);
  auto* bvh = new QuantizedBvh();
  phys_optimized_bvh_build(bvh, mesh, low, high);
  c.shape = new BvhTriangleMeshShape(mesh, bvh, true);
  c.shape->user_index = c.material;
  c.edge_info = new InternalEdgeInfo();
  phys_generate_internal_edge_info(c.shape, c.edge_info);
}

}  // namespace

struct ColliderQueue {
  std::vector<QueuedCollider> colliders;
  std::atomic<size_t> next{0};  // the first collider no thread has taken
  std::vector<std::thread> workers;
  size_t added = 0;  // colliders in the world, which the world's registries now own

  void make_untaken() {
    for (size_t i = next++; i < colliders.size(); i = next++) make_shape(colliders[i]);
  }

  void join() {
    for (std::thread& worker : workers) worker.join();
    workers.clear();
  }
};

ColliderQueue* phys_collider_queue_create() { return new ColliderQueue(); }

void phys_collider_queue_push(ColliderQueue* queue, IndexedTriangleMesh* mesh, uint8_t material,
                              float friction, bool deck) {
  queue->colliders.push_back({mesh, material, friction, deck});
}

uint32_t phys_collider_queue_size(const ColliderQueue* queue) {
  return static_cast<uint32_t>(queue->colliders.size());
}

void phys_collider_queue_start(ColliderQueue* queue) {
  const unsigned cores = std::thread::hardware_concurrency();
  const size_t wanted = std::min<size_t>({cores > 1 ? cores - 1 : 0, kMaxWorkers, queue->colliders.size()});
  try {
    while (queue->workers.size() < wanted) queue->workers.emplace_back([queue] { queue->make_untaken(); });
  } catch (const std::system_error&) {
    // Fewer workers: the main thread makes the rest when it adds them.
  }
}

void phys_collider_queue_add_to_world(ColliderQueue* queue, uint32_t end) {
  queue->make_untaken();
  queue->join();
  for (; queue->added < std::min<size_t>(end, queue->colliders.size()); ++queue->added) {
    const QueuedCollider& c = queue->colliders[queue->added];
    CollisionObject* object = phys_add_static_object(c.shape, Transform{}, c.friction);
    object->collision_flags |= kCollisionFlagContactCallback;
    if (c.deck) object->user_pointer = new ObjectTag{nullptr, -1, 0, 1};
    phys_register_edge_info(c.edge_info);
    phys_register_shape(c.shape);
    phys_register_mesh(c.mesh);
  }
}

void phys_collider_queue_destroy(ColliderQueue* queue) {
  if (!queue) return;
  // Nothing untaken is made now: the workers only finish what they hold.
  queue->next = queue->colliders.size();
  queue->join();
  for (size_t i = queue->added; i < queue->colliders.size(); ++i) {
    const QueuedCollider& c = queue->colliders[i];
    delete c.edge_info;
    delete c.shape;
    delete c.mesh;
  }
  delete queue;
}
