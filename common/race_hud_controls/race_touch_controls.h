#pragma once

#include <cstdint>

#include "common/race/race_host.h"

// The on-screen controls of one player slot: the pressed state of its buttons and the steering wheel,
// which the driver input reads every fixed step. The buttons' layouts, sprites and touch tracking join
// this record with the HUD.

enum ControlType : int32_t {
  CONTROL_CLASSIC = 0,
  CONTROL_OLDSCHOOL = 1,
  CONTROL_TILT = 2,
  CONTROL_AUTOGAS = 3,
  CONTROL_WHEEL = 4,
  CONTROL_UNSET = 5,  // from creation until the race sets the type
};

struct RaceTouchControls {
  int32_t control_type = CONTROL_UNSET;
  int32_t split = 0;  // 0 whole screen, 1 left half, 2 right half
  uint8_t right = 0, left = 0, gas = 0, brake = 0;
  uint8_t pause = 0, restart = 0;
  int32_t hold_counter = 0;  // fixed steps the restart button has been held
  uint8_t wheel_held = 0;
  float wheel_angle = 0.0f;        // degrees, -55..55, kept when the wheel is released
  float eased_wheel_angle = 0.0f;  // degrees, written by the driver input, drawn by the HUD
  RaceHostRef race_screen;
};

// Control type unset, nothing pressed, a weak reference to the race screen.
void controls_create(RaceTouchControls* controls, int32_t split, const RaceHostRef& race_screen);
// Drops the reference to the race screen.
void controls_destroy(RaceTouchControls* controls);
