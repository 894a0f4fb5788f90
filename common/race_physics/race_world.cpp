/*
 * Builds and tears down the physics world of one race, fills it with static colliders and answers
 * a vertical height query. phys_init has to run first, because the add and query functions go
 * straight to the world and broadphase it makes. Shapes are handed to a registry apart from the
 * objects that use them, since several objects can share one shape; shutdown then frees the
 * objects, the shapes and the world in that order.
 */
#include "common/race_physics/race_world.h"

#include "common/mesh/mesh.h"
#include "common/microstl/micro_hash_set.h"
#include "common/model/scenery_object.h"
#include "common/physics/broadphase.h"
#include "common/physics/collision_configuration.h"
#include "common/physics/collision_dispatcher.h"
#include "common/physics/collision_world.h"
#include "common/physics/concave_shapes.h"
#include "common/physics/convex_shapes.h"
#include "common/physics/dynamics_world.h"
#include "common/physics/indexed_triangle_mesh.h"
#include "common/physics/internal_edge_info.h"
#include "common/physics/rigid_body.h"
#include "common/race_physics/race_registries.h"
#include "common/resources/track_area.h"
#include "platform/base/log.h"

DynamicsWorld* phys_world = nullptr;

namespace {

// Storage is freed at program exit; phys_shutdown empties them.
MicroPtrSet<CollisionShape> shape_registry;
MicroPtrSet<IndexedTriangleMesh> mesh_registry;
MicroPtrSet<InternalEdgeInfo> edge_info_registry;

}  // namespace

// Registering hands the shape over: phys_shutdown deletes whatever the set holds, so the caller
// must not delete it as well.
void phys_register_shape(CollisionShape* shape) { shape_registry.insert(shape); }
void phys_register_mesh(IndexedTriangleMesh* mesh) { mesh_registry.insert(mesh); }
void phys_register_edge_info(InternalEdgeInfo* info) { edge_info_registry.insert(info); }

void phys_init() {
  if (phys_world || phys_dispatcher || phys_broadphase) FATAL("physics: a race world exists already");
  // The configuration comes first because the dispatcher and the world are both built from it.
  CollisionConfiguration* configuration = phys_collision_configuration_create();
  phys_dispatcher_create(configuration);
  phys_broadphase_create();
  phys_world = new DynamicsWorld(configuration);
  phys_world->set_gravity({0.0f, 0.0f, -20.0f, 0.0f});
}

void phys_shutdown() {
  if (!phys_world) FATAL("physics: no race world to shut down");
  // Runs from the back because remove_object shortens the list being walked; the entries still to
  // visit keep their places.
  for (int i = phys_world->objects.size() - 1; i >= 0; --i) {
    CollisionObject* object = phys_world->objects[i];
    delete static_cast<ObjectTag*>(object->user_pointer);
    phys_world->remove_object(object);
    delete object;
  }
  for (CollisionShape* shape : shape_registry) delete shape;
  shape_registry.destroy();
  for (IndexedTriangleMesh* mesh : mesh_registry) delete mesh;
  mesh_registry.destroy();
  for (InternalEdgeInfo* info : edge_info_registry) delete info;
  edge_info_registry.destroy();

  // No global here holds the configuration, so it is read from the dispatcher before that is
  // destroyed, and freed last.
  CollisionConfiguration* configuration = phys_dispatcher->configuration;
  delete phys_world;
  phys_world = nullptr;
  phys_broadphase_destroy(phys_broadphase);
  phys_dispatcher_destroy(phys_dispatcher);
  phys_collision_configuration_destroy(configuration);
}

CollisionObject* phys_add_static_object(CollisionShape* shape, const Transform& transform, float friction) {
  auto* object = new CollisionObject();
  object->set_collision_shape(shape);
  object->world_transform = transform;
  ++object->update_revision;
  object->activation_state = kActivationSleeping;
  object->friction = friction;
  ++object->update_revision;
  // Mask -3 has every bit set except 2, the static group's own, so static colliders are not paired
  // with each other.
  phys_world->add_object(object, kRaceStaticGroup, kRaceStaticMask);
  object->collision_flags |= kCollisionFlagStatic;
  return object;
}

CollisionObject* phys_add_ground_plane() {
  auto* plane = new StaticPlaneShape();
  plane->user_index = 1;
  phys_register_shape(plane);
  return phys_add_static_object(plane, Transform{}, 0.5f);
}

void phys_add_gate_triggers(SceneryObject* const* checkpoints, uint32_t checkpoint_count,
                            const SceneryObject* finish) {
  auto add_trigger = [](const SceneryObject* gate, ObjectTag* tag) {
    float end_a[2], end_b[2];
    if (!res_get_start_gate_ends(gate->mesh->name, gate->position, gate->heading, end_a, end_b)) {
      FATAL("physics: gate model %s is not a start gate", gate->mesh->name);
    }
    const float bottom = gate->z + gate->mesh->z_min;
    const float top = gate->z + gate->mesh->z_max;
    // The base joins the gate ends at the bottom and the apex stands over their middle: ends (0,
    // 0) and (10, 0) with heights 0 to 6 give an apex at (5, 0, 6).
    auto* triangle = new TriangleShape({end_a[0], end_a[1], bottom}, {end_b[0], end_b[1], bottom},
                                       {(end_a[0] + end_b[0]) / 2, (end_a[1] + end_b[1]) / 2, top});
    phys_register_shape(triangle);
    CollisionObject* object = phys_add_static_object(triangle, Transform{}, 0.0f);
    object->collision_flags |= kCollisionFlagNoContactResponse;
    object->user_pointer = tag;
  };
  for (uint32_t i = 0; i < checkpoint_count; ++i)
    add_trigger(checkpoints[i], new ObjectTag{nullptr, int32_t(i), 0, 0});
  if (finish) add_trigger(finish, new ObjectTag{nullptr, -1, 1, 0});
}

void phys_add_area_walls() {
  const float width = kAreaCell * static_cast<float>(area_width);
  const float height = kAreaCell * static_cast<float>(area_height);
  // Box sizes are half extents. With width 1000 this one reaches 580 to each side of x = 500, from
  // -80 to 1080, and so covers the corners; centred at y = -45 with half depth 5, its inner face
  // is at y = -40.
  auto* along_x = new BoxShape({width / 2 + 80.0f, 5.0f, 25.0f});
  auto* along_y = new BoxShape({5.0f, height / 2 + 80.0f, 25.0f});
  phys_register_shape(along_x);
  phys_register_shape(along_y);
  const struct {
    CollisionShape* shape;
    Vector3 origin;
  } walls[] = {
      {along_x, {width / 2, -45.0f, 25.0f}},
      {along_x, {width / 2, height + 45.0f, 25.0f}},
      {along_y, {-45.0f, height / 2, 25.0f}},
      {along_y, {width + 45.0f, height / 2, 25.0f}},
  };
  // Opposite walls share one shape, which is why two registered shapes serve four objects.
  for (const auto& wall : walls) {
    Transform t;
    t.origin = wall.origin;
    phys_add_static_object(wall.shape, t, 0.2f);
  }
}

void phys_destroy_movable_body(RigidBody* body) {
  if (!body) return;
  // The proxy tells whether the body is in the world. It must leave before being freed, or the
  // world would keep a dangling pointer.
  if (body->broadphase_proxy) phys_world->remove_object(body);
  delete static_cast<ObjectTag*>(body->user_pointer);
  delete body;
}

float phys_query_ground_height(float x, float y) {
  Transform from, to;
  from.origin = {x, y, 50.0f};
  to.origin = {x, y, -10.0f};
  ClosestRayCollector collector(from.origin, to.origin);
  collector.filter_group = kRaceMovableGroup;
  collector.filter_mask = kRaceCarMask;
  RayLeafCallback leaves(from, to, collector);
  // The ray is vertical, so only leaves over the point (x, y) matter. Both trees feed one
  // collector, which keeps the nearest hit of the two; seen from above, that is the highest.
  phys_tree_point_query(&phys_broadphase->dynamic_tree, phys_broadphase->dynamic_tree.root, x, y, &leaves);
  phys_tree_point_query(&phys_broadphase->static_tree, phys_broadphase->static_tree.root, x, y, &leaves);
  if (!collector.collision_object) return 0.0f;
  if (collector.collision_object->collision_flags & kCollisionFlagNoContactResponse) return 0.0f;
  return collector.hit_point.z;
}
