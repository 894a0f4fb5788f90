#pragma once

#include <cstdint>

#include "common/physics/aligned_array.h"
#include "common/physics/dynamics_world.h"

// One suspension ray of a vehicle, with its spring state and its drawn pose.
struct WheelInfo {
  Vector3 contact_normal;  // world; minus the suspension direction without contact
  Vector3 contact_point;   // world
  float suspension_length;
  Vector3 hard_point_ws;
  Vector3 direction_ws;  // down the suspension
  Vector3 axle_ws;
  bool in_contact;
  Transform world_transform;
  Vector3 connection_point;  // chassis axes
  Vector3 direction;
  Vector3 axle;
  float radius;
  float rotation;        // radians
  float delta_rotation;  // radians per step
  int32_t front;         // 1 front, 0 rear
  float clipped_inv_contact_dot;
  float suspension_relative_velocity;
  float suspension_force;
};

// Holds a chassis up on suspension rays and spins its wheels. It only supports the chassis: the car
// model moves it horizontally. The chassis is not owned.
class RaycastVehicle : public PhysAction, public PhysAlignedObject {
 public:
  explicit RaycastVehicle(RigidBody* chassis_body) : chassis(chassis_body) {}

  void update_action(DynamicsWorld* world) override { update_vehicle(world); }
  // Casts the rays in the world the vehicle's chassis is in, applies the suspension impulses and spins
  // the wheels.
  void update_vehicle(CollisionWorld* world);
  WheelInfo& add_wheel(const Vector3& connection_point, const Vector3& direction, const Vector3& axle,
                       int front, float radius);
  // Drops the contact and places the wheel from the chassis's current pose.
  void update_wheel_transform(int wheel);

  RigidBody* chassis;
  float rest_length = 0.0f;
  float stiffness = 0.0f;
  float damping_compression = 0.0f;  // while the spring shortens
  float damping_relaxation = 0.0f;   // while it lengthens or rests
  float max_travel_cm = 0.0f;
  float max_force = 0.0f;
  // Wheels with contact, recounted by the race step after each physics step; not written here.
  int32_t wheels_in_contact = 0;
  float chassis_mass = 0.0f;
  float body_offset = 0.0f;
  // Push straight up instead of along the contact normals, so that a freshly placed car settles
  // without sliding.
  bool vertical_only = false;
  AlignedArray<WheelInfo> wheels;
};

// The filter mask of suspension rays: every group but 4, the car chassis, so rays never hit a car.
inline constexpr uint16_t kVehicleRayMask = 0xFFFB;
