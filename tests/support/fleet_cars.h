#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "common/utils/json_fwd.h"

// The cars of the bundle's "fleet.data" as the race screen hands the active car to the race: what the
// test race screen answers until the player's own data does.
struct FleetRaceCar {
  Json active_car;   // the fleet entry: "model" and, from the model, "engine_sound_type"
  Json paint;        // the paint key, "default"
  Json performance;  // "performance" with "speed_max_undamaged" = "speed_max" and the model's "fspring"
};

// The whole catalogue, read once; a missing or broken file fails the calling test's assertions.
const Json& fleet_data();
std::vector<std::string> fleet_car_keys();
// The car of the key; "T1C2" is the fallback active car.
FleetRaceCar fleet_race_car(const std::string& key = "T1C2");
