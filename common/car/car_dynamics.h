#pragma once

#include <cstdint>
#include <string_view>

#include "common/car/car_gearbox.h"

// The arcade car model: once per fixed step it decides the car's speed along its heading, the yaw
// rate and how strongly the chassis velocity is pulled toward the heading (the slide factor).
// Speeds are metres per step (× 216 = km/h), angles of heading and yaw in radians; the forward
// direction of heading h is (-sin h, cos h).

// Longest tyre surface class name; a longer one is broken theme data.
inline constexpr int kCarSurfaceNameMax = 11;

enum CarLampState : int { kCarLampsOff = 1, kCarLampsBrake = 2, kCarLampsReverse = 3 };

struct CarDynamics {
  bool tilt_steering;                    // steering comes from an angle (tilt, on-screen wheel)
  char surface[kCarSurfaceNameMax + 1];  // tyre surface class under the car, "" for none
  int lamp_state;                        // CarLampState
  float heading;
  float prev_speed;   // speed before this step, copied in by the race step
  float speed;        // signed, along the heading
  float velocity[2];  // the chassis's horizontal velocity, set by the race step
  float slip_angle;   // between heading and velocity, 0..pi
  float slide;        // >= 1: how far the velocity may lag behind the heading
  float yaw_rate;
  float prev_yaw_rate;             // copied in by the race step
  float velocity_change[2];        // output: (target - velocity) / slide
  float steering;                  // wheel position, about -1..1, positive = left
  bool steering_active;            // steered while faster than 5 km/h
  float analog_gas, analog_brake;  // analog pedals of this step, 0 unless analog while running
  float gas_pedal;                 // smoothed gas (also the reverse throttle)
  float brake_pedal;               // smoothed brake
  float rolling;                   // speed kept per step when coasting
  float surface_drag;
  float max_slide;
  float surface_slide_gain, surface_recovery;
  float slide_speed;  // braking above it makes the car slide
  int reverse_timer;  // steps the pedals do nothing after the direction of travel changed
  bool accelerating;
  float decel;  // deceleration at full brake on four wheels, metres per step per step
  float grip;
  float speed_max;            // base of top speed and gear ratios
  float speed_max_undamaged;  // normalises yaw rate, drag and the surface curves
  float steer_speed;
  float steer_change;
  float surface_steer;
  float roll, pitch;  // degrees, the drawn body's tilt
  float pitch_accel_affinity, pitch_limit, pitch_damping;
  float angular_accel_affinity, roll_speed_affinity, roll_limit, roll_damping;
  CarGearbox gearbox;
};

// Driver input and circumstances of one car step.
struct CarStepInput {
  bool left, right, gas, brake;
  int race_state;                  // 0 prepared, 1 countdown, 2 running, 3 finished, 4 reported
  std::string_view surface;        // tyre surface class under the car, empty when none
  bool analog;                     // an analog controller: pedals and steering come from the floats
  float steer_angle;               // degrees of tilt or wheel when tilt_steering; ±25 is full lock
  float condition;                 // 1 new .. 0 wrecked
  float analog_gas, analog_brake;  // 0..1
  float analog_steering;           // -1..1, negative = left
  int wheels_on_ground;            // 0..4
};

// The car's steering factor for its "steer_change_multiplier" times the steering sensitivity.
inline float car_steer_change(float steer_change) { return steer_change * 0.065f; }

// Places a fresh car: resets the whole record (gearbox included), applies the "other" surface set
// and sets the module's reference speed from speed_max_undamaged. steer_change is the car's
// "steer_change_multiplier" already multiplied by the player's steering sensitivity. The speeds
// and grip must be positive.
void car_init(CarDynamics& car, float heading, float speed_max, float speed_max_undamaged, float decel,
              float power_coeficient, float grip, float steer_speed_multiplier, float steer_change,
              float pitch_accel_affinity, float pitch_limit, float pitch_damping,
              float angular_accel_affinity, float roll_speed_affinity, float roll_limit, float roll_damping);

// The record of a newly created car before its first placement; the reference speed goes to 1.02.
void car_init_defaults(CarDynamics& car);

// Applies the surface set named by car.surface ("asphalt", "gravel", "ice", anything else). The
// module's two surface curves follow the set applied last, whichever car it was.
void car_set_surface_params(CarDynamics& car);

// One fixed step. A surface name longer than 11 characters stops the program (broken theme data).
void car_step(CarDynamics& car, const CarStepInput& input);

// The steering modes of car_step.
void car_steer_analog(CarDynamics& car, float value);
void car_steer_tilt(CarDynamics& car, float angle);
void car_steer_buttons(CarDynamics& car, bool left, bool right);

// The speed that normalises the surface curves: the last initialised car's, shared by all cars.
float car_ref_speed();
