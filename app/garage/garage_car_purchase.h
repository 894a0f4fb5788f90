#pragma once

#include "common/utils/json_fwd.h"

class TDPlayer;

// Whether the player may buy a car and the purchase itself, as the garage's BUY CAR makes it.

// A car is locked while the player's shown level (level + 1) is below its "required_level".
bool garage_car_locked(const Json& car, const TDPlayer& player);

enum class GarageCarPurchase { kBought, kOwned, kNotEnoughCash };

// Buys the car: its price after the player's car discount (garage_car_price) in cash, the discount
// used up, the car stored in the garage with the time of purchase, the purchase achievements evaluated
// and the car made active. A car owned already costs nothing more; a price the player cannot pay (or
// a price of nothing) buys nothing.
GarageCarPurchase garage_purchase_car(TDPlayer& player, const Json& car);
