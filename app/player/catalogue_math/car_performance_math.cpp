/*
 * Computes a car's physics after damage and upgrades, the garage's bars and figures, and repair
 * times. The functions share no state and work on values passed in; only car_physics_apply_upgrade
 * changes its argument. car_figures caps the raw physics first and derives the bars from the
 * capped values, then most printed figures from those. Grip is the exception: its figure comes
 * from the raw value and its bar from the figure.
 */
#include "app/player/catalogue_math/car_performance_math.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/car/car_curves.h"

namespace {

// Each cap is paired with a scale below that is its reciprocal, so the two must be changed
// together.
constexpr float kSpeedMaxCap = 2.0833333f;
constexpr float kPowerCap = 0.000125f;
constexpr float kGripCap = 13.0f;
constexpr float kDecelCap = 0.015f;
constexpr float kEnduranceCap = 6.0f;

// One over each cap, as the garage's bars use them: every bar is 1.0 at its cap.
constexpr float kSpeedMaxScale = 0.48f;
constexpr float kPowerScale = 7999.9995f;
constexpr float kGripScale = 0.07692308f;
constexpr float kDecelScale = 66.66667f;
constexpr float kEnduranceScale = 0.16666667f;

constexpr double kMetresPerSecondToG = 0.2777777777777778;
// The grip figure (g) at which its bar is full.
constexpr float kFullGripFigure = 13.0f;

template <typename T>
T finite_or_zero(T value) {
  return std::isfinite(value) ? value : T(0);
}

// 13 / (11 - 10 x grip) g: the formula grows without bound toward grip 1.1 and turns negative beyond,
// so from the full bar's figure on it stays there.
float grip_figure(float grip) {
  // A grip of 1.0 leaves a denominator of 1, giving 13 x 0.2778, about 3.61 g.
  const float denominator = 11.0f - 10.0f * grip;
  // Written as a negated comparison so that a NaN grip also ends here.
  if (!(denominator > 0.0f)) return kFullGripFigure;
  const float figure = static_cast<float>((13.0f / denominator) * kMetresPerSecondToG);
  return std::min(figure, kFullGripFigure);
}

float grow(float value, float effect, float upgrade_factor) {
  // The fused form rounds once, so splitting it into a multiply and an add can change the last
  // bit.
  return std::fmaf(value, effect * upgrade_factor, value);
}

}  // namespace

CarPhysics car_physics_at_condition(const CarPhysics& physics, float condition) {
  // The curves take damage, not condition: 0.75 becomes 0.25, and conditions outside 0 to 1 are
  // clamped.
  const float damage = std::clamp(1.0f - condition, 0.0f, 1.0f);
  // Endurance has no damage curve and keeps its copied value.
  CarPhysics result = physics;
  result.speed_max *= curve3_eval(DamageCurveTopSpeed, damage);
  result.power_coeficient *= curve3_eval(DamageCurvePower, damage);
  result.decel *= curve3_eval(DamageCurveBrake, damage);
  result.grip *= curve3_eval(DamageCurveGrip, damage);
  return result;
}

void car_physics_apply_upgrade(CarPhysics& physics, const UpgradeEffects& effects, float upgrade_factor) {
  physics.speed_max = grow(physics.speed_max, effects.speed, upgrade_factor);
  physics.power_coeficient = grow(physics.power_coeficient, effects.acceleration, upgrade_factor);
  physics.decel = grow(physics.decel, effects.braking, upgrade_factor);
  physics.grip = grow(physics.grip, effects.grip, upgrade_factor);
  physics.endurance = grow(physics.endurance, effects.endurance, upgrade_factor);
}

float car_upgrade_factor(float catalogue_value) { return catalogue_value == 0.0f ? 1.0f : catalogue_value; }

// The zero test comes before the clamp, which would otherwise leave an absent multiplier at 0.
float car_steer_multiplier(float catalogue_value) {
  return catalogue_value == 0.0f ? 1.0f : std::clamp(catalogue_value, 0.0f, 1.0f);
}

CarFigures car_figures(const CarPhysics& physics) {
  CarFigures f;
  f.speed_max = std::min(physics.speed_max, kSpeedMaxCap);
  f.power_coeficient = std::min(physics.power_coeficient, kPowerCap);
  f.grip = std::min(physics.grip, kGripCap);
  f.decel = std::min(physics.decel, kDecelCap);
  f.endurance = std::min(physics.endurance, kEnduranceCap);

  f.grip_human = grip_figure(physics.grip);

  f.speed_max_normalized = f.speed_max * kSpeedMaxScale;
  f.power_coeficient_normalized = f.power_coeficient * kPowerScale;
  // The scale is rounded slightly above 1/13, so the limit keeps a full bar from passing 1.
  f.grip_normalized = std::min(f.grip_human * kGripScale, 1.0f);
  f.decel_normalized = f.decel * kDecelScale;
  f.endurance_normalized = f.endurance * kEnduranceScale;

  f.speed_max_human = f.speed_max * 216.0;
  // A full bar gives 4.5 and half a bar 9; zero power divides to infinity and is shown as 0.
  f.power_coeficient_human = finite_or_zero(4.5 / f.power_coeficient_normalized);
  f.decel_human = finite_or_zero(19.0 / f.decel_normalized);
  f.endurance_human = f.endurance * 100.0;
  // The cap of 6 keeps the denominator at 1 or more, so the divider runs from 1 at zero endurance
  // to 7 at the cap.
  f.endurance_divider = finite_or_zero(7.0f / (7.0f - f.endurance));
  return f;
}

int car_repair_seconds(float damage, float repair_time) {
  // The constant is about 1/150: damage 75 with a repair time of 600 takes about 300 seconds.
  const float seconds = damage * 0.006666667f * repair_time;
  if (!(seconds >= 15.0f)) return 15;  // also a NaN
  // Converting a float beyond the int range is undefined, so it is caught before the cast.
  if (seconds >= 2147483648.0f) return std::numeric_limits<int>::max();
  return static_cast<int>(seconds);
}
