#pragma once

#include "ui/key_presses.h"

class GameController;

// The controller readings of the race on a desktop: the keyboard stands in for a controller without
// analog sticks: left and right are the d-pad, up is button A (gas), down is button X (brake), and a
// key tapped between two fixed steps counts for one step. It counts as connected from a driving key
// on until the next touch of the race, so that the chosen scheme's on-screen buttons show and drive
// until the player takes to the keys. A plugged-in gamepad always counts; one of the extended
// profile makes the controller analog: its triggers are gas and brake, its left thumbstick steers.
// Main thread only.
class RaceKeysAndPads {
 public:
  void keyDown(int scancode);
  void keyUp(int scancode) { keys_.keyUp(scancode); }
  // A finger or the mouse touched the race beside its own buttons: the on-screen buttons drive
  // again, unless a driving key is still held.
  void touched();

  bool isGameControllerConnected() const;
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
  bool keyboardDrives_ = false;
};
