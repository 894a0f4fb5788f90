/*
 * Supports a chassis on one spring ray per wheel and turns the wheels with the ground speed. Each
 * update places the wheels from the chassis pose, casts their rays, works out the spring forces
 * from the hits, applies them as impulses to the chassis velocities and finally advances the spin.
 * The stages run over all wheels in turn and pass their results through WheelInfo, so each relies
 * on the fields the stage before it wrote.
 */
#include "common/physics/raycast_vehicle.h"

#include <algorithm>

#include "common/physics/rigid_body.h"

namespace {

// The largest spring factor, for a contact normal nearly perpendicular to the suspension.
constexpr float kMaxInvContactDot = 10.0f;
// Applied once per step, so a wheel in the air loses 1% of its spin each step.
constexpr float kSpinDecay = 0.99f;

Vector3 chassis_velocity_at(const RigidBody* chassis, const Vector3& point) {
  return chassis->linear_velocity +
         phys_cross(chassis->angular_velocity, point - chassis->world_transform.origin);
}

void place_wheel_in_world(const RigidBody* chassis, WheelInfo& wheel) {
  const Transform& t = chassis->world_transform;
  wheel.hard_point_ws = phys_transform_point(t, wheel.connection_point);
  wheel.direction_ws = phys_transform_direction(t, wheel.direction);
  wheel.axle_ws = phys_transform_direction(t, wheel.axle);
}

// The suspension ray of one wheel: contact, length and the speed at which the spring shortens.
void cast_wheel_ray(const RaycastVehicle& vehicle, CollisionWorld* world, WheelInfo& wheel) {
  wheel.in_contact = false;
  place_wheel_in_world(vehicle.chassis, wheel);
  // With radius 0.3 and rest length 0.2 the ray is 0.5 long. A hit at fraction 0.8 lies 0.4 down,
  // which leaves a suspension length of 0.1 after the radius, before the travel limits.
  float ray_length = wheel.radius + vehicle.rest_length;
  Vector3 from = wheel.hard_point_ws;
  Vector3 to = wheel.hard_point_ws + wheel.direction_ws * ray_length;
  ClosestRayCollector ray(from, to);
  ray.filter_group = 1;
  ray.filter_mask = kVehicleRayMask;
  world->ray_test(from, to, ray);
  // Hitting an object without contact response counts as having no ground: the spring goes back to
  // its rest length.
  if (!ray.collision_object || (ray.collision_object->collision_flags & kCollisionFlagNoContactResponse)) {
    wheel.suspension_length = vehicle.rest_length;
    wheel.suspension_relative_velocity = 0.0f;
    wheel.contact_normal = -wheel.direction_ws;
    wheel.clipped_inv_contact_dot = 1.0f;
    return;
  }
  wheel.contact_normal = phys_normalized(ray.hit_normal);
  wheel.in_contact = true;
  float travel = vehicle.max_travel_cm * 0.01f;
  wheel.suspension_length = std::clamp(ray.closest_hit_fraction * ray_length - wheel.radius,
                                       vehicle.rest_length - travel, vehicle.rest_length + travel);
  wheel.contact_point = ray.hit_point;
  float d = phys_dot(wheel.contact_normal, wheel.direction_ws);
  // On flat ground under an upright car d is −1 and the factor 1; at d = −0.5 it is 2. From −0.1
  // upward the cap takes over, which also keeps zero and positive values out of the division.
  if (d >= -0.1f) {
    wheel.suspension_relative_velocity = 0.0f;
    wheel.clipped_inv_contact_dot = kMaxInvContactDot;
  } else {
    wheel.clipped_inv_contact_dot = -1.0f / d;
    Vector3 v = chassis_velocity_at(vehicle.chassis, wheel.contact_point);
    // Negative while the spring shortens: a chassis sinking at 2 onto flat ground gives −2, so the
    // damping term adds to the push.
    wheel.suspension_relative_velocity = phys_dot(wheel.contact_normal, v) * wheel.clipped_inv_contact_dot;
  }
}

float suspension_force(const RaycastVehicle& vehicle, const WheelInfo& wheel, float mass) {
  if (!wheel.in_contact) return 0.0f;
  float damping =
      wheel.suspension_relative_velocity < 0.0f ? vehicle.damping_compression : vehicle.damping_relaxation;
  // The result is multiplied by the chassis mass, so stiffness and damping act as accelerations,
  // while max_force limits the final force.
  float force =
      ((vehicle.rest_length - wheel.suspension_length) * vehicle.stiffness * wheel.clipped_inv_contact_dot -
       damping * wheel.suspension_relative_velocity) *
      mass;
  // The spring pushes only: a stretched spring gives no force rather than a pull.
  return std::clamp(force, 0.0f, vehicle.max_force);
}

// A wheel without contact has zero force and so adds nothing, even though its contact point may be
// left from an earlier step.
void apply_suspension_impulse(const RaycastVehicle& vehicle, const WheelInfo& wheel) {
  RigidBody* chassis = vehicle.chassis;
  float impulse = wheel.suspension_force * kPhysStep;
  Vector3 j = vehicle.vertical_only ? Vector3{0.0f, 0.0f, wheel.contact_normal.z * impulse, 0.0f}
                                    : wheel.contact_normal * impulse;
  chassis->linear_velocity += j * chassis->inverse_mass;
  chassis->angular_velocity +=
      chassis->world_inverse_inertia * phys_cross(wheel.contact_point - chassis->world_transform.origin, j);
}

void spin_wheel(const RigidBody* chassis, WheelInfo& wheel) {
  if (wheel.in_contact) {
    const Matrix3x3& basis = chassis->world_transform.basis;
    Vector3 forward = {basis.rows[0].y, basis.rows[1].y, basis.rows[2].y, 0.0f};
    // Removing the part along the normal leaves the forward direction in the ground plane. A speed
    // of 30 with radius 0.3 and a step of 1/60 gives about 1.67 radians per step.
    Vector3 along = forward - wheel.contact_normal * phys_dot(wheel.contact_normal, forward);
    Vector3 v = chassis_velocity_at(chassis, wheel.contact_point);
    wheel.delta_rotation = phys_dot(along, v) * kPhysStep / wheel.radius;
  }
  wheel.rotation += wheel.delta_rotation;
  wheel.delta_rotation *= kSpinDecay;
}

}  // namespace

// The vehicle's rest_length should be set first, since the new wheel starts at that length. The
// returned reference points into the wheels array, which may move its elements when another wheel
// is added.
WheelInfo& RaycastVehicle::add_wheel(const Vector3& connection_point, const Vector3& direction,
                                     const Vector3& axle, int front, float radius) {
  WheelInfo wheel{};
  wheel.connection_point = connection_point;
  wheel.direction = direction;
  wheel.axle = axle;
  wheel.front = front;
  wheel.radius = radius;
  wheel.suspension_length = rest_length;
  wheel.world_transform = phys_identity_transform();
  place_wheel_in_world(chassis, wheel);
  wheels.push(wheel);
  update_wheel_transform(wheels.size() - 1);
  return wheels[wheels.size() - 1];
}

void RaycastVehicle::update_wheel_transform(int index) {
  WheelInfo& wheel = wheels[index];
  wheel.in_contact = false;
  place_wheel_in_world(chassis, wheel);
  Vector3 up = -wheel.direction_ws;
  Vector3 right = wheel.axle_ws;
  Vector3 forward = phys_normalized(phys_cross(right, wheel.direction_ws));
  Matrix3x3 basis = {
      {{right.x, forward.x, up.x, 0.0f}, {right.y, forward.y, up.y, 0.0f}, {right.z, forward.z, up.z, 0.0f}}};
  // The angle is negated so that a growing rotation carries the top of the wheel forward.
  Matrix3x3 spin = phys_quaternion_to_basis(phys_quaternion_from_axis_angle(wheel.axle_ws, -wheel.rotation));
  wheel.world_transform.basis = spin * basis;
  wheel.world_transform.origin = wheel.hard_point_ws + wheel.direction_ws * wheel.suspension_length;
}

// Wheel poses are set before the rays are cast, so they show the previous step's suspension length
// and rotation. Calling update_wheel_transform afterwards refreshes them but clears the contact
// flags. The chassis needs a non-zero inverse mass.
void RaycastVehicle::update_vehicle(CollisionWorld* world) {
  for (int i = 0; i < wheels.size(); ++i) update_wheel_transform(i);
  for (WheelInfo& wheel : wheels) cast_wheel_ray(*this, world, wheel);
  float mass = 1.0f / chassis->inverse_mass;
  for (WheelInfo& wheel : wheels) wheel.suspension_force = suspension_force(*this, wheel, mass);
  for (const WheelInfo& wheel : wheels) apply_suspension_impulse(*this, wheel);
  for (WheelInfo& wheel : wheels) spin_wheel(chassis, wheel);
}
