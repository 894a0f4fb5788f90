#include "ui/animation_timing.h"

#include <algorithm>
#include <cmath>

namespace {

// A cubic Bezier easing from (0, 0) to (1, 1) with inner control points (x1, y1), (x2, y2).
float cubic_bezier(float x1, float y1, float x2, float y2, float x) {
  if (x <= 0 || x >= 1) return x <= 0 ? 0 : 1;
  auto coord = [](float p1, float p2, float t) {
    float u = 1 - t;
    return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
  };
  // Bisection: the x of these curves grows with t, so it always finds the one t.
  float lo = 0, hi = 1, t = x;
  for (int i = 0; i < 30; ++i) {
    t = (lo + hi) * 0.5f;
    if (coord(x1, x2, t) < x) {
      lo = t;
    } else {
      hi = t;
    }
  }
  return coord(y1, y2, t);
}

}  // namespace

float animation_curve_apply(AnimationCurve curve, float x) {
  x = std::clamp(x, 0.0f, 1.0f);
  switch (curve) {
    case AnimationCurve::EaseInOut:
      return cubic_bezier(0.42f, 0, 0.58f, 1, x);
    case AnimationCurve::EaseIn:
      return cubic_bezier(0.42f, 0, 1, 1, x);
    case AnimationCurve::EaseOut:
      return cubic_bezier(0, 0, 0.58f, 1, x);
    case AnimationCurve::Linear:
      break;
  }
  return x;
}

float animation_spring_apply(float damping, float velocity, double duration, double elapsed) {
  if (duration <= 0 || elapsed >= duration) return 1;
  if (elapsed <= 0) return 0;
  double zeta = std::max(0.01, static_cast<double>(damping));
  // The natural frequency that shrinks the swing to a thousandth by the end.
  double omega = std::log(1000.0) / (std::min(zeta, 1.0) * duration);
  double t = elapsed;
  // Displacement from the target, starting at -1 with speed `velocity` towards it.
  double x0 = -1, v0 = velocity;
  double x;
  if (zeta < 1) {
    double wd = omega * std::sqrt(1 - zeta * zeta);
    double envelope = std::exp(-zeta * omega * t);
    x = envelope * (x0 * std::cos(wd * t) + (v0 + zeta * omega * x0) / wd * std::sin(wd * t));
  } else {
    x = std::exp(-omega * t) * (x0 + (v0 + omega * x0) * t);
  }
  return static_cast<float>(1 + x);
}
