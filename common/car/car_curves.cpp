/*
 * Evaluates the car model's piecewise-linear curves and averages the four damage curves into one
 * rating. Each damage curve takes damage, not condition, so the rating inverts and clamps its
 * argument first. The curves are constants shared by all cars.
 */
#include "common/car/car_curves.h"

#include <algorithm>
#include <cmath>

// At 0.8 DamageCurveTopSpeed is halfway through its middle segment: 0.5 × (0.05 - 0.4) + 0.4 =
// 0.225.
float curve3_eval(const Curve3& c, float x) {
  if (x < c.x1) return std::fma(x * c.inv0, c.y1 - c.y0, c.y0);
  if (x < c.x2) return std::fma((x - c.x1) * c.inv1, c.y2 - c.y1, c.y1);
  return std::fma((x - c.x2) * c.inv2, c.y3 - c.y2, c.y2);
}

// Must end above 0: car_step scales the top speed by it and then divides speeds by the result.
const Curve3 DamageCurveTopSpeed = curve3_make(0.7f, 0.9f, 1.0f, 0.4f, 0.05f, 0.00001f);
const Curve3 DamageCurvePower = curve3_make(0.75f, 0.82f, 1.0f, 0.4f, 0.05f, 0.0f);
const Curve3 DamageCurveGrip = curve3_make(0.6f, 0.8f, 1.0f, 0.5f, 0.05f, 0.0f);
const Curve3 DamageCurveBrake = curve3_make(0.5f, 0.63f, 1.0f, 0.5f, 0.05f, 0.0f);

const Curve3 EngineTorqueCurve = curve3_make(0.7f, 0.9f, 0.6f, 0.75f, 1.0f, 0.1f);
const Curve3 SteerRateCurve = curve3_make(0.3f, 0.6f, 0.7f, 0.4f, 1.0f, 0.5f);
const Curve3 YawRateCurve = curve3_make(0.1f, 0.3f, 0.0f, 0.42f, 0.44f, 0.32f);
const Curve3 SteerDragCurve = curve3_make(0.95f, 0.99f, 0.0f, 0.0001f, 0.0001f, 0.002f);
const Curve3 TractionCurve = curve3_make(0.2f, 0.8f, 0.76f, 0.88f, 0.55f, 0.1f);
const Curve3 SlipGripCurve = curve3_make(0.3f, 0.6f, 1.0f, 1.0f, 0.95f, 0.91f);
const Curve3 SlipRecoveryCurve = curve3_make(0.01f, 0.6f, 0.998f, 0.999f, 1.0f, 1.0f);
const Curve3 SteerSlideCurve = curve3_make(0.3f, 0.76f, 0.65f, 0.75f, 0.9f, 0.95f);
const Curve3 BrakeCurve = curve3_make(0.05f, 0.6f, 1.0f, 0.6f, 0.7f, 0.4f);
const Curve3 DragCurve = curve3_make(0.6f, 0.9f, 0.0f, 0.2f, 0.7f, 1.0f);
const Curve3 EngineRevCurve = curve3_make(0.1f, 0.8f, 0.5f, 1.0f, 0.9f, 0.5f);

float car_eval_performance(float condition) {
  float d = std::clamp(1.0f - condition, 0.0f, 1.0f);
  float power = curve3_eval(DamageCurvePower, d);
  float top_speed = curve3_eval(DamageCurveTopSpeed, d);
  float brake = curve3_eval(DamageCurveBrake, d);
  float grip = curve3_eval(DamageCurveGrip, d);
  return (power + top_speed + (brake + grip)) * 0.25f;
}

// Condition 0.5 gives power 0.6, top speed 0.571, brake 0.5 and grip 0.583; their mean 0.564 shows
// as 57.
int car_performance_percent(float condition) {
  return static_cast<int>(std::ceil(car_eval_performance(condition) * 100.0f));
}
