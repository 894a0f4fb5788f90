/*
 * Checks a chase camera that follows a car's heading and draws back as speed rises.
 * race_camera_reset puts it at its far limits for the device, and race_camera_update saves the
 * current values as the previous ones, then eases toward the target heading and toward the near or
 * far limits by speed. The fixture resets the camera at heading 0 with classic controls, so
 * previous and current values start out equal. The tests pass steps of zero, a sixtieth or a whole
 * second to tell saving, easing and clamping apart.
 */
#include "common/race_car/chase_camera.h"

#include <gtest/gtest.h>

#include <cmath>

#include "common/race_view/race_touch_controls.h"
#include "common/utils/device.h"
#include "tests/support/angles.h"

namespace {

constexpr float kStep = 1.0f / 60.0f;

struct CameraFixture : ::testing::Test {
  ChaseCamera camera{};
  RaceTouchControls controls;

  CameraFixture() {
    controls.control_type = CONTROL_CLASSIC;
    race_camera_reset(&camera, &controls, 0.0f);
  }
};

TEST_F(CameraFixture, ResetLeavesNothingToInterpolate) {
  race_camera_reset(&camera, &controls, 1.0f);
  EXPECT_FLOAT_EQ(camera.heading, 1.0f);
  EXPECT_EQ(camera.previous_heading, camera.heading);
  EXPECT_EQ(camera.previous_distance, camera.distance);
  EXPECT_EQ(camera.previous_height, camera.height);
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(camera.previous_orientation[i], camera.orientation[i]);
  // Looking horizontally along the heading: a quarter turn about x, then 1 rad about z.
  EXPECT_NEAR(camera.orientation[0], 0.70710677f * std::cos(0.5f), 1e-6f);
  // A quaternion holds half angles, so the 1 rad heading shows up as the sine of 0.5.
  EXPECT_NEAR(camera.orientation[2], 0.70710677f * std::sin(0.5f), 1e-6f);
}

TEST_F(CameraFixture, DevicePresetsSetLimitsAndRates) {
  struct Case {
    // Null stands for no device flag, which gives the defaults: distance 25, height 22, turn rate
    // 1.2 and no pull-in.
    uint8_t* flag;
    float distance_max, height_max, turn_rate, pull_in;
  };
  const Case cases[] = {{nullptr, 25, 22, 1.2f, 0},       {&isIPad3, 29, 24, 1.8f, 4},
                        {&isAppleTV, 29, 24, 1.0f, 0},    {&isPhoneMid, 29, 24, 1.4f, 4},
                        {&isPhoneEarly, 25, 22, 1.2f, 0}, {&isIPadMini, 25, 22, 1.2f, 0}};
  for (const Case& c : cases) {
    if (c.flag) *c.flag = 1;
    race_camera_reset(&camera, &controls, 0.0f);
    // The flags are globals, so one is up only during the reset; left set, it would mix its preset
    // into the next case.
    if (c.flag) *c.flag = 0;
    EXPECT_EQ(camera.distance, c.distance_max);
    EXPECT_EQ(camera.distance_max, c.distance_max);
    EXPECT_EQ(camera.height, c.height_max);
    EXPECT_EQ(camera.turn_rate, c.turn_rate);
    EXPECT_EQ(camera.tilt_turn_rate, 2.1f);
    EXPECT_EQ(camera.pull_in, c.pull_in);
  }
}

TEST_F(CameraFixture, ZeroStepChangesOnlyTheSavedValues) {
  camera.distance = 20.0f;
  camera.height = 15.0f;
  for (float& v : camera.orientation) v = -v;  // the same rotation, stored negated
  ChaseCamera before = camera;
  race_camera_update(&camera, &controls, 2.0f, 1.0f, 0.0f);
  EXPECT_EQ(camera.heading, before.heading);
  EXPECT_EQ(camera.distance, 20.0f);
  EXPECT_EQ(camera.height, 15.0f);
  EXPECT_EQ(camera.previous_distance, 20.0f);
  EXPECT_EQ(camera.previous_height, 15.0f);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(camera.previous_orientation[i], before.orientation[i]);
    // q and -q are one rotation and the update may store either, so the magnitudes are compared,
    // not the signs.
    EXPECT_NEAR(std::fabs(camera.orientation[i]), std::fabs(before.orientation[i]), 1e-6f);
  }
}

TEST_F(CameraFixture, TurnsTheShortWayAcrossNorth) {
  race_camera_reset(&camera, &controls, 350.0f * kDegree);
  camera.turn_rate = 15.0f;  // a quarter of the gap in one step
  // The gap from 350 to 10 degrees is +20 across north, not -340; 15 / 60 = 0.25 of it is 5,
  // giving 355.
  float heading = race_camera_update(&camera, &controls, 10.0f * kDegree, 0.0f, kStep);
  EXPECT_NEAR(heading, 355.0f * kDegree, 1e-4f);
  race_camera_reset(&camera, &controls, 10.0f * kDegree);
  camera.turn_rate = 15.0f;
  heading = race_camera_update(&camera, &controls, 350.0f * kDegree, 0.0f, kStep);
  EXPECT_NEAR(heading, 5.0f * kDegree, 1e-4f);
  heading = race_camera_update(&camera, &controls, -20.0f * kDegree, 0.0f, kStep);
  // From 5 to -20 degrees is -25, a quarter of that is -6.25, and 5 - 6.25 = -1.25 wraps to
  // 358.75.
  EXPECT_NEAR(heading, 358.75f * kDegree, 1e-4f);  // a negative target is brought into [0, 2π)
}

TEST_F(CameraFixture, DistanceAndHeightEaseTowardTheirLimitsAndStayInside) {
  // Standstill: down at the fall rate to the minimums.
  race_camera_update(&camera, &controls, 0.0f, 0.0f, 1.0f);
  EXPECT_FLOAT_EQ(camera.distance, 25.0f - 1.4f);
  EXPECT_FLOAT_EQ(camera.height, 22.0f - 1.4f);
  // Twenty one-second steps at 1.4 cover 28, more than the 13 between 25 and 12, so the distance
  // must stop at its limit and not run past.
  for (int i = 0; i < 20; ++i) race_camera_update(&camera, &controls, 0.0f, 0.0f, 1.0f);
  EXPECT_EQ(camera.distance, camera.distance_min);
  EXPECT_EQ(camera.height, camera.height_min);
  // Full speed: up at the rise rate to the maximums.
  race_camera_update(&camera, &controls, 0.0f, 1.0f, 1.0f);
  EXPECT_FLOAT_EQ(camera.distance, 12.0f + 1.9f);
  for (int i = 0; i < 20; ++i) race_camera_update(&camera, &controls, 0.0f, 1.0f, 1.0f);
  EXPECT_EQ(camera.distance, camera.distance_max);
  EXPECT_EQ(camera.height, camera.height_max);
  // A value outside the limits is brought back at once.
  camera.height = 100.0f;
  camera.distance = -3.0f;
  // The zero step rules out easing, so the clamp alone moves the values.
  race_camera_update(&camera, &controls, 0.0f, 0.5f, 0.0f);
  EXPECT_EQ(camera.height, camera.height_max);
  EXPECT_EQ(camera.distance, camera.distance_min);
}

TEST_F(CameraFixture, TiltSteeringTurnsAtItsOwnRate) {
  race_camera_reset(&camera, &controls, 0.0f);
  ChaseCamera tilt = camera;
  float classic = race_camera_update(&camera, &controls, 1.0f, 0.0f, kStep);
  controls.control_type = CONTROL_TILT;
  float tilted = race_camera_update(&tilt, &controls, 1.0f, 0.0f, kStep);
  EXPECT_NEAR(classic, 1.2f * kStep, 1e-6f);
  EXPECT_NEAR(tilted, 2.1f * kStep, 1e-6f);
  // Switching the scheme alone does not move the camera.
  ChaseCamera still = tilt;
  race_camera_update(&tilt, &controls, tilt.heading, 0.0f, 0.0f);
  EXPECT_EQ(tilt.heading, still.heading);
}

}  // namespace
