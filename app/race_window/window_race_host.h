#pragma once

#include "app/race_harness/scripted_race_host.h"
#include "ui/key_presses.h"

class GameController;

// The race screen behind the window's race, until the race screen takes its place: a single-player
// race of the scripted race's car on a clear day, driven by the keyboard and the active game
// controller together. The keyboard stands in for a controller without analog sticks, so it always
// counts as connected: left and right are the d-pad, up is button A (gas), down is button X (brake),
// and a key tapped between two fixed steps counts for one step. A gamepad of the extended profile
// makes the controller analog: its triggers are gas and brake, its left thumbstick steers. pause()
// (the HUD's pause button) pauses the race, or resumes it when it is paused. Main thread only.
class WindowRaceHost : public ScriptedRaceHost {
 public:
  WindowRaceHost();

  void keyDown(int scancode) { keys_.keyDown(scancode); }
  void keyUp(int scancode) { keys_.keyUp(scancode); }

  bool isGameControllerConnected() override;
  bool isConnectedControllerAnalog() override;
  float controllerGetAnalogGas() override;
  float controllerGetAnalogBrake() override;
  float controllerGetAnalogSteering() override;
  bool controllerGetDpadLeft() override;
  bool controllerGetDpadRight() override;
  bool controllerGetButtonA() override;
  bool controllerGetButtonX() override;
  void pause() override;

 private:
  // The key, when it counts, at full strength, else the active controller's reading (none: 0).
  template <typename Reading>
  Reading held(int scancode, Reading (GameController::*reading)() const);

  KeyPresses keys_;
};
