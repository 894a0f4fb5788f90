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

bool WindowRaceHost::isGameControllerConnected() { return true; }

bool WindowRaceHost::isConnectedControllerAnalog() {
  const GameController* pad = active_pad();
  return pad && pad->hasExtendedProfile();
}

float WindowRaceHost::controllerGetAnalogGas() {
  const float key = keys_.take(SDL_SCANCODE_UP) ? 1.0f : 0.0f;
  return std::max(key, active_pad() ? active_pad()->rightTrigger() : 0.0f);
}

float WindowRaceHost::controllerGetAnalogBrake() {
  const float key = keys_.take(SDL_SCANCODE_DOWN) ? 1.0f : 0.0f;
  return std::max(key, active_pad() ? active_pad()->leftTrigger() : 0.0f);
}

float WindowRaceHost::controllerGetAnalogSteering() {
  return active_pad() ? active_pad()->leftThumbstickX() : 0.0f;
}

bool WindowRaceHost::controllerGetDpadLeft() {
  const bool key = keys_.take(SDL_SCANCODE_LEFT);
  return key || (active_pad() && active_pad()->dpadLeft());
}

bool WindowRaceHost::controllerGetDpadRight() {
  const bool key = keys_.take(SDL_SCANCODE_RIGHT);
  return key || (active_pad() && active_pad()->dpadRight());
}

bool WindowRaceHost::controllerGetButtonA() {
  const bool key = keys_.take(SDL_SCANCODE_UP);
  return key || (active_pad() && active_pad()->buttonA());
}

bool WindowRaceHost::controllerGetButtonX() {
  const bool key = keys_.take(SDL_SCANCODE_DOWN);
  return key || (active_pad() && active_pad()->buttonX());
}

void WindowRaceHost::pause() { race_state.paused = race_state.paused ? 0 : 1; }
