/*
 * Works out what an animation shows from the elapsed time alone and keeps no state, so calls may
 * come in any order. The value and the end test share the same cycle lengths, so they agree on the
 * moment the animation is over.
 */
#include "ui/layer_animation.h"

#include <cmath>

namespace {
constexpr double kDefaultDuration = 0.25;

double cycle_length(const LayerAnimation& animation) {
  double duration = animation.duration > 0 ? animation.duration : kDefaultDuration;
  return animation.autoreverses ? 2 * duration : duration;
}

// An infinite repeat count makes the total infinite, so the end is never reached.
double total_length(const LayerAnimation& animation) {
  double cycles = animation.repeatCount > 0 ? static_cast<double>(animation.repeatCount) : 1.0;
  return cycles * cycle_length(animation);
}

}  // namespace

bool layer_animation_key_path_known(const std::string& key_path) {
  return key_path == "opacity" || key_path == "transform.rotation.z" || key_path == "transform.rotation.y" ||
         key_path == "strokeEnd" || key_path == "glowIntensity";
}

bool layer_animation_ended(const LayerAnimation& animation, double elapsed) {
  return elapsed - animation.beginDelay >= total_length(animation);
}

std::optional<float> layer_animation_value(const LayerAnimation& animation, double elapsed, float model) {
  double duration = animation.duration > 0 ? animation.duration : kDefaultDuration;
  double t = elapsed - animation.beginDelay;
  if (t < 0 || layer_animation_ended(animation, elapsed)) return std::nullopt;
  double cycle = cycle_length(animation);

  // With a duration of 1 and autoreverse, t = 3.5 is in cycle 1 at x = 1.5, which folds back to
  // 0.5.
  double index = std::floor(t / cycle);
  double x = (t - index * cycle) / duration;
  if (x > 1) x = 2 - x;
  float from = animation.fromValue.value_or(model);
  float to = animation.toValue.value_or(model);
  float value = from + (to - from) * animation_curve_apply(animation.timingFunction, static_cast<float>(x));
  // From 0 to 2, the third cycle starts at 4. An autoreversing cycle ends where it began, so it
  // has nothing to add up.
  if (animation.cumulative && !animation.autoreverses) value += static_cast<float>(index) * (to - from);
  return value;
}
