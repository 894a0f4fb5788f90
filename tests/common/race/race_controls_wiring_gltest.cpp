// The controls and effects inside the running race: the layout the control type brings, the
// hold-to-restart control through the fixed steps, skid marks and rain from the race step.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <nlohmann/json.hpp>

#include "common/race/race_loop.h"
#include "common/race/race_state.h"
#include "common/race_car/race_car.h"
#include "common/race_car_effects/rain_effect.h"
#include "common/race_view/race_hud.h"
#include "common/race_view/race_touch_controls.h"
#include "common/utils/device.h"
#include "tests/support/bundle_files.h"
#include "tests/support/race_prepare_fixture.h"
#include "tests/support/test_touch.h"

namespace {

class RaceControlsWiringTest : public RacePrepareTest {
 protected:
  void SetUp() override {
    saved_ = {isPhoneEarly, isPhoneMid, isPhoneLate};
    isPhoneEarly = isPhoneMid = isPhoneLate = 0;
  }
  void TearDown() override {
    RacePrepareTest::TearDown();
    isPhoneEarly = saved_[0];
    isPhoneMid = saved_[1];
    isPhoneLate = saved_[2];
  }
  void prepare_default() { ASSERT_TRUE(prepare(test_read_bundle_json("default_track.json"))); }
  static void run_until_racing() {
    race_start();
    for (int i = 0; i < 400 && race_state.state_code != RACE_RUNNING; ++i) race_fixed_step();
    ASSERT_EQ(race_state.state_code, RACE_RUNNING);
  }
  std::array<uint8_t, 3> saved_{};
};

TEST_F(RaceControlsWiringTest, TheControlTypeLaysTheButtonsOutInTheHudsGroup) {
  // The track load applies the screen's scheme: the wheel steers the car by its angle.
  host->control_type = CONTROL_WHEEL;
  prepare_default();
  RaceTouchControls* controls = race_state.controls[0];
  EXPECT_EQ(controls->control_type, CONTROL_WHEEL);
  EXPECT_TRUE(race_state.cars[0]->dynamics.tilt_steering);
  EXPECT_EQ(host->count("endTiltControl"), 1);
  ASSERT_TRUE(controls->layouts[LAYOUT_WHEEL]);
  EXPECT_EQ(race_state.huds[0]->controls_group->child_count, 7u);
  host->control_type = CONTROL_TILT;
  race_apply_control_type();
  EXPECT_FALSE(controls->layouts[LAYOUT_WHEEL]);
  EXPECT_EQ(race_state.huds[0]->controls_group->child_count, 4u);
}

TEST_F(RaceControlsWiringTest, TheOnScreenWheelTurnsWithTheEasedWheelAngle) {
  host->control_type = CONTROL_WHEEL;
  prepare_default();
  race_apply_control_type();
  run_until_racing();
  RaceTouchControls* controls = race_state.controls[0];
  const ControlLayout& layout = *controls->layouts[LAYOUT_WHEEL];
  const ControlCircle wheel = layout.circles[2];
  const HudNode* turning = layout.sprites[5].get();  // background, turning piece, emboss
  // Where the top of the turning piece is drawn, across the wheel's centre.
  const auto top_x = [&] {
    const float* t = turning->transform;
    return t[0] * turning->width * 0.5f + t[4] - wheel.x;
  };
  EXPECT_NEAR(top_x(), 0.0f, 0.01f) << "upright before a touch";

  // A finger up and right of the centre asks for a turn to the right; the wheel eases toward it.
  auto finger = std::make_shared<TestTouch>(wheel.x + wheel.radius * 0.5f, wheel.y - wheel.radius * 0.5f);
  controls_touches_began(controls, {finger});
  ASSERT_EQ(controls->wheel_held, 1);
  for (int i = 0; i < 30; ++i) race_fixed_step();
  EXPECT_GT(controls->eased_wheel_angle, 30.0f);
  EXPECT_NEAR(turning->rotation, -controls->eased_wheel_angle * 3.14159265f / 180.0f, 1e-5f);
  EXPECT_GT(top_x(), 0.3f * turning->width * 0.5f) << "its top turned to the right";

  // Let go: it returns toward upright.
  controls_touches_ended(controls, {finger});
  for (int i = 0; i < 120; ++i) race_fixed_step();
  EXPECT_NEAR(turning->rotation, -controls->eased_wheel_angle * 3.14159265f / 180.0f, 1e-5f);
  EXPECT_LT(std::fabs(top_x()), 0.02f * turning->width);
}

TEST_F(RaceControlsWiringTest, HoldingRestartFortyFiveStepsRestartsTheRaceByTheRule) {
  host->control_type = CONTROL_CLASSIC;
  host->restart_rule = 1;
  prepare_default();
  race_apply_control_type();
  run_until_racing();
  const HudNode* button = race_state.huds[0]->restart_button.get();
  const double x = button->transform[4] + button->width / 2, y = button->transform[5] + button->height / 2;
  controls_touches_began(race_state.controls[0], {std::make_shared<TestTouch>(x, y)});
  ASSERT_EQ(race_state.controls[0]->restart, 1);
  for (int i = 0; i < 44; ++i) race_fixed_step();
  EXPECT_EQ(host->count("raceRestarted"), 0);
  race_fixed_step();
  EXPECT_EQ(host->count("raceRestarted"), 1);
  EXPECT_EQ(race_state.state_code, RACE_COUNTDOWN) << "rule 1 restarts the whole race";
}

TEST_F(RaceControlsWiringTest, TheRainFallsWhileTheRaceSteps) {
  host->weather_code = 2;
  prepare_default();
  race_start();
  race_fixed_step();
  const RainEffect* rain = race_state.cars[0]->rain;
  ASSERT_NE(rain, nullptr);
  ASSERT_GT(rain->drops.size, 0u);
  for (const RainDrop& drop : rain->drops) {
    ASSERT_GE(drop.z, 0.0f) << "every drop respawned above the ground in the first step";
    ASSERT_LE(drop.z, 20.0f);
  }
}

}  // namespace
