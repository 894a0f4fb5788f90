/*
 * Base fixture for tests that hand SDL events straight to the input code, with no real device
 * behind them. Set-up swaps the current device profile for a fixed one and makes a window of the
 * same size in points; tear-down puts the saved profile back. The static builders return
 * zero-filled events with a few fields set, so a test may change further fields, such as the
 * button or `which`, before it passes the event on.
 */
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>

#include "platform/device/device_profile.h"
#include "tests/ui/ui_test_loop.h"
#include "ui/window.h"

// A 640 x 360 point screen (scale 2) with its window, and SDL events as the platform sends them.
class SdlInputTest : public UiLoopTest {
 protected:
  void SetUp() override {
    saved_profile = device_profile_current();
    DeviceProfile profile;
    profile.width = 640;
    profile.height = 360;
    profile.scale = 2;
    device_profile_set_current(profile);
    window = std::make_shared<Window>(rect_make(0, 0, 640, 360));
  }
  void TearDown() override { device_profile_set_current(saved_profile); }

  // SDL_Event is a union, so the position has to go into the member that matches the type.
  // Anything but a motion is filled in as a left-button event.
  static SDL_Event mouse(uint32_t type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = x;
      e.motion.y = y;
    } else {
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = x;
      e.button.y = y;
    }
    return e;
  }
  // SDL gives finger positions as fractions of the window, so 0.5, 0.5 is its middle whatever its
  // size.
  static SDL_Event finger(uint32_t type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
  }
  static SDL_Event key(SDL_Keycode sym) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = sym;
    return e;
  }
  static SDL_Event pad(SDL_GameControllerButton button) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERBUTTONDOWN;
    e.cbutton.button = static_cast<uint8_t>(button);
    return e;
  }
  static SDL_Event stick(SDL_GameControllerAxis axis, int16_t value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = static_cast<uint8_t>(axis);
    e.caxis.value = value;
    return e;
  }
  // `dy` notches away from the user (negative: towards), at a pointer position of the SDL window.
  static SDL_Event wheel(int x, int y, float dy) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.mouseX = x;
    e.wheel.mouseY = y;
    e.wheel.preciseY = dy;
    // The whole-number field drops the fraction: 0.5 notches leave `y` at 0 while `preciseY` keeps
    // 0.5.
    e.wheel.y = static_cast<int>(dy);
    return e;
  }

  DeviceProfile saved_profile;
  std::shared_ptr<Window> window;
};
