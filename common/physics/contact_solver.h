#pragma once

#include <cstdint>

#include "common/physics/aligned_array.h"
#include "common/physics/aligned_memory.h"
#include "common/physics/linear_math.h"

class CollisionObject;
class RigidBody;
struct ContactManifold;
struct ManifoldPoint;

// One body of a batch as the solver sees it. Every object that is not a rigid body shares one fixed
// solver body per batch, all zero and without a body.
struct SolverBody {
  Transform world_transform;
  Vector3 delta_linear_velocity;
  Vector3 delta_angular_velocity;
  // The split-impulse correction: moves the body out of deep overlap without giving it velocity.
  Vector3 push_velocity;
  Vector3 turn_velocity;
  Vector3 linear_velocity;
  Vector3 angular_velocity;
  Vector3 external_force_impulse;  // total force × inverse mass × dt
  float inverse_mass;
  RigidBody* body;
};

// One constraint row: the normal of a contact point, or its one friction direction.
struct SolverRow {
  Vector3 angular_jacobian_a;  // r1 × d
  Vector3 direction_a;         // d
  Vector3 angular_jacobian_b;  // d × r2
  Vector3 direction_b;         // −d
  Vector3 angular_component_a;
  Vector3 angular_component_b;
  float applied_push_impulse;
  float applied_impulse;
  float friction;
  float inverse_effective_mass;
  float rhs;
  float lower_limit;
  float upper_limit;
  float rhs_penetration;
  ManifoldPoint* contact_point;  // null for a friction row
  int32_t partner_index;         // the other row of the same contact point
  int32_t body_index_a;
  int32_t body_index_b;
};

// Sequential impulses with split impulse over one batch of islands. Only the array capacities live on
// from batch to batch.
struct ContactSolver : PhysAlignedObject {
  AlignedArray<SolverBody> bodies;
  AlignedArray<SolverRow> contact_rows;
  AlignedArray<SolverRow> friction_rows;
  AlignedArray<int> contact_order;
  AlignedArray<int> friction_order;
  int fixed_body_index = -1;
};

// Builds the solver bodies and rows of one batch; either list may be null with count 0.
void phys_solver_setup(ContactSolver* solver, RigidBody* const* bodies, int body_count,
                       ContactManifold* const* manifolds, int manifold_count);
// Seven position passes, then seven velocity iterations.
void phys_solver_iterate(ContactSolver* solver);
// Writes velocities, corrected poses and the warm-start impulses back, then empties the batch.
void phys_solver_finish(ContactSolver* solver);
// The index of the object's solver body, made on first use.
int phys_solver_get_body(ContactSolver* solver, CollisionObject* object);

// The rows of one pass, for tests that follow a batch iteration by iteration.
void phys_solver_split_passes(ContactSolver* solver);
void phys_solver_iteration(ContactSolver* solver, int iteration);
