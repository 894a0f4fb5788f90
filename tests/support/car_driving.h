#pragma once

#include <string>

#include "common/car/car_dynamics.h"

// Drives the car model on its own, with no physics world: the chassis is taken to follow the model
// exactly, so the car's velocity is its own velocity plus the change it asks for.

// One fixed step as the race makes it (previous speed and yaw rate copied first), followed by the
// chassis taking the asked velocity change.
void car_step_with_ideal_chassis(CarDynamics& car, const CarStepInput& input);

// A car and a surface to drive straight on, four wheels down, gas held from a standstill. The
// defaults are those of a newly created car.
struct CarTerminalSetup {
  float speed_max = 0.95f;
  float speed_max_undamaged = 0.95f;
  float decel = 0.005f;
  float power_coeficient = 0.000069f;
  float grip = 1.0f;
  float condition = 1.0f;
  std::string surface = "asphalt";
};

struct CarTerminalSpeed {
  float speed;   // metres per step (× 216 = km/h)
  int gear;      // the gear it settles in
  int steps;     // fixed steps until it settled
  bool settled;  // false when the speed still changed after ten minutes of driving
};

// The speed at which the model's drive and drag balance: gas is held until the speed changes by less
// than 1e-7 metres per step for two seconds with no gear change running.
CarTerminalSpeed car_terminal_speed(const CarTerminalSetup& setup);
