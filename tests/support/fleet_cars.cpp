#include "tests/support/fleet_cars.h"

#include <gtest/gtest.h>

#include <optional>

#include "common/utils/codecs.h"
#include "common/utils/files.h"
#include "common/utils/json.h"

const Json& fleet_data() {
  static const Json fleet = [] {
    std::optional<ByteBuffer> bytes = utils_lz4_unpack(utils_read_bundle_file("fleet.data"));
    std::optional<Json> json = bytes ? utils_json_from_data(utils_buffer_to_data(*bytes)) : std::nullopt;
    EXPECT_TRUE(json && json->is_object()) << "fleet.data is missing or broken";
    return json ? *json : Json::object();
  }();
  return fleet;
}

std::vector<std::string> fleet_car_keys() {
  std::vector<std::string> keys;
  const Json cars = fleet_data().value("cars", Json::object());
  for (const auto& [key, car] : cars.items()) keys.push_back(key);
  return keys;
}

FleetRaceCar fleet_race_car(const std::string& key) {
  FleetRaceCar car;
  const Json cars = fleet_data().value("cars", Json::object());
  car.active_car = cars.value(key, Json::object());
  car.active_car["car_key"] = key;
  const Json model = car.active_car.value("model", Json::object());
  car.active_car["engine_sound_type"] = model.value("engine_sound_type", 0);
  car.paint = "default";
  car.performance = car.active_car.value("performance", Json::object());
  car.performance["speed_max_undamaged"] = car.performance.value("speed_max", 0.0);
  car.performance["fspring"] = model.value("fspring", Json::object());
  return car;
}
