#pragma once

#include <optional>
#include <string>

#include "ui/animation_timing.h"

// An animation of one value of a view's layer from `fromValue` to `toValue` (either missing: the
// model value). Key paths: "opacity" (the alpha), "transform.rotation.z" (the turn in the screen
// plane, radians), "transform.rotation.y" (the turn about the vertical axis), "strokeEnd" (the
// drawn part of a shape's outline), "glowIntensity" (the strength of the layer's glow). It shows
// over the model value and goes away when over.
struct LayerAnimation {
  std::string keyPath;
  std::optional<float> fromValue;
  std::optional<float> toValue;
  // Seconds of one cycle; 0 gives the default 0.25 s.
  double duration = 0;
  // Cycles to run; infinity runs until removed; 0 runs one.
  float repeatCount = 0;
  // Each cycle starts where the previous one ended (a spin keeps turning).
  bool cumulative = false;
  // Each cycle runs forward, then back.
  bool autoreverses = false;
  AnimationCurve timingFunction = AnimationCurve::Linear;
  // Seconds after being added before it starts (the model value shows meanwhile).
  double beginDelay = 0;
};

// The key paths above; others are refused with a log line.
bool layer_animation_key_path_known(const std::string& key_path);

// The value the animation shows `elapsed` seconds after it was added, or nothing before its start
// and after its end. `model` stands in for a missing end value.
std::optional<float> layer_animation_value(const LayerAnimation& animation, double elapsed, float model);

// True once all its cycles have run `elapsed` seconds after it was added.
bool layer_animation_ended(const LayerAnimation& animation, double elapsed);
