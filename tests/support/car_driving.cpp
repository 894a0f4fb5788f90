/*
 * Steps the car model without a physics world and repeats such steps, gas held, until the speed
 * levels off.
 */
#include "tests/support/car_driving.h"

#include <cmath>

void car_step_with_ideal_chassis(CarDynamics& car, const CarStepInput& input) {
  // Copied before car_step changes them, since the terminal-speed loop compares the new speed with
  // this one.
  car.prev_speed = car.speed;
  car.prev_yaw_rate = car.yaw_rate;
  car_step(car, input);
  car.velocity[0] += car.velocity_change[0];
  car.velocity[1] += car.velocity_change[1];
}

CarTerminalSpeed car_terminal_speed(const CarTerminalSetup& setup) {
  // At 60 steps a second this is 36000 steps.
  constexpr int kMaxSteps = 60 * 60 * 10;
  constexpr int kSteadySteps = 120;
  constexpr float kSteadyChange = 1e-7f;

  CarDynamics car;
  car_init(car, 0.0f, setup.speed_max, setup.speed_max_undamaged, setup.decel, setup.power_coeficient,
           setup.grip, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
  CarStepInput input{};
  input.gas = true;
  input.race_state = 2;
  input.surface = setup.surface;
  input.condition = setup.condition;
  input.wheels_on_ground = 4;

  int steady = 0;
  for (int step = 1; step <= kMaxSteps; ++step) {
    car_step_with_ideal_chassis(car, input);
    // A level speed during a gear shift does not count, and one unsteady step restarts the count,
    // so 120 steady steps must follow one another.
    bool still = std::fabs(car.speed - car.prev_speed) < kSteadyChange && car.gearbox.shift_timer == 0;
    steady = still ? steady + 1 : 0;
    if (steady == kSteadySteps) return {car.speed, car.gearbox.gear, step, true};
  }
  return {car.speed, car.gearbox.gear, kMaxSteps, false};
}
