/*
 * Sets up rigid bodies, keeps their world inertia in step with their pose, and advances a pose by
 * one physics step. Orientation is stored as a matrix but integrated as a quaternion, so
 * phys_integrate_transform converts to one, applies the turn, normalizes and converts back.
 */
#include "common/physics/rigid_body.h"

#include <algorithm>
#include <cmath>

#include "common/physics/collision_shape.h"
#include "platform/base/log.h"

namespace {

// 45 degrees in radians, the cap on angle times the step in phys_integrate_transform.
constexpr float kQuarterTurn = 0.7853982f;

// Multiplying each row by the vector scales the basis columns, so this is basis × diagonal ×
// transposed basis: the local inverse inertia turned into world axes.
Matrix3x3 world_inverse_inertia_of(const Matrix3x3& basis, const Vector3& local_inverse_inertia) {
  Matrix3x3 scaled = basis;
  for (Vector3& row : scaled.rows) row = row * local_inverse_inertia;
  return scaled * phys_transpose(basis);
}

// Zero inertia on an axis becomes zero inverse inertia, so impulses cannot turn the body about it.
float inverse_or_zero(float value) { return value == 0.0f ? 0.0f : 1.0f / value; }

}  // namespace

// A refused mass returns false but still leaves a filled-in body at the identity pose, whose zero
// inverse mass and inertia keep impulses from moving it.
bool RigidBody::setup(const RigidBodyInfo& info) {
  internal_type = kCollisionObjectRigidBody;
  linear_velocity = angular_velocity = gravity_force = gravity_acceleration = total_force = Vector3{};
  linear_damping = std::clamp(info.linear_damping, 0.0f, 1.0f);
  for (int axis = 0; axis < 3; ++axis)
    angular_damping[axis] = std::clamp(info.angular_damping[axis], 0.0f, 1.0f);
  linear_sleeping_threshold = info.linear_sleeping_threshold;
  angular_sleeping_threshold = info.angular_sleeping_threshold;
  world_transform = interpolation_world_transform = last_finite_transform = phys_identity_transform();
  friction = info.friction;
  set_collision_shape(info.collision_shape);
  collision_flags &= ~kCollisionFlagStatic;
  // A NaN fails the comparison too.
  if (!(info.mass > 0.0f) || !std::isfinite(info.mass)) {
    LOG("physics: rigid body with mass %g refused", static_cast<double>(info.mass));
    inverse_mass = 0.0f;
    local_inverse_inertia = Vector3{};
    world_inverse_inertia = world_inverse_inertia_of(world_transform.basis, local_inverse_inertia);
    return false;
  }
  inverse_mass = 1.0f / info.mass;
  local_inverse_inertia = {inverse_or_zero(info.local_inertia.x), inverse_or_zero(info.local_inertia.y),
                           inverse_or_zero(info.local_inertia.z), 0.0f};
  world_inverse_inertia = world_inverse_inertia_of(world_transform.basis, local_inverse_inertia);
  return true;
}

// The interpolation pose is set too, so no blend runs from the old place to the new. The world
// inertia depends on the basis and must follow it.
void RigidBody::set_world_transform(const Transform& t) {
  interpolation_world_transform = t;
  world_transform = t;
  world_inverse_inertia = world_inverse_inertia_of(t.basis, local_inverse_inertia);
}

Transform phys_integrate_transform(const Transform& t, const Vector3& linear_velocity,
                                   const Vector3& angular_velocity) {
  Transform out;
  out.origin = t.origin + linear_velocity * kPhysStep;
  float angle = phys_length(angular_velocity);
  if (angle * kPhysStep > kQuarterTurn) angle = kQuarterTurn / kPhysStep;
  float half_angle = 0.5f * kPhysStep * angle;
  Vector3 axis;
  // The constants below are half the step and the step cubed over 48 for a step of 1/60, so they
  // have to change together with kPhysStep.
  if (angle < 0.001f) {
    // Taylor form of sin(angle·dt/2)/angle; avoids dividing by a tiny angle.
    axis = angular_velocity * (0.008333334f - 9.6450634e-8f * phys_length2(angular_velocity));
  } else {
    axis = angular_velocity * (std::sin(half_angle) / angle);
  }
  Quaternion increment = {axis.x, axis.y, axis.z, std::cos(half_angle)};
  // The increment multiplies from the left because the angular velocity is in world axes;
  // normalizing stops rounding errors from building up.
  Quaternion rotated = phys_normalized(increment * phys_basis_to_quaternion(t));
  out.basis = phys_quaternion_to_basis(rotated);
  return out;
}

Quaternion phys_basis_to_quaternion(const Transform& t) {
  const Vector3* m = t.basis.rows;
  float trace = m[0].x + m[1].y + m[2].z;
  float q[4];
  if (trace > 0.0f) {
    float s = std::sqrt(trace + 1.0f);
    q[3] = 0.5f * s;
    s = 0.5f / s;
    q[0] = (m[2].y - m[1].z) * s;
    q[1] = (m[0].z - m[2].x) * s;
    q[2] = (m[1].x - m[0].y) * s;
  } else {
    // Starting from the largest diagonal element keeps the root at 1 or more for a rotation
    // matrix, so the division by s is well conditioned. A half turn about z has diagonal −1, −1,
    // 1, which picks i = 2, s = 2 and q[2] = 1.
    int i = m[0].x < m[1].y ? (m[1].y < m[2].z ? 2 : 1) : (m[0].x < m[2].z ? 2 : 0);
    int j = (i + 1) % 3;
    int k = (i + 2) % 3;
    float s = std::sqrt(m[i][i] - m[j][j] - m[k][k] + 1.0f);
    q[i] = 0.5f * s;
    s = 0.5f / s;
    q[3] = (m[k][j] - m[j][k]) * s;
    q[j] = (m[j][i] + m[i][j]) * s;
    q[k] = (m[k][i] + m[i][k]) * s;
  }
  return {q[0], q[1], q[2], q[3]};
}
