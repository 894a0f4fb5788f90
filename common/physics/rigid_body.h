#pragma once

#include <cstdint>

#include "common/physics/collision_object.h"

// CollisionObject::activation_state values.
enum ActivationState : int32_t {
  kActivationActive = 1,
  // kActivationSleeping (2) is declared with the narrow phase (collision_dispatcher.h), which skips
  // pairs of sleepers.
  kActivationWantsDeactivation = 3,  // quiet for more than 0.3 s
  kActivationAlwaysActive = 4,       // never put to sleep (car chassis)
};

// The fixed step of every simulation: 1/60 s as the float the whole engine uses.
inline constexpr float kPhysStep = 0.016666668f;
// 1 / kPhysStep in single precision.
inline constexpr float kPhysStepsPerSecond = 59.999996f;

// What RigidBody::setup reads.
struct RigidBodyInfo {
  float mass = 0.0f;
  CollisionShape* collision_shape = nullptr;
  Vector3 local_inertia;
  float linear_damping = 0.0f;
  Vector3 angular_damping;  // per world axis
  float friction = 0.5f;
  float linear_sleeping_threshold = 0.64f;  // squared speed
  float angular_sleeping_threshold = 1.0f;  // squared angular speed
};

// A moving collision object. Created with new, set up, placed with set_world_transform and added to the
// dynamics world; the world never owns it.
class RigidBody : public CollisionObject {
 public:
  // Fills the body from the info. A mass that is not a finite positive number is refused with a log
  // line: the body keeps inverse mass 0 and the world will not take it.
  bool setup(const RigidBodyInfo& info);
  // Sets the world and predicted transforms and refreshes the world inverse inertia.
  void set_world_transform(const Transform& t);

  Matrix3x3 world_inverse_inertia = phys_identity_basis();
  Vector3 linear_velocity;   // per second
  Vector3 angular_velocity;  // radians per second, world axes
  float inverse_mass = 0.0f;
  Vector3 gravity_force;  // gravity acceleration × mass
  Vector3 gravity_acceleration;
  Vector3 local_inverse_inertia;
  // The external force of the coming step; the owner of the step adds gravity and clears it.
  Vector3 total_force;
  float linear_damping = 0.0f;
  Vector3 angular_damping;
  float linear_sleeping_threshold = 0.0f;
  float angular_sleeping_threshold = 0.0f;
  // The last finite pose the world gave the body, restored when the body is parked.
  Transform last_finite_transform;
};

// The transform after one step of kPhysStep at the given velocities. The turning angle is capped at a
// quarter turn per step; the angular velocity itself keeps its length.
Transform phys_integrate_transform(const Transform& t, const Vector3& linear_velocity,
                                   const Vector3& angular_velocity);
// The rotation of a transform's basis as a unit quaternion.
Quaternion phys_basis_to_quaternion(const Transform& t);
