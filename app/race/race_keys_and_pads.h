#pragma once

#include "ui/key_presses.h"

class GameController;

// The controller readings of the race on a desktop: the keyboard stands in for a controller without
// analog sticks, so it always counts as connected: left and right are the d-pad, up is button A
// (gas), down is button X (brake), and a key tapped between two fixed steps counts for one step. A
// gamepad of the extended profile makes the controller analog: its triggers are gas and brake, its
// left thumbstick steers. Main thread only.
class RaceKeysAndPads {
 public:
  void keyDown(int scancode) { keys_.keyDown(scancode); }
  void keyUp(int scancode) { keys_.keyUp(scancode); }

  bool isGameControllerConnected() const { return true; }
  bool isConnectedControllerAnalog() const;
  float controllerGetAnalogGas();
  float controllerGetAnalogBrake();
  float controllerGetAnalogSteering() const;
  bool controllerGetDpadLeft();
  bool controllerGetDpadRight();
  bool controllerGetButtonA();
  bool controllerGetButtonX();

 private:
  // The key, when it counts, at full strength, else the active controller's reading (none: 0).
  template <typename Reading>
  Reading held(int scancode, Reading (GameController::*reading)() const);

  KeyPresses keys_;
};
