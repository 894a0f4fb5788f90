#pragma once

// The numbers behind a car's performance record: the physics values an upgrade list gives, their
// caps, and the bars and figures the garage shows. Everything is single precision except the figures
// the garage prints, which are double.

// The five physics values of a car that upgrades change.
struct CarPhysics {
  float speed_max;
  float power_coeficient;
  float grip;
  float decel;
  float endurance;
};

// An upgrade part's relative effects on the five values.
struct UpgradeEffects {
  float speed;
  float acceleration;
  float braking;
  float grip;
  float endurance;
};

// The car's values as the race engine's damage curves leave them at `condition` (1 = new).
CarPhysics car_physics_at_condition(const CarPhysics& physics, float condition);

// Applies one upgrade, scaled by the car's upgrade factor: each value v becomes v + v x (effect x
// factor), one fused multiply-add, so several upgrades compound.
void car_physics_apply_upgrade(CarPhysics& physics, const UpgradeEffects& effects, float upgrade_factor);

// The car's factor on its upgrades' effects: a catalogue value of 0 counts as 1.
float car_upgrade_factor(float catalogue_value);

// A steering multiplier of the catalogue clamped to 0..1; a value of exactly 0 (or none) means 1.
float car_steer_multiplier(float catalogue_value);

// The capped values and what the garage shows of them. A figure whose formula divides by zero (an
// unknown car, a grip of 1.1) is 0 instead of an infinity or NaN.
struct CarFigures {
  float speed_max, power_coeficient, grip, decel, endurance;  // capped
  float speed_max_normalized, power_coeficient_normalized, grip_normalized, decel_normalized,
      endurance_normalized;
  double speed_max_human;         // km/h
  double power_coeficient_human;  // seconds
  float grip_human;               // g, from the grip before its cap; at most the full bar's 13 g
  double decel_human;             // metres
  double endurance_human;
  float endurance_divider;
};

CarFigures car_figures(const CarPhysics& physics);

// Seconds to repair `damage` (0..150 is a wreck) on a car whose repair time is `repair_time`: at
// least 15, truncated toward zero.
int car_repair_seconds(float damage, float repair_time);
