#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "common/car/car_curves.h"
#include "common/car/car_gearbox.h"
#include "tests/support/car_driving.h"

namespace {

float clamp01(float x) { return std::clamp(x, 0.0f, 1.0f); }

float surface_drag_of(const std::string& surface) {
  if (surface == "asphalt" || surface == "ice") return 0.0003f;
  if (surface == "gravel") return 0.0009f;
  return 0.009f;
}

// One step of full gas in `gear` from speed v by the drive and drag formulas alone: the engine turns
// at the gear's rpm for v, four wheels push up to the top speed, then the surface drag acts.
float next_speed(const CarTerminalSetup& s, int gear, float v) {
  CarGearbox gb{};
  car_gearbox_init(gb, s.power_coeficient, s.speed_max);
  float damage = clamp01(1.0f - s.condition);
  float top = curve3_eval(DamageCurveTopSpeed, damage) * s.speed_max;
  float rpm = std::min(gb.ratio[gear] * v * 216.0f, 6900.0f);
  float force = curve3_eval(EngineTorqueCurve, rpm / 6900.0f) * gb.ratio[gear] * s.power_coeficient;
  float drive = curve3_eval(DamageCurvePower, damage);
  float pushed = std::min(v + curve3_eval(TractionCurve, clamp01(v / top)) * drive * force, top);
  float drag = surface_drag_of(s.surface) * curve3_eval(DragCurve, clamp01(pushed / s.speed_max_undamaged));
  return pushed - pushed * drag;
}

// The speed at which a step of drive and drag leaves the speed unchanged (bisection between a slow
// speed, where drive wins, and the top speed).
float balance_speed(const CarTerminalSetup& s, int gear) {
  float lo = 0.05f;
  float hi = curve3_eval(DamageCurveTopSpeed, clamp01(1.0f - s.condition)) * s.speed_max;
  if (next_speed(s, gear, hi) >= hi) return next_speed(s, gear, hi);
  for (int i = 0; i < 60; ++i) {
    float mid = 0.5f * (lo + hi);
    (next_speed(s, gear, mid) > mid ? lo : hi) = mid;
  }
  return lo;
}

CarTerminalSetup setup_on(const char* surface, float condition = 1.0f) {
  CarTerminalSetup s;
  s.surface = surface;
  s.condition = condition;
  return s;
}

}  // namespace

TEST(CarTerminalSpeed, IsWhereDriveAndDragBalance) {
  CarTerminalSetup strong = setup_on("asphalt");
  strong.speed_max = 1.2f;
  strong.speed_max_undamaged = 1.3f;
  strong.power_coeficient = 0.00009f;
  const CarTerminalSetup cases[] = {
      setup_on("asphalt"),       setup_on("gravel"),    setup_on("grass"),
      setup_on("asphalt", 0.5f), setup_on("ice", 0.3f), strong,
  };
  for (const CarTerminalSetup& s : cases) {
    SCOPED_TRACE(testing::Message() << s.surface << ", condition " << s.condition << ", speed_max "
                                    << s.speed_max);
    CarTerminalSpeed terminal = car_terminal_speed(s);
    ASSERT_TRUE(terminal.settled);
    EXPECT_GE(terminal.gear, 1);
    float expected = balance_speed(s, terminal.gear);
    EXPECT_NEAR(terminal.speed, expected, expected * 1e-5f) << terminal.speed * 216.0f << " km/h";
  }
}
