#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "common/utils/json_fwd.h"

// The bundle fleet's cars as the race screen hands the active car to the race, answered from the car
// catalogue (TDFleet) with no upgrades: what the test race screen answers for the race.
struct FleetRaceCar {
  Json active_car;   // the catalogue's car, with the model's "engine_sound_type" at its top as well
  Json paint;        // the paint key, "default"
  Json performance;  // the catalogue's performance of the car without upgrades
};

std::vector<std::string> fleet_car_keys();
// The car of the key; "T1C2" is the fallback active car.
FleetRaceCar fleet_race_car(const std::string& key = "T1C2");
