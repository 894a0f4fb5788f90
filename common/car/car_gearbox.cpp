#include "common/car/car_gearbox.h"

#include <algorithm>
#include <cmath>

#include "common/car/car_curves.h"
#include "common/car/car_dynamics.h"

namespace {

// Engine rpm per km/h at a top speed of 1 metre per step, gears 0..6.
constexpr float kRatioScale[7] = {950.0f, 114.95f, 74.1f, 52.25f, 39.9f, 33.25f, 29.45f};

// Engine rpm thresholds per gear.
constexpr float kShiftUpAbove[7] = {3400.0f, 6700.0f, 6700.0f, 6700.0f, 6600.0f, 6400.0f, 6900.0f};
constexpr float kForcedDownBelow[7] = {0.0f, 1050.0f, 2000.0f, 3300.0f, 4500.0f, 4200.0f, 3700.0f};
constexpr float kOffThrottleDownBelow[7] = {0.0f, 1050.0f, 5400.0f, 6000.0f, 6000.0f, 6000.0f, 6000.0f};

constexpr float kKmhPerSpeed = 216.0f;
constexpr int kShiftDownSteps = 21;
constexpr int kShiftLockSteps = 60;

// The lowest gear that does not over-rev at v km/h, else 6.
int lowest_gear_below_shift_up(const CarGearbox& gb, float v) {
  for (int g = 0; g < 6; ++g) {
    if (gb.ratio[g] * v <= kShiftUpAbove[g]) return g;
  }
  return 6;
}

// The highest forward gear whose rpm at v km/h is above its threshold, else 0.
int highest_gear_above(const CarGearbox& gb, float v, const float (&threshold)[7]) {
  for (int g = 6; g >= 1; --g) {
    if (gb.ratio[g] * v > threshold[g]) return g;
  }
  return 0;
}

// Chooses the gear when no change runs; returns the rpm target of the step, -1 when gear 1 just
// engaged from standing. Reversing is done in gear 0: its engine note may pass 3400 rpm, which must
// not engage 1st gear while the car rolls backwards.
float choose_gear(CarGearbox& gb, float v) {
  if (gb.gear == 0 && gb.rpm > 3400.0f && v >= 0.0f) {
    gb.gear = 1;
    gb.shift_timer = gb.shift_time / 4;
    return -1.0f;
  }
  if (gb.shift_lock > 0) --gb.shift_lock;
  float target = gb.ratio[gb.gear] * v;
  if (gb.shift_lock != 0) return target;
  if (target > kShiftUpAbove[gb.gear]) {
    int g = lowest_gear_below_shift_up(gb, v);
    if (g != gb.gear) {
      gb.upshift = 1;
      gb.gear = g;
      target = gb.ratio[g] * v;
      gb.shift_timer = gb.shift_time;
    }
  } else if (target < kForcedDownBelow[gb.gear]) {
    gb.upshift = 0;
    int g = highest_gear_above(gb, v, kForcedDownBelow);
    if (g < gb.gear) {
      gb.gear = g;
      gb.shift_timer = kShiftDownSteps;
      target = gb.ratio[g] * v;
    }
  } else if (target < kOffThrottleDownBelow[gb.gear] && gb.throttle < 0.5f) {
    int g = highest_gear_above(gb, v, kOffThrottleDownBelow);
    if (g < gb.gear) {
      gb.gear = g;
      gb.shift_timer = kShiftDownSteps;
    }
  }
  return target;
}

}  // namespace

void car_gearbox_init(CarGearbox& gb, float power, float speed_max) {
  gb.power = power;
  gb.shift_time = 27;
  gb.gear = 0;
  gb.rpm = kCarIdleRpm;
  gb.throttle = 0.0f;
  for (int g = 0; g < 7; ++g) gb.ratio[g] = kRatioScale[g] / speed_max;
  gb.shift_timer = 0;
  gb.shift_lock = 0;
  gb.upshift = 1;
}

void car_engine_rev(CarGearbox& gb, bool gas) {
  float target;
  if (gas) {
    float x = std::clamp(gb.rpm * 0.00014492753f, 0.0f, 1.0f);
    target = std::clamp(gb.rpm + curve3_eval(EngineRevCurve, x) * 220.0f, kCarIdleRpm, kCarMaxRpm);
    gb.throttle = std::clamp(gb.throttle + 0.045f, 0.0f, 1.0f);
  } else {
    target = gb.rpm * 0.976f;
    gb.throttle = gb.throttle * 0.95f;
  }
  float k = target > gb.rpm ? 0.25f : 0.1f;
  gb.rpm = std::clamp(gb.rpm + (target - gb.rpm) * k, kCarIdleRpm, kCarMaxRpm);
}

void car_gearbox_update(CarGearbox& gb, const CarDynamics& car) {
  float v = car.speed * kKmhPerSpeed;
  float target = gb.shift_timer == 0 ? choose_gear(gb, v) : -1.0f;

  // Clutch slip in 1st gear keeps the engine up while the car is slow.
  if (gb.gear == 1 && v < 30.0f) target = (1.0f - 7.2f * car.speed) * (0.95f * gb.rpm) + target;
  if (v < 0.0f) {
    gb.throttle = 0.1f;
    target = 1050.0f + 83.57142857f * std::fabs(v);
  }
  if (gb.shift_timer > 0) {
    --gb.shift_timer;
    target = gb.rpm * 0.976f;
    gb.throttle = gb.throttle * 0.95f;
    if (gb.shift_timer == 0) gb.shift_lock = kShiftLockSteps;
  } else {
    target = std::clamp(target, kCarIdleRpm, kCarMaxRpm);
  }
  // Standing or rolling forward in gear 0 the engine only revs freely (car_engine_rev).
  if (gb.gear == 0 && v >= 0.0f) return;
  float k = target > gb.rpm ? 0.2f : 0.1f;
  gb.rpm = std::min(gb.rpm + (target - gb.rpm) * k, kCarMaxRpm);
}
