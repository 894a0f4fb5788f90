/*
 * Replaces the scripted controller readings with live ones from the keyboard and the active pad.
 * Most readings go through held(), which merges a key with its pad counterpart; the pad is looked
 * up again each time, so one that comes or goes takes effect at the next reading. The rest of the
 * race's questions still get the scripted answers.
 */
#include "app/race_window/window_race_host.h"

#include <SDL.h>

#include <algorithm>

#include "common/race/race_state.h"
#include "platform/services/game_controllers.h"

namespace {

RaceScript window_script() {
  RaceScript script;
  script.steer_along_road = false;
  return script;
}

const GameController* active_pad() { return GameControllers::shared().active(); }

}  // namespace

WindowRaceHost::WindowRaceHost() : ScriptedRaceHost(window_script()) {}

// The larger of the two wins: a counted key with a trigger at 0.3 gives 1, the trigger alone 0.3.
// For buttons the same maximum works as an "or".
template <typename Reading>
Reading WindowRaceHost::held(int scancode, Reading (GameController::*reading)() const) {
  const bool key = keys_.take(scancode);
  const Reading pad = active_pad() ? (active_pad()->*reading)() : Reading{};
  return key ? std::max(static_cast<Reading>(1), pad) : pad;
}

bool WindowRaceHost::isGameControllerConnected() { return true; }

bool WindowRaceHost::isConnectedControllerAnalog() {
  const GameController* pad = active_pad();
  return pad && pad->hasExtendedProfile();
}

float WindowRaceHost::controllerGetAnalogGas() {
  return held(SDL_SCANCODE_UP, &GameController::rightTrigger);
}

float WindowRaceHost::controllerGetAnalogBrake() {
  return held(SDL_SCANCODE_DOWN, &GameController::leftTrigger);
}

// No key feeds the stick; the arrow keys steer through the d-pad readings only.
float WindowRaceHost::controllerGetAnalogSteering() {
  return active_pad() ? active_pad()->leftThumbstickX() : 0.0f;
}

bool WindowRaceHost::controllerGetDpadLeft() { return held(SDL_SCANCODE_LEFT, &GameController::dpadLeft); }

bool WindowRaceHost::controllerGetDpadRight() { return held(SDL_SCANCODE_RIGHT, &GameController::dpadRight); }

bool WindowRaceHost::controllerGetButtonA() { return held(SDL_SCANCODE_UP, &GameController::buttonA); }

bool WindowRaceHost::controllerGetButtonX() { return held(SDL_SCANCODE_DOWN, &GameController::buttonX); }

// Flips the global race state directly and, unlike the base class, logs no call.
void WindowRaceHost::pause() { race_state.paused = race_state.paused ? 0 : 1; }
