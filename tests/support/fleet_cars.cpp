/*
 * Reads car keys and race-ready cars from the shared fleet catalogue.
 */
#include "tests/support/fleet_cars.h"

#include "app/player/td_fleet.h"

std::vector<std::string> fleet_car_keys() {
  std::vector<std::string> keys;
  for (const auto& [key, car] : TDFleet::fleet().cars().items()) keys.push_back(key);
  return keys;
}

FleetRaceCar fleet_race_car(const std::string& key) {
  const TDFleet& fleet = TDFleet::fleet();
  FleetRaceCar car;
  car.active_car = fleet.car(key);
  // Added to the copy, so the catalogue stays unchanged; 0 when the model has no such entry.
  car.active_car["engine_sound_type"] = car.active_car["model"].value("engine_sound_type", 0);
  car.paint = "default";
  car.performance = fleet.performanceOfCar(key, nullptr);
  return car;
}
