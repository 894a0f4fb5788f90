/*
 * Merges the keyboard and the active gamepad into one set of race readings. Key events go to keys_
 * and, for the arrow keys, raise keyboardDrives_, which touched() lowers again. The gas, brake,
 * d-pad and button readings go through held(), which joins a key with its counterpart on the pad;
 * steering comes from the pad alone.
 */
#include "app/race/race_keys_and_pads.h"

#include <SDL.h>

#include <algorithm>
#include <iterator>

#include "platform/services/game_controllers.h"

namespace {

constexpr int kDrivingKeys[] = {SDL_SCANCODE_LEFT, SDL_SCANCODE_RIGHT, SDL_SCANCODE_UP, SDL_SCANCODE_DOWN};

const GameController* active_pad() { return GameControllers::shared().active(); }

bool is_driving_key(int scancode) {
  return std::ranges::find(kDrivingKeys, scancode) != std::end(kDrivingKeys);
}

}  // namespace

template <typename Reading>
Reading RaceKeysAndPads::held(int scancode, Reading (GameController::*reading)() const) {
  const bool key = keys_.take(scancode);
  const Reading pad = active_pad() ? (active_pad()->*reading)() : Reading{};
  // A counted key lifts the reading to at least 1: Up with a trigger at 0.4 gives max(1, 0.4) = 1,
  // while without the key 0.4 passes unchanged. For a bool reading this works as a logical or.
  return key ? std::max(static_cast<Reading>(1), pad) : pad;
}

void RaceKeysAndPads::keyDown(int scancode) {
  keys_.keyDown(scancode);
  if (is_driving_key(scancode)) keyboardDrives_ = true;
}

void RaceKeysAndPads::touched() {
  // One held arrow key is enough to keep the flag as it is.
  if (std::ranges::none_of(kDrivingKeys, [this](int key) { return keys_.isHeld(key); }))
    keyboardDrives_ = false;
}

bool RaceKeysAndPads::isGameControllerConnected() const { return keyboardDrives_ || active_pad(); }

bool RaceKeysAndPads::isConnectedControllerAnalog() const {
  const GameController* pad = active_pad();
  return pad && pad->hasExtendedProfile();
}

float RaceKeysAndPads::controllerGetAnalogGas() {
  return held(SDL_SCANCODE_UP, &GameController::rightTrigger);
}

float RaceKeysAndPads::controllerGetAnalogBrake() {
  return held(SDL_SCANCODE_DOWN, &GameController::leftTrigger);
}

float RaceKeysAndPads::controllerGetAnalogSteering() const {
  return active_pad() ? active_pad()->leftThumbstickX() : 0.0f;
}

bool RaceKeysAndPads::controllerGetDpadLeft() { return held(SDL_SCANCODE_LEFT, &GameController::dpadLeft); }

bool RaceKeysAndPads::controllerGetDpadRight() {
  return held(SDL_SCANCODE_RIGHT, &GameController::dpadRight);
}

bool RaceKeysAndPads::controllerGetButtonA() { return held(SDL_SCANCODE_UP, &GameController::buttonA); }

bool RaceKeysAndPads::controllerGetButtonX() { return held(SDL_SCANCODE_DOWN, &GameController::buttonX); }
