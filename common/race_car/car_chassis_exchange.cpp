/*
 * Couples the arcade car model to its rigid body for one step. Heading and planar velocity go from
 * the body into the model, car_step advances it, and the outcome returns as a turn and, with
 * wheels on the ground, a velocity change. The model counts in metres per step and the body in
 * metres per second, so each crossing converts.
 */
#include "common/race_car/car_chassis_exchange.h"

#include <cmath>

#include "common/physics/raycast_vehicle.h"
#include "common/physics/rigid_body.h"

namespace {

constexpr int kRaceStateRunning = 2;
constexpr int kRaceStateReported = 4;
// Metres per step to km/h: 60 steps per second times 3.6.
constexpr float kStepsToKmh = 216.0f;
constexpr float kStopSpeedKmh = 3.0f;

// Planar chassis velocity in metres per step. Outside the running state the model never sees the car
// speed up: a faster body velocity keeps the model's old speed.
void read_velocity(CarDynamics& car, const RigidBody& chassis, int race_state) {
  float v[2] = {chassis.linear_velocity.x * kPhysStep, chassis.linear_velocity.y * kPhysStep};
  float length = std::hypot(v[0], v[1]);
  float old_length = std::hypot(car.velocity[0], car.velocity[1]);
  if (race_state != kRaceStateRunning && length >= old_length) {
    // With an old speed of 0.5 and a body speed of 0.8 the scale is 0.625: the new direction at
    // the old speed. The zero test avoids 0/0 when both are at rest.
    float scale = length > 0.0f ? old_length / length : 0.0f;
    car.velocity[0] = v[0] * scale;
    car.velocity[1] = v[1] * scale;
  } else {
    car.velocity[0] = v[0];
    car.velocity[1] = v[1];
  }
}

void turn_chassis(RigidBody& chassis, float yaw_rate) {
  Quaternion q = phys_basis_to_quaternion(chassis.world_transform);
  // Multiplied on the right, the yaw turns the body about its own up axis, not the world's.
  Quaternion yaw = {0.0f, 0.0f, std::sin(yaw_rate * 0.5f), std::cos(yaw_rate * 0.5f)};
  Transform turned;
  turned.basis = phys_quaternion_to_basis(q * yaw);
  turned.origin = chassis.world_transform.origin;
  chassis.set_world_transform(turned);
}

}  // namespace

float race_heading_of(const RigidBody& chassis) {
  Quaternion q = phys_basis_to_quaternion(chassis.world_transform);
  return std::atan2(2.0f * (q.w * q.z + q.x * q.y), q.w * q.w + q.x * q.x - q.y * q.y - q.z * q.z);
}

void race_car_exchange_step(CarDynamics& car, RigidBody& chassis, const RaycastVehicle& vehicle,
                            const CarStepInput& input, bool collided_last_step) {
  car.heading = race_heading_of(chassis);
  read_velocity(car, chassis, input.race_state);
  // A collision takes the arcade speed down to what the body really does.
  float body_speed = std::hypot(car.velocity[0], car.velocity[1]);
  // copysign keeps the direction of travel: -0.6 with a body speed of 0.2 becomes -0.2.
  if (collided_last_step && std::fabs(car.speed) > body_speed)
    car.speed = std::copysign(body_speed, car.speed);

  car_step(car, input);

  // In the air the car still turns, but its velocity is left to the physics.
  if (vehicle.wheels_in_contact == 0) {
    turn_chassis(chassis, car.yaw_rate);
    return;
  }
  if (input.race_state == kRaceStateReported && std::fabs(car.speed * kStepsToKmh) < kStopSpeedKmh) {
    chassis.update_revision += 1;
    chassis.linear_velocity = Vector3{};
    turn_chassis(chassis, car.yaw_rate);
    return;
  }
  turn_chassis(chassis, car.yaw_rate);
  // With inverse_mass equal to 1 / chassis_mass this is just the steps per second, turning a
  // change per step into metres per second.
  float push = vehicle.chassis_mass * kPhysStepsPerSecond * chassis.inverse_mass;
  chassis.linear_velocity.x += car.velocity_change[0] * push;
  chassis.linear_velocity.y += car.velocity_change[1] * push;
}
