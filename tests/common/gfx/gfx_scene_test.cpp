/*
 * Checks how two sun angles become a unit vector towards the sun, and that a sun that is not above
 * the horizon changes nothing.
 */
#include "common/gfx/gfx_scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "common/gfx/gfx_state.h"
#include "tests/support/log_capture.h"

namespace {

TEST(SunDirection, PointsTowardsTheSun) {
  const float half = std::sqrt(0.5f);
  // For 30 and 180 degrees, x is cos 30 * cos 180 = -0.866 and z is sin 30 = 0.5.
  const struct {
    float vertical, horizontal;
    float expected[3];
  } rows[] = {
      {90, 0, {0, 0, 1}},  // overhead, whatever the azimuth
      {90, 123, {0, 0, 1}},
      {45, 0, {half, 0, half}},
      {45, 90, {0, -half, half}},  // azimuth turns clockwise seen from above
      {30, 180, {-std::sqrt(3.0f) / 2, 0, 0.5f}},
      {120, 0, {-0.5f, 0, std::sqrt(3.0f) / 2}},  // past the zenith: behind
  };
  for (const auto& row : rows) {
    float direction[3];
    gfx_sun_light_direction(row.vertical, row.horizontal, direction);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(direction[i], row.expected[i], 1e-6f)
          << row.vertical << "/" << row.horizontal << " axis " << i;
    }
  }
}

TEST(SunDirection, ASunOnOrBelowTheHorizonIsRefused) {
  for (float vertical : {0.0f, 180.0f, -10.0f, 200.0f, NAN}) {
    const float before[3] = {0.25f, 0.5f, 0.75f};
    // A known direction is planted first and compared byte for byte afterwards, so a partial write
    // shows too. NAN is among the angles because it fails every comparison, including a test for
    // being out of range.
    std::memcpy(gfx_state.light_direction, before, sizeof before);
    LogCapture log;
    EXPECT_FALSE(gfx_set_sun_direction(vertical, 45.0f)) << vertical;
    EXPECT_TRUE(log.contains("must stand strictly between 0 and 180 degrees")) << vertical;
    EXPECT_EQ(std::memcmp(gfx_state.light_direction, before, sizeof before), 0) << vertical;
  }
}

}  // namespace
