#pragma once

#include "common/car/car_dynamics.h"

struct RaceTouchControls;
class RaceHostRef;

// What the driver does in one fixed step, turned into the car model's inputs: a game controller
// attached to the device wins over the slot's on-screen controls; the control type decides how each
// is mapped. Writes left, right, gas, brake, analog, steer_angle and the three analog values of input
// and leaves its other fields; eases the on-screen wheel's angle; a non-analog controller in tilt mode
// turns on the car's tilt steering. An analog controller's stick at rest leaves the steering to the
// d-pad (and the keys standing in for it), at full lock.
void race_read_driver_input(const RaceHostRef& race_screen, RaceTouchControls* controls, CarDynamics* car,
                            CarStepInput* input);

// The on-screen wheel's eased angle after one step: it closes 15 % of the gap to the held angle, or
// decays by 5 % once released.
void controls_ease_wheel(RaceTouchControls* controls);
