/*
 * Keeps the list of moving bodies and advances the awake ones by one fixed step. step_simulation
 * damps and predicts, refreshes the boxes, updates the broadphase, runs the near callback for each
 * pair, solves the islands and only then moves the bodies with the solved velocities; later stages
 * use what earlier ones wrote, so the order matters. The list stays sorted by serial through
 * adding and removing. A body whose box update fails returns to its last finite transform.
 */
#include "common/physics/dynamics_world.h"

#include <cmath>

#include "common/physics/broadphase.h"
#include "common/physics/collision_dispatcher.h"
#include "common/physics/contact_solver.h"
#include "platform/base/log.h"

namespace {

// Shifts larger serials up to make room: adding 3 to 1, 2, 5 gives 1, 2, 3, 5. A body added again
// keeps its serial and so returns to its old place in the order.
void insert_body_by_serial(AlignedArray<RigidBody*>& bodies, RigidBody* body) {
  bodies.push(body);
  int i = bodies.size() - 1;
  for (; i > 0 && bodies[i - 1]->serial > body->serial; --i) bodies[i] = bodies[i - 1];
  bodies[i] = body;
}

bool mass_is_usable(const RigidBody* body) {
  // A NaN fails the > test too. The world divides by this value to get the gravity force.
  return body->inverse_mass > 0.0f && std::isfinite(body->inverse_mass);
}

bool transform_is_finite(const Transform& t) {
  for (const Vector3& v : {t.basis.rows[0], t.basis.rows[1], t.basis.rows[2], t.origin}) {
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) return false;
  }
  return true;
}

void damp_and_predict(RigidBody* body) {
  // The power makes damping independent of the step length: over steps that add up to 1, a damping
  // of 0.25 leaves 0.75 of the velocity.
  body->linear_velocity *= std::pow(1.0f - body->linear_damping, kPhysStep);
  for (int axis = 0; axis < 3; ++axis) {
    body->angular_velocity[axis] *= std::pow(1.0f - body->angular_damping[axis], kPhysStep);
  }
  body->interpolation_world_transform =
      phys_integrate_transform(body->world_transform, body->linear_velocity, body->angular_velocity);
}

void update_sleeping(RigidBody* body) {
  int32_t state = body->activation_state;
  if (state != kActivationActive && state != kActivationWantsDeactivation) return;
  // The thresholds are compared with squared speeds: 0.25 stands for a speed of 0.5.
  if (phys_length2(body->linear_velocity) >= body->linear_sleeping_threshold ||
      phys_length2(body->angular_velocity) >= body->angular_sleeping_threshold) {
    body->activation_state = kActivationActive;
    body->deactivation_time = 0.0f;
    return;
  }
  body->deactivation_time += kPhysStep;
  if (state == kActivationActive && body->deactivation_time > 0.3f) {
    body->activation_state = kActivationWantsDeactivation;
  }
}

}  // namespace

DynamicsWorld::DynamicsWorld(CollisionConfiguration*)
    : island_batcher(new IslandBatcher()),
      contact_solver(new ContactSolver()),
      island_manager(new IslandManager()) {
  island_batcher->solver = contact_solver;
}

DynamicsWorld::~DynamicsWorld() {
  delete island_manager;
  // Goes before contact_solver because the batcher holds a pointer to it.
  delete island_batcher;
  delete contact_solver;
}

void DynamicsWorld::remove_object(CollisionObject* object) {
  if (object->internal_type & kCollisionObjectRigidBody) {
    for (int i = 0; i < bodies.size(); ++i) {
      if (bodies[i] != object) continue;
      // Shifting, rather than filling the gap with the last body, keeps the list in serial order.
      for (int j = i + 1; j < bodies.size(); ++j) bodies[j - 1] = bodies[j];
      bodies.resize(bodies.size() - 1);
      break;
    }
  }
  CollisionWorld::remove_object(object);
}

void DynamicsWorld::set_gravity(const Vector3& g) {
  gravity = g;
  for (RigidBody* body : bodies) {
    if (body->activation_state == kActivationSleeping) continue;
    body->gravity_force = g / body->inverse_mass;
    body->gravity_acceleration = g;
  }
}

void DynamicsWorld::add_rigid_body(RigidBody* body, uint16_t group, uint16_t mask) {
  if (body->is_static()) FATAL("physics: a static body was given to the world as a rigid body");
  if (!mass_is_usable(body)) {
    LOG("physics: rigid body with inverse mass %g refused by the world",
        static_cast<double>(body->inverse_mass));
    return;
  }
  body->gravity_force = gravity / body->inverse_mass;
  body->gravity_acceleration = gravity;
  if (!body->collision_shape) return;
  // The serial orders the body list, so it is given before the body is listed.
  if (body->serial == 0) body->serial = ++object_serial_counter;
  // Gives park_body a transform to return to before the first step has stored one.
  body->last_finite_transform = body->world_transform;
  insert_body_by_serial(bodies, body);
  add_object(body, group, mask);
}

void DynamicsWorld::park_body(RigidBody* body) {
  LOG("physics: body %u parked: its box is not finite or ran away", body->serial);
  // The velocities are cleared because the end of the same step still integrates this body, and a
  // non-finite one would spoil the restored transform.
  body->linear_velocity = body->angular_velocity = body->total_force = Vector3{};
  body->set_world_transform(body->last_finite_transform);
  update_aabb(body);
}

void DynamicsWorld::step_simulation() {
  if (!phys_broadphase) FATAL("physics: world stepped without a broadphase");
  for (RigidBody* body : bodies) {
    if (body->activation_state != kActivationSleeping) damp_and_predict(body);
  }
  for (RigidBody* body : bodies) {
    if (body->activation_state == kActivationSleeping) continue;
    if (!update_aabb(body)) park_body(body);
  }
  phys_broadphase_update(phys_broadphase);

  PairCache* pairs = &phys_broadphase->pair_cache;
  int pair_count = pairs->entries.size();
  for (int i = 0; i < pair_count; ++i) phys_near_callback_function(pairs->entries[i]);

  phys_islands_unite_pairs(island_manager, bodies, *pairs);
  phys_islands_store_tags(island_manager, bodies);
  island_batcher->bodies.resize(0);
  island_batcher->manifolds.resize(0);
  phys_islands_build(island_manager, island_batcher, bodies, phys_current_dispatcher()->manifolds);
  phys_island_batcher_flush(island_batcher);

  for (RigidBody* body : bodies) {
    if (body->activation_state == kActivationSleeping) continue;
    body->set_world_transform(
        phys_integrate_transform(body->world_transform, body->linear_velocity, body->angular_velocity));
    // A non-finite result is not stored, so park_body can still fall back to the last finite one.
    if (transform_is_finite(body->world_transform)) body->last_finite_transform = body->world_transform;
  }
  // Actions run after the bodies have moved and before the sleep test, so velocities they change
  // count there.
  for (PhysAction* action : actions) action->update_action(this);
  for (RigidBody* body : bodies) update_sleeping(body);
}
