#pragma once

// Timing curves of animations, as functions from the fraction of time passed (0 to 1) to the
// fraction of the change shown.
enum class AnimationCurve { EaseInOut, EaseIn, EaseOut, Linear };

float animation_curve_apply(AnimationCurve curve, float time_fraction);

// A damped spring that settles on 1 within `duration` seconds: `damping` is the damping ratio
// (1 and above: no overshoot), `velocity` the initial speed in whole changes per second.
// `elapsed` is in seconds; the result may pass 1 on the way.
float animation_spring_apply(float damping, float velocity, double duration, double elapsed);
