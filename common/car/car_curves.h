#pragma once

// Response curves of the car model: three-segment piecewise-linear functions over 0..1, and the
// damage curves that turn a car's condition into factors on top speed, power, grip and brakes.

struct Curve3 {
  float x1, x2;            // inner break points, 0 < x1 < x2 < 1
  float y0, y1, y2, y3;    // values at 0, x1, x2 and 1
  float inv0, inv1, inv2;  // 1/x1, 1/(x2 - x1), 1/(1 - x2) in single precision
};

// A curve through the four values, its reciprocal widths computed in single precision.
constexpr Curve3 curve3_make(float x1, float x2, float y0, float y1, float y2, float y3) {
  return {x1, x2, y0, y1, y2, y3, 1.0f / x1, 1.0f / (x2 - x1), 1.0f / (1.0f - x2)};
}

// The curve at x. A value exactly at x1 belongs to the middle segment, one at x2 to the last; x
// outside 0..1 extends the first or last segment.
float curve3_eval(const Curve3& curve, float x);

// Damage curves, evaluated at the damage clamp(1 - condition, 0, 1).
extern const Curve3 DamageCurveTopSpeed;
extern const Curve3 DamageCurvePower;
extern const Curve3 DamageCurveGrip;  // enters the rating only
extern const Curve3 DamageCurveBrake;

// Curves of the car step, each evaluated at an argument clamped to 0..1.
extern const Curve3 EngineTorqueCurve;  // rpm / 6900
extern const Curve3 SteerRateCurve;     // speed / speed_max
extern const Curve3 YawRateCurve;       // |speed| / speed_max_undamaged
extern const Curve3 SteerDragCurve;     // |steering|
extern const Curve3 TractionCurve;      // |speed| / top speed
extern const Curve3 SlipGripCurve;      // slip angle / 70 degrees
extern const Curve3 SlipRecoveryCurve;  // slip angle / 70 degrees
extern const Curve3 SteerSlideCurve;    // slide / max_slide
extern const Curve3 BrakeCurve;         // |speed| / top speed
extern const Curve3 DragCurve;          // speed / speed_max_undamaged
extern const Curve3 EngineRevCurve;     // rpm / 6900, the engine revving without load

// The car's overall condition factor in 0..1 (1 = new): the mean of the four damage factors.
float car_eval_performance(float condition);

// The condition as the race shows it: the factor in percent, rounded up (a wrecked car shows 1).
int car_performance_percent(float condition);
