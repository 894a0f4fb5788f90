/*
 * Checks, by worked cases, that a part's pose matrix is built from its rotation and position, and
 * that turning a footprint refreshes its axes and bounding box in place.
 */
#include "common/model/scenery_object.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(ModelPose, QuaternionAndPositionMakeTheMatrix) {
  // A quarter turn about z, then moved to (1, 2, 3).
  const float half = static_cast<float>(M_PI / 4);
  ModelPart part = {};
  part.position[0] = 1;
  part.position[1] = 2;
  part.position[2] = 3;
  part.rotation[2] = std::sin(half);
  part.rotation[3] = std::cos(half);
  model_set_pose_matrix(&part);
  // Column-major: x maps to +y, and elements 12 to 14 hold the translation.
  const float expected[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(part.model_matrix[i], expected[i], 1e-6f) << i;
}

TEST(ModelFootprint, TurningKeepsTheCentreAndBoundsTheCorners) {
  // The box starts zeroed, so the bounds checked below come from the turn.
  OrientedRect rect = {{5, 5}, 4, 1, {1, 0}, {0, 1}, {}};
  model_rotate_footprint(&rect, static_cast<float>(M_PI / 4));
  EXPECT_EQ(rect.centre.x, 5.0f);
  const float reach = 5 / std::sqrt(2.0f);  // (4 + 1) / sqrt 2 on each axis
  EXPECT_NEAR(rect.box.min_x, 5 - reach, 1e-5f);
  EXPECT_NEAR(rect.box.max_y, 5 + reach, 1e-5f);
  EXPECT_NEAR(rect.v.x, -std::sqrt(0.5f), 1e-6f);
}

}  // namespace
