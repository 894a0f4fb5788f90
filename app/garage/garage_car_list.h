#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/utils/json_fwd.h"

// Which fleet cars the garage offers and which it shows first, and what a car costs the player.

// The cars in display order: the class its event allows when the race options name a career stage
// of a known event ("career_stage" "event_key"), else every car of the fleet.
std::vector<const Json*> garage_cars_for_race(const Json& raceOptions);

// The position of the first car shown. Without race options the first of the list; with them the
// first owned car (0 when none is owned), except that a single race on a downloaded track starts on
// `lastUsedCar` when that car is owned and in the list.
size_t garage_first_car_index(const std::vector<const Json*>& cars, const Json& raceOptions,
                              const std::optional<std::string>& lastUsedCar);

// Whether the race options are a single race on a downloaded track (race type 2, track type 2).
bool garage_is_downloaded_single_race(const Json& raceOptions);

// Whether the player's car discount ({"type": "all" or a car key, "amount": per cent}, or null)
// applies to the car.
bool garage_discount_applies(const Json& car, const Json& discount);

// The car's cash price after a discount that applies to it: the factor 1 - amount / 100 as a
// 32-bit float times the price, truncated.
int garage_car_price(const Json& car, const Json& discount);
