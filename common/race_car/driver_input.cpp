/*
 * Fills the car model's driver input for one step, from a connected controller or else from the
 * slot's touch controls. Both paths write the same fields, so nothing is left over from a reused
 * input. The touch path also moves the eased wheel angle on, so reading twice in a step would turn
 * the wheel too fast.
 */
#include "common/race_car/driver_input.h"

#include <cmath>

#include "common/race_view/race_touch_controls.h"

namespace {

// The controller's own tilt type and the hot-seat type: gas held unless X brakes.
constexpr int32_t kControllerTiltType = 7;
constexpr int32_t kHotSeatType = 6;
// A stick read closer to the middle than this rests: the keys and the d-pad steer then.
constexpr float kStickAtRest = 0.1f;

void clear_analog(CarStepInput* input) {
  input->analog = false;
  input->analog_gas = input->analog_brake = input->analog_steering = 0.0f;
}

void read_controller(const RaceHostRef& screen, const RaceTouchControls& controls, CarDynamics* car,
                     CarStepInput* input) {
  const bool analog = screen.call(&RaceHost::isConnectedControllerAnalog);
  input->left = screen.call(&RaceHost::controllerGetDpadLeft);
  input->right = screen.call(&RaceHost::controllerGetDpadRight);
  input->steer_angle = 0.0f;
  // An analog controller ignores the control type: it returns before the tilt and hot-seat cases,
  // with the digital pedals off.
  if (analog) {
    input->gas = input->brake = false;
    input->analog = true;
    input->analog_gas = screen.call(&RaceHost::controllerGetAnalogGas);
    input->analog_brake = screen.call(&RaceHost::controllerGetAnalogBrake);
    input->analog_steering = screen.call(&RaceHost::controllerGetAnalogSteering);
    // Left and right together cancel out. With left alone, a stick at 0.05 gives -1, while a stick
    // at 0.3 keeps its own value.
    if (input->left != input->right && std::fabs(input->analog_steering) < kStickAtRest)
      input->analog_steering = input->right ? 1.0f : -1.0f;
    return;
  }
  clear_analog(input);
  const int32_t type = controls.control_type;
  input->brake = screen.call(&RaceHost::controllerGetButtonX);
  if (type == CONTROL_TILT || type == kControllerTiltType) {
    input->gas = !input->brake;
    input->steer_angle = screen.call(&RaceHost::getTilt);
    // No branch here clears the flag again, and placing the car carries it over.
    car->tilt_steering = true;
  } else if (type == kHotSeatType) {
    input->gas = !input->brake;
  } else {
    input->gas = screen.call(&RaceHost::controllerGetButtonA);
  }
}

void read_touch(const RaceHostRef& screen, RaceTouchControls* controls, CarStepInput* input) {
  clear_analog(input);
  input->left = controls->left;
  input->right = controls->right;
  input->gas = controls->gas;
  input->brake = controls->brake;
  input->steer_angle = 0.0f;
  switch (controls->control_type) {
    case CONTROL_WHEEL:
      controls_ease_wheel(controls);
      // The factor is 5/11, so an eased wheel angle of 110 steers by 50. The easing runs first, so
      // this step's angle is used.
      input->steer_angle = static_cast<float>(controls->eased_wheel_angle * 0.45454545454545453);
      break;
    case CONTROL_AUTOGAS:
      input->gas = !controls->brake;
      break;
    case CONTROL_TILT:
      input->steer_angle = screen.call(&RaceHost::getTilt);
      break;
    default:
      break;
  }
}

}  // namespace

void controls_ease_wheel(RaceTouchControls* controls) {
  // Held at 100 from rest, the angle goes 0, 15, 27.75; released at 100 it goes 95, 90.25.
  double eased = controls->eased_wheel_angle;
  if (controls->wheel_held)
    eased += (controls->wheel_angle - eased) * 0.15;
  else if (eased != 0.0)
    eased *= 0.95;
  controls->eased_wheel_angle = static_cast<float>(eased);
}

void race_read_driver_input(const RaceHostRef& race_screen, RaceTouchControls* controls, CarDynamics* car,
                            CarStepInput* input) {
  if (race_screen.call(&RaceHost::isGameControllerConnected))
    read_controller(race_screen, *controls, car, input);
  else
    read_touch(race_screen, controls, input);
}
