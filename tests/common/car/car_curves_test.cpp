/*
 * Checks the three-segment curves used for damage, drag and engine response, and the performance
 * rating worked out from a car's condition. The tests run through tables of cases, and
 * SCOPED_TRACE puts the failing case in the message.
 */
#include "common/car/car_curves.h"

#include <gtest/gtest.h>

namespace {

struct CurveCase {
  const char* name;
  const Curve3* curve;
  float x;
  float expected;
};

// Expected reciprocals of the three segment widths. The brake curve breaks at 0.5 and 0.63, so its
// widths 0.5, 0.13 and 0.37 give 2, 7.6923 and 2.7027.
struct InverseCase {
  const char* name;
  const Curve3* curve;
  float inv0, inv1, inv2;
};

struct PerformanceCase {
  float condition;
  float factor;
  float tolerance;
  int percent;
};

}  // namespace

TEST(Curve3, EvaluatesEachSegmentAndItsBreakPoints) {
  const CurveCase cases[] = {
      // a value exactly at a break point belongs to the segment it starts
      {"brake at x1", &DamageCurveBrake, 0.5f, 0.5f},
      {"brake at x2", &DamageCurveBrake, 0.63f, 0.05f},
      {"top speed at x1", &DamageCurveTopSpeed, 0.7f, 0.4f},
      // ends and inner points
      {"power at 0", &DamageCurvePower, 0.0f, 1.0f},
      {"grip inside the first segment", &DamageCurveGrip, 0.3f, 0.75f},
      {"drag inside the middle segment", &DragCurve, 0.75f, 0.45f},
      {"torque at 1", &EngineTorqueCurve, 1.0f, 0.1f},
      // outside 0..1 the end segments go on
      {"top speed below 0", &DamageCurveTopSpeed, -0.7f, 1.6f},
      {"rev above 1", &EngineRevCurve, 1.2f, 0.1f},
  };
  for (const CurveCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Outside 0..1 the line is extended, not clamped: top speed falls by 0.6 over the first 0.7,
    // so at -0.7 it is 1 + 0.6 = 1.6.
    EXPECT_NEAR(curve3_eval(*c.curve, c.x), c.expected, 2e-6f);
  }
  // Exactly, not just nearly: the middle segment starts at y1 itself.
  EXPECT_EQ(curve3_eval(DamageCurveBrake, 0.5f), 0.5f);
}

// The rounding error of float widths is part of the expectation: 100.0001 is about 13 float steps
// from 100, while EXPECT_FLOAT_EQ allows 4.
TEST(Curve3, ReciprocalWidthsAreTheSinglePrecisionOnes) {
  const InverseCase cases[] = {
      {"top speed", &DamageCurveTopSpeed, 1.4285715f, 5.0000005f, 9.999998f},
      {"power", &DamageCurvePower, 1.3333334f, 14.285716f, 5.5555553f},
      {"brake", &DamageCurveBrake, 2.0f, 7.692308f, 2.7027028f},
      {"steer drag", &SteerDragCurve, 1.0526316f, 24.999987f, 100.0001f},
      {"yaw rate", &YawRateCurve, 10.0f, 4.9999995f, 1.4285715f},
      {"drag", &DragCurve, 1.6666666f, 3.333334f, 9.999998f},
      {"slip recovery", &SlipRecoveryCurve, 100.0f, 1.6949152f, 2.5000002f},
  };
  for (const InverseCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FLOAT_EQ(c.curve->inv0, c.inv0);
    EXPECT_FLOAT_EQ(c.curve->inv1, c.inv1);
    EXPECT_FLOAT_EQ(c.curve->inv2, c.inv2);
  }
}

TEST(CarPerformance, RatesTheConditionAndShowsItRoundedUp) {
  const PerformanceCase cases[] = {
      {1.0f, 1.0f, 0.0f, 100},
      {0.5f, 0.5637f, 1e-4f, 57},
      {0.3f, 0.2889f, 1e-4f, 29},
      {0.0f, 0.0000025f, 1e-7f, 1},
      // the damage is clamped to 0..1
      {1.7f, 1.0f, 0.0f, 100},
      {-0.4f, 0.0000025f, 1e-7f, 1},
  };
  for (const PerformanceCase& c : cases) {
    SCOPED_TRACE(c.condition);
    // A tolerance of 0 demands the exact factor. The percentage rounds up, so 0.5637 shows as 57
    // and 0.0000025 still as 1.
    EXPECT_NEAR(car_eval_performance(c.condition), c.factor, c.tolerance);
    EXPECT_EQ(car_performance_percent(c.condition), c.percent);
  }
}
