#pragma once

#include <cstdint>

struct CarDynamics;

// The engine speed and the automatic six-speed gearbox of a car. Speeds below are km/h; ratio[g] ×
// km/h is the engine speed in rpm that gear g gives.
struct CarGearbox {
  float power;      // the car's "power_coeficient": the scale of the drive force
  int shift_time;   // steps a gear change lasts: 27 for a new car up to 54 for a wrecked one
  int gear;         // 0 the standing gear (also reversing), 1..6 forward
  float rpm;        // 1050 (idle) .. 6900
  float throttle;   // engine load 0..1
  float ratio[7];   // rpm per km/h of each gear
  int shift_timer;  // steps left of the change in progress, 0 = none
  int shift_lock;   // steps during which no gear is chosen after a change
  uint8_t upshift;  // 1 when the last change chosen by the gearbox went up
};

inline constexpr float kCarIdleRpm = 1050.0f;
inline constexpr float kCarMaxRpm = 6900.0f;

// Sets every field for a car whose "speed_max" is speed_max (metres per step): gear 0 at idle, the
// ratios from that top speed.
void car_gearbox_init(CarGearbox& gearbox, float power, float speed_max);

// One step of the engine without load (in the air, before the start, standing in gear 0): it revs
// toward its curve with gas and falls back without. rpm stays in 1050..6900.
void car_engine_rev(CarGearbox& gearbox, bool gas);

// One gearbox step at the car's speed: chooses the gear, runs a change in progress and moves rpm
// toward what the gear and speed give. rpm never exceeds 6900; during a change it may fall below idle.
void car_gearbox_update(CarGearbox& gearbox, const CarDynamics& car);
