/*
 * Checks a car's level requirement and runs a purchase in a fixed order: ownership, price,
 * payment, and only then the changes to the garage, so a failed payment leaves discount and cars
 * as they were.
 */
#include "app/garage/garage_car_purchase.h"

#include "app/garage/garage_car_list.h"
#include "app/player/player_json.h"
#include "app/player/td_player.h"
#include "common/utils/text.h"
#include "platform/base/json.h"
#include "platform/foundation/date.h"

bool garage_car_locked(const Json& car, const TDPlayer& player) {
  // A stored level of 4 is shown as 5: a car requiring 5 is open, one requiring 6 is locked.
  return player.getPlayerLevel() + 1 < json_int32(json_member(car, "required_level"));
}

GarageCarPurchase garage_purchase_car(TDPlayer& player, const Json& car) {
  const std::string key = json_text(json_member(car, "car_key")).value_or("");
  if (player.hasPurchasedCar(key)) return GarageCarPurchase::kOwned;
  // Held by value, so the price and the check after payment use the same discount.
  const Json discount = player.getCarDiscount();
  const int price = garage_car_price(car, discount);
  if (!player.makePurchase(price, 0, 0, utils_format_string("car purchase %s", key.c_str())))
    return GarageCarPurchase::kNotEnoughCash;
  // A discount meant for another car is kept.
  if (garage_discount_applies(car, discount)) player.removeCarDiscount();
  player.savePurchasedCarToGarage(key, static_cast<int64_t>(date_now()));
  player.evaluateAchievementsAfterCarPurchase(key);
  player.activateCar(key);
  return GarageCarPurchase::kBought;
}
