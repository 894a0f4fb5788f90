#pragma once

#include <gtest/gtest.h>

#include "common/physics/linear_math.h"

// x, y and z each within the tolerance of the expected vector (w is not compared); `what` names the
// case in a failure.
inline void expect_vec(const Vector3& actual, const Vector3& expected, float tolerance = 1e-6f,
                       const char* what = "") {
  EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
  EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
  EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}
