#include "common/physics/collision_dispatcher.h"

#include <algorithm>

#include "common/physics/broadphase.h"
#include "common/physics/collision_configuration.h"
#include "common/physics/collision_shape.h"
#include "common/physics/contact_manifold.h"
#include "common/physics/object_pool.h"
#include "platform/base/log.h"

CollisionDispatcher* phys_dispatcher = nullptr;
ContactAddedCallback phys_contact_added_callback = nullptr;
NearCallback phys_near_callback_function = phys_near_callback;

static_assert(sizeof(ContactManifold) <= kManifoldBlockSize, "a manifold fits a block of the manifold pool");

namespace {

// Types 0 to 8 are convex, 10 the mesh, 11 the plane, 13 the compound; 9, 12 and 14 meet only compounds.
enum class ShapeClass { kConvex, kMesh, kPlane, kCompound, kOther };

ShapeClass shape_class(int type) {
  if (type <= 8) return ShapeClass::kConvex;
  if (type == kShapeTriangleMesh) return ShapeClass::kMesh;
  if (type == kShapeStaticPlane) return ShapeClass::kPlane;
  if (type == kShapeCompound) return ShapeClass::kCompound;
  return ShapeClass::kOther;
}

AlgorithmCreateFunction* table_entry(const CollisionConfiguration* c, int type_a, int type_b) {
  ShapeClass a = shape_class(type_a);
  ShapeClass b = shape_class(type_b);
  if (a == ShapeClass::kCompound) return b == ShapeClass::kCompound ? c->compound_compound : c->compound;
  if (b == ShapeClass::kCompound) return c->compound_swapped;
  if (a == ShapeClass::kConvex) {
    if (b == ShapeClass::kConvex)
      return type_a == kShapeBox && type_b == kShapeBox ? c->box_box : c->convex_convex;
    if (b == ShapeClass::kMesh) return c->convex_concave;
    if (b == ShapeClass::kPlane) return c->convex_plane;
    return nullptr;
  }
  if (b != ShapeClass::kConvex) return nullptr;
  if (a == ShapeClass::kMesh) return c->convex_concave_swapped;
  if (a == ShapeClass::kPlane) return c->convex_plane_swapped;
  return nullptr;
}

CollisionObjectRef object_ref(CollisionObject* object) {
  CollisionObjectRef ref;
  ref.shape = object->collision_shape;
  ref.object = object;
  ref.world_transform = &object->world_transform;
  return ref;
}

}  // namespace

CollisionDispatcher* phys_dispatcher_create(CollisionConfiguration* configuration) {
  auto* dispatcher = new CollisionDispatcher();
  dispatcher->configuration = configuration;
  dispatcher->algorithm_pool = &configuration->algorithm_pool;
  dispatcher->manifold_pool = &configuration->manifold_pool;
  for (int a = 0; a < kShapeTypeCount; ++a) {
    for (int b = 0; b < kShapeTypeCount; ++b) dispatcher->table[a][b] = table_entry(configuration, a, b);
  }
  phys_dispatcher = dispatcher;
  return dispatcher;
}

void phys_dispatcher_destroy(CollisionDispatcher* dispatcher) {
  if (phys_dispatcher == dispatcher) phys_dispatcher = nullptr;
  delete dispatcher;
}

CollisionDispatcher* phys_current_dispatcher() {
  if (!phys_dispatcher) FATAL("physics: narrow phase used without a dispatcher");
  return phys_dispatcher;
}

AlgorithmCreateFunction* phys_dispatcher_find_factory(const CollisionDispatcher* dispatcher, int type_a,
                                                      int type_b) {
  if (type_a < 0 || type_a >= kShapeTypeCount || type_b < 0 || type_b >= kShapeTypeCount) return nullptr;
  return dispatcher->table[type_a][type_b];
}

ContactManifold* phys_get_new_manifold(CollisionDispatcher* dispatcher, CollisionObject* a,
                                       CollisionObject* b) {
  float threshold = std::min(a->collision_shape->angular_motion_disc * kCollisionMargin,
                             b->collision_shape->angular_motion_disc * kCollisionMargin);
  void* block = phys_object_pool_take(dispatcher->manifold_pool, sizeof(ContactManifold));
  auto* manifold = new (block) ContactManifold();
  phys_manifold_init(manifold, a, b, threshold);
  manifold->index = dispatcher->manifolds.size();
  dispatcher->manifolds.push(manifold);
  return manifold;
}

void phys_release_manifold(CollisionDispatcher* dispatcher, ContactManifold* manifold) {
  manifold->point_count = 0;
  int index = manifold->index;
  ContactManifold* last = dispatcher->manifolds[dispatcher->manifolds.size() - 1];
  dispatcher->manifolds[index] = last;
  last->index = index;
  dispatcher->manifolds.resize(dispatcher->manifolds.size() - 1);
  phys_object_pool_give_back(dispatcher->manifold_pool, manifold);
}

void* phys_take_algorithm_block(CollisionDispatcher* dispatcher, std::size_t size) {
  return phys_object_pool_take(dispatcher->algorithm_pool, size);
}

void phys_free_algorithm(CollisionDispatcher* dispatcher, CollisionAlgorithm* algorithm) {
  algorithm->~CollisionAlgorithm();
  phys_object_pool_give_back(dispatcher->algorithm_pool, algorithm);
}

void ManifoldResult::add_contact_point(const Vector3& normal_on_b, const Vector3& point_on_b,
                                       float distance) {
  if (distance > manifold->contact_breaking_threshold) return;
  bool swapped = manifold->body0 != ref_a->object;
  const CollisionObjectRef* ref0 = swapped ? ref_b : ref_a;
  const CollisionObjectRef* ref1 = swapped ? ref_a : ref_b;
  Vector3 point_on_a = point_on_b + normal_on_b * distance;
  ManifoldPoint point;
  point.local_point_a = phys_inverse_transform_point(ref0->object->world_transform, point_on_a);
  point.local_point_b = phys_inverse_transform_point(ref1->object->world_transform, point_on_b);
  point.world_point_b = point_on_b;
  point.world_point_a = point_on_a;
  point.normal_on_b = normal_on_b;
  point.distance = distance;
  point.combined_friction = std::clamp(ref_a->object->friction * ref_b->object->friction, -10.0f, 10.0f);
  point.part0 = swapped ? part_b : part_a;
  point.part1 = swapped ? part_a : part_b;
  point.index0 = swapped ? index_b : index_a;
  point.index1 = swapped ? index_a : index_b;
  point.lateral_friction_direction = phys_plane_space(normal_on_b);
  int slot = phys_manifold_add_point(manifold, point);
  bool wanted = ((ref_a->object->collision_flags | ref_b->object->collision_flags) &
                 kCollisionFlagContactCallback) != 0;
  if (phys_contact_added_callback && wanted) {
    ManifoldPoint& stored = manifold->points[slot];
    phys_contact_added_callback(stored, ref0, stored.part0, stored.index0, ref1, stored.part1, stored.index1);
  }
}

void phys_refresh_result_manifold(ContactManifold* manifold, const ManifoldResult& result) {
  if (manifold->point_count == 0) return;
  const Transform& first = result.ref_a->object->world_transform;
  const Transform& second = result.ref_b->object->world_transform;
  if (manifold->body0 == result.ref_a->object) {
    phys_manifold_refresh(manifold, first, second);
  } else {
    phys_manifold_refresh(manifold, second, first);
  }
}

void phys_near_callback(OverlappingPair& pair) {
  CollisionObject* a = pair.proxy0->client_object;
  CollisionObject* b = pair.proxy1->client_object;
  if (phys_is_sleeping(a) && phys_is_sleeping(b)) return;
  CollisionObjectRef ref_a = object_ref(a);
  CollisionObjectRef ref_b = object_ref(b);
  CollisionDispatcher* dispatcher = phys_current_dispatcher();
  if (!pair.algorithm) {
    AlgorithmCreateFunction* factory = phys_dispatcher_find_factory(
        dispatcher, a->collision_shape->shape_type, b->collision_shape->shape_type);
    if (!factory) return;
    pair.algorithm = factory->create(nullptr, ref_a, ref_b);
  }
  ManifoldResult result(&ref_a, &ref_b);
  pair.algorithm->process_collision(ref_a, ref_b, result);
}
