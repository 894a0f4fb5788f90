/*
 * Answers the garage's questions about which cars to offer, which to show first and what each
 * costs. The cars come as pointers to JSON rows from the shared fleet, and ownership comes from
 * the current player. Race options may be null or incomplete; the functions then fall back to the
 * whole fleet, the first position or a plain "no".
 */
#include "app/garage/garage_car_list.h"

#include "app/player/player_json.h"
#include "app/player/td_career.h"
#include "app/player/td_fleet.h"
#include "app/player/td_player.h"
#include "platform/base/json.h"

namespace {

constexpr int kSingleRace = 2;
constexpr int kDownloadedTrack = 2;

std::string car_key(const Json& car) { return json_text(json_member(car, "car_key")).value_or(""); }

}  // namespace

std::vector<const Json*> garage_cars_for_race(const Json& raceOptions) {
  TDFleet& fleet = TDFleet::fleet();
  const Json* stage = json_member(raceOptions, "career_stage");
  const std::optional<std::string> eventKey =
      stage ? json_text(json_member(*stage, "event_key")) : std::nullopt;
  // A missing stage, a missing key or an unknown event falls through to the whole fleet.
  if (eventKey) {
    if (const Json* event = json_member(TDCareer::career().events(), *eventKey)) {
      return fleet.sortedCarsForBaseTier(json_text(json_member(*event, "car_class_allowed")).value_or(""));
    }
  }
  return fleet.sortedCars();
}

bool garage_is_downloaded_single_race(const Json& raceOptions) {
  // Both constants are 2 but belong to different fields, so they must be changed separately.
  return json_int32(json_member(raceOptions, "race_type")) == kSingleRace &&
         json_int32(json_member(raceOptions, "track_type")) == kDownloadedTrack;
}

size_t garage_first_car_index(const std::vector<const Json*>& cars, const Json& raceOptions,
                              const std::optional<std::string>& lastUsedCar) {
  if (!raceOptions.is_object()) return 0;
  const TDPlayer& player = TDPlayer::currentPlayer();
  size_t index = 0;
  for (size_t i = 0; i < cars.size(); ++i) {
    if (player.hasPurchasedCar(car_key(*cars[i]))) {
      index = i;
      break;
    }
  }
  // Overrides the first owned car. With cars A, B, C and B and C owned, the index is 1, but a last
  // used C returns 2. If that car is not in the list, the first owned one stands.
  if (garage_is_downloaded_single_race(raceOptions) && lastUsedCar && player.hasPurchasedCar(*lastUsedCar)) {
    for (size_t i = 0; i < cars.size(); ++i)
      if (car_key(*cars[i]) == *lastUsedCar) return i;
  }
  return index;
}

bool garage_discount_applies(const Json& car, const Json& discount) {
  const std::optional<std::string> type = json_text(json_member(discount, "type"));
  // A discount without a "type" text, such as null, applies to no car.
  return type && (*type == "all" || *type == car_key(car));
}

int garage_car_price(const Json& car, const Json& discount) {
  float factor = 1;
  if (garage_discount_applies(car, discount)) {
    const Json* amount = json_member(discount, "amount");
    const double percent = amount && amount->is_number() ? amount->get<double>() : 0.0;
    factor = static_cast<float>(1.0 - percent * 0.01);
  }
  const Json* price = json_member(car, "price");
  const Json* cash = price ? json_member(*price, "cash") : nullptr;
  const float amount = cash && cash->is_number() ? cash->get<float>() : 0.0f;
  // The cast drops the fraction: 999 at 15 per cent off is 849.15 and costs 849. A car without a
  // numeric cash price comes out at 0.
  return static_cast<int>(factor * amount);
}
