#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/race_harness/reference_driver_style.h"
#include "common/utils/json_fwd.h"

// The script of a headless race: the frame length, how many frames at most, the car, and the driver's
// input per fixed step as phases that each hold from their first step (counted from the first step
// after the start) until the next phase. A phase gives the on-screen controls' flags or a connected
// game controller's readings. With "steer": "road" a fixed rule steers along road 0 instead of the
// phases' left and right (or analog steering). With "driver": "reference" the reference driver drives
// through an analog game controller and the phases are not read; "bend_yaw_share" (0.1 to 1) and
// "gas_slip" (radians, 0.01 to 1.5) set its style (ReferenceDriverStyle). With "repeat": true a
// reported race starts over at once, as a player holding restart would, until the frames run out.
// "daytime" (1 day, 2 dusk, 3 night) and "weather" (1 clear, 2 rain or snow, 3 fog) set the race's.
//
//   {"frame": 0.01666666753590107, "max_frames": 12000, "car": "T1C2", "race_type": 1, "steer": "road",
//    "phases": [{"from": 0, "gas": 1},
//               {"from": 400, "controller": {"analog": true, "gas": 0.5, "brake": 0, "steering": 0}}]}

struct RaceControllerInput {
  bool analog = false;
  float gas = 0, brake = 0, steering = 0;  // analog readings
  bool dpad_left = false, dpad_right = false, button_a = false, button_x = false;
};

struct RacePhase {
  uint32_t from = 0;  // first fixed step of the phase
  bool gas = false, brake = false, left = false, right = false;
  std::optional<RaceControllerInput> controller;
};

struct RaceScript {
  double frame = 0.01666666753590107;  // seconds, 0 < frame <= 1
  uint32_t max_frames = 12000;         // 1 .. 1,000,000
  std::string car = "T1C2";
  int32_t race_type = 1;
  bool steer_along_road = true;
  bool reference_driver = false;
  ReferenceDriverStyle driver_style;
  int32_t daytime = 1, weather = 1;
  bool repeat = false;
  std::vector<RacePhase> phases;  // ascending "from"; none means no input
};

// The script of the JSON text, or none with the reason in error: a value of the wrong kind or outside
// its range, phases out of order, more than 100,000 phases.
std::optional<RaceScript> race_script_parse(const std::string& text, std::string& error);

// The phase in force at the fixed step, or null before the first one.
const RacePhase* race_script_phase_at(const RaceScript& script, uint32_t step);
