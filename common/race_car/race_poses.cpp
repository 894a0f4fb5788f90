/*
 * Turns physics transforms into the pose samples that drawing interpolates. Sampling shifts the
 * old current pose into previous, so it must run once per physics step; a second run would make
 * both equal. car_reset_pose seeds the samples.
 */
#include "common/race_car/race_poses.h"

#include <cmath>

#include "common/physics/raycast_vehicle.h"
#include "common/physics/rigid_body.h"
#include "common/race/race_state.h"
#include "common/race_car/race_car.h"

namespace {

constexpr float kRadiansPerDegree = 0.017453292f;
// A half turn about the wheel's own z axis, so that the mesh of a left wheel faces outwards.
constexpr Quaternion kWheelHalfTurn = {0.0f, 0.0f, 1.0f, -4.371139e-8f};

}  // namespace

// The result lies between -pi and pi: (0, 0, 0.707, 0.707) gives atan2(1, 0), a quarter turn.
float race_rotation_heading(const Quaternion& q) {
  return std::atan2(2.0f * (q.z * q.w + q.x * q.y), q.w * q.w + q.x * q.x - q.y * q.y - q.z * q.z);
}

void race_sample_drawn_poses(uint32_t slot) {
  RaceCar* car = race_state.cars[slot];
  const Transform& chassis = car_chassis(car)->world_transform;
  const CarDynamics& dynamics = car->dynamics;
  car->previous_position = car->current_position;
  car->previous_rotation = car->current_rotation;
  car->current_position = chassis.origin;
  // Roll and pitch multiply on the right, so they act in the chassis' own axes.
  car->current_rotation =
      phys_normalized(phys_basis_to_quaternion(chassis)) *
      phys_quaternion_from_axis_angle(Vector3{0, 1, 0}, dynamics.roll * kRadiansPerDegree) *
      phys_quaternion_from_axis_angle(Vector3{1, 0, 0}, dynamics.pitch * kRadiansPerDegree);

  const Quaternion steer = phys_quaternion_from_axis_angle(Vector3{0, 0, 1}, dynamics.steering);
  for (int i = 0; i < 4; ++i) {
    const Transform& wheel = car->vehicle->wheels[i].world_transform;
    car->previous_wheel_positions[i] = car->wheel_positions[i];
    car->previous_wheel_rotations[i] = car->wheel_rotations[i];
    car->wheel_positions[i] = wheel.origin;
    Quaternion rotation = phys_basis_to_quaternion(wheel);
    // Steering multiplies on the left, turning the front wheels about world z; the half turn
    // multiplies on the right, in the wheel's own axes.
    if (i == 0 || i == 1) rotation = steer * rotation;
    if (i == 0 || i == 3) rotation = rotation * kWheelHalfTurn;
    car->wheel_rotations[i] = rotation;
  }
}
