/*
 * Checks how one call of race_read_driver_input turns the controller, the touch flags and the
 * control type into gas, brake and steering for a car step. A connected analog controller wins
 * over touch and tilt, a plain controller is mapped by control type, and with no controller the
 * touch flags are. The fixture wires one fake host into the controls, so a test sets host and
 * control fields, calls read() and looks at input. The read also writes state that lasts between
 * calls: the car's tilt_steering and the eased wheel angle.
 */
#include "common/race_car/driver_input.h"

#include <gtest/gtest.h>

#include <memory>

#include "common/race_view/race_touch_controls.h"
#include "tests/support/fake_race_host.h"

namespace {

struct InputFixture : ::testing::Test {
  // Shared ownership lets a test drop the host while the controls still refer to it.
  std::shared_ptr<FakeRaceHost> host = std::make_shared<FakeRaceHost>();
  RaceTouchControls controls;
  CarDynamics car{};
  CarStepInput input{};

  InputFixture() { controls_create(&controls, 0, RaceHostRef(host)); }
  void read() { race_read_driver_input(controls.race_screen, &controls, &car, &input); }
};

TEST_F(InputFixture, AnalogControllerBeatsTouchInEveryScheme) {
  host->controller_connected = true;
  host->controller_analog = true;
  host->analog_gas = 0.75f;
  host->analog_brake = 0.25f;
  host->analog_steering = -0.5f;
  host->dpad_right = true;
  host->tilt = 30.0f;
  // These touch flags and the tilt above must leave no trace in the result while the analog
  // controller is connected.
  controls.gas = controls.brake = controls.left = 1;
  for (int32_t type : {0, 1, 2, 3, 4, 5, 6, 7}) {
    SCOPED_TRACE(type);
    controls.control_type = type;
    read();
    EXPECT_FALSE(input.gas);
    EXPECT_FALSE(input.brake);
    EXPECT_FALSE(input.left);
    EXPECT_TRUE(input.right);
    EXPECT_TRUE(input.analog);
    EXPECT_EQ(input.steer_angle, 0.0f);
    EXPECT_EQ(input.analog_gas, 0.75f);
    EXPECT_EQ(input.analog_brake, 0.25f);
    EXPECT_EQ(input.analog_steering, -0.5f);
    EXPECT_FALSE(car.tilt_steering);
  }
}

// The cases place the edge of the stick's dead zone between 0.05, where a key still steers fully,
// and 0.3, where the stick wins. Both keys together cancel to 0.
struct StickAndKeysCase {
  float stick;
  bool left, right;
  float steering;
};

// The keyboard steers a car whose analog controller's stick rests; a stick pushed over steers.
TEST_F(InputFixture, AKeyOrTheDpadSteersWhileTheAnalogStickIsCentred) {
  host->controller_connected = true;
  host->controller_analog = true;
  const StickAndKeysCase cases[] = {
      {0.0f, true, false, -1.0f},  {0.0f, false, true, 1.0f},   {0.0f, true, true, 0.0f},
      {0.0f, false, false, 0.0f},  {0.05f, true, false, -1.0f}, {0.6f, true, false, 0.6f},
      {-0.3f, false, true, -0.3f},
  };
  for (const StickAndKeysCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.stick << " " << c.left << c.right);
    host->analog_steering = c.stick;
    host->dpad_left = c.left;
    host->dpad_right = c.right;
    read();
    EXPECT_TRUE(input.analog);
    EXPECT_EQ(input.analog_steering, c.steering);
  }
}

struct ControllerCase {
  int32_t type;
  bool button_a, button_x;
  bool gas, brake;
  float steer_angle;
  bool tilt_steering;
};

TEST_F(InputFixture, NonAnalogControllerMapsByControlType) {
  host->controller_connected = true;
  host->tilt = -12.5f;
  // Held in every case below, so left must come through in the tilt schemes too.
  host->dpad_left = true;
  const ControllerCase cases[] = {
      {2, false, false, true, false, -12.5f, true},  // tilt: gas until X is held
      {2, true, true, false, true, -12.5f, true},   {7, false, false, true, false, -12.5f, true},
      {6, false, false, true, false, 0.0f, false},  {6, false, true, false, true, 0.0f, false},
      {0, false, false, false, false, 0.0f, false},  // buttons: A is gas, X brakes
      {0, true, false, true, false, 0.0f, false},   {4, true, true, true, true, 0.0f, false},
      {5, true, false, true, false, 0.0f, false},
  };
  for (const ControllerCase& c : cases) {
    SCOPED_TRACE(c.type);
    // Cleared so that a true left by an earlier tilt case cannot pass for this one's result.
    car.tilt_steering = false;
    controls.control_type = c.type;
    host->button_a = c.button_a;
    host->button_x = c.button_x;
    read();
    EXPECT_TRUE(input.left);
    EXPECT_FALSE(input.right);
    EXPECT_EQ(input.gas, c.gas);
    EXPECT_EQ(input.brake, c.brake);
    EXPECT_EQ(input.steer_angle, c.steer_angle);
    EXPECT_FALSE(input.analog);
    EXPECT_EQ(car.tilt_steering, c.tilt_steering);
  }
}

struct TouchCase {
  int32_t type;
  uint8_t gas_flag, brake_flag;
  bool gas, brake;
  float steer_angle;
};

TEST_F(InputFixture, TouchControlsMapByControlType) {
  // Tilted throughout, yet only type 2 among these cases may turn it into a steering angle.
  host->tilt = 20.0f;
  controls.right = 1;
  const TouchCase cases[] = {
      {3, 0, 0, true, false, 0.0f},  // autogas: gas unless braking, in the same step
      {3, 0, 1, false, true, 0.0f},  {3, 0, 0, true, false, 0.0f}, {2, 1, 0, true, false, 20.0f},
      {0, 1, 1, true, true, 0.0f},   {1, 0, 1, false, true, 0.0f}, {5, 1, 0, true, false, 0.0f},
      {42, 0, 1, false, true, 0.0f},  // unknown types drive as classic
  };
  for (const TouchCase& c : cases) {
    SCOPED_TRACE(c.type);
    controls.control_type = c.type;
    controls.gas = c.gas_flag;
    controls.brake = c.brake_flag;
    read();
    EXPECT_TRUE(input.right);
    EXPECT_FALSE(input.left);
    EXPECT_EQ(input.gas, c.gas);
    EXPECT_EQ(input.brake, c.brake);
    EXPECT_EQ(input.steer_angle, c.steer_angle);
    EXPECT_FALSE(input.analog);
  }
}

TEST_F(InputFixture, WheelClosesFifteenPercentWhileHeldAndDecaysOnceReleased) {
  controls.control_type = CONTROL_WHEEL;
  controls.wheel_held = 1;
  controls.wheel_angle = 40.0f;
  read();
  // The eased angle starts at 0 and closes 15 % of the gap per read: 0.15 × 40 = 6, then 0.15 × 34
  // = 5.1 more, 11.1 in all.
  EXPECT_FLOAT_EQ(controls.eased_wheel_angle, 6.0f);
  EXPECT_FLOAT_EQ(input.steer_angle, 6.0f / 2.2f);
  read();
  EXPECT_FLOAT_EQ(controls.eased_wheel_angle, 6.0f + 34.0f * 0.15f);

  controls.wheel_held = 0;
  float held = controls.eased_wheel_angle;
  for (int i = 0; i < 60; ++i) read();
  // Losing 5 % per read leaves 0.95^60, about 0.046, after 60 reads.
  EXPECT_NEAR(controls.eased_wheel_angle / held, 0.046, 0.001);  // about a second
  EXPECT_EQ(controls.wheel_angle, 40.0f);                        // the asked angle is kept
}

TEST_F(InputFixture, GoneRaceScreenReadsAsNoController) {
  controls.control_type = CONTROL_CLASSIC;
  controls.gas = 1;
  host->controller_connected = true;
  host.reset();
  // The controls must outlive the host: with it gone, the connected flag set above no longer
  // counts and the touch gas is read.
  read();
  EXPECT_TRUE(input.gas);
  EXPECT_FALSE(input.analog);
}

}  // namespace
