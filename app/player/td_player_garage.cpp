/*
 * Manages the cars the player owns, the active car, payments, and the checks that decide whether
 * the active car may enter a stage, rally or duel. Ownership rests on the purchase tag in the
 * garage entry, and getActiveCar answers with a fallback key when no owned car can be used. A
 * failed check shows one alert and leaves what its action needs in carToSwitch_ or
 * upgradesToInstall_. Upgrades taken off for a stage wait in upgradesToReinstall_ until they are
 * put back, at the latest when another car is activated.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "app/player/catalogue_values.h"
#include "app/player/player_json.h"
#include "app/player/td_fleet.h"
#include "app/player/td_player.h"
#include "app/shell/app_shell.h"
#include "common/sound/sound.h"
#include "common/utils/json.h"
#include "common/utils/text.h"
#include "platform/base/json.h"
#include "platform/base/log.h"
#include "platform/foundation/notification_center.h"

namespace {

// Actions the root controller takes on a confirmed alert.
constexpr int kActionSwitchCar = 983;
constexpr int kActionDowngrade = 984;
constexpr int kActionShowCars = 988;
constexpr int kActionDismiss = 979;

constexpr int kDuelRatingMargin = 100;

void show_alert(std::string message, const char* caption, const char* cancel, const char* confirm, int figure,
                int action) {
  shell_answer(&AppShell::showAlert,
               ShellAlert{std::move(message), caption, cancel, confirm, figure, action});
}

std::string garage_text(const Json& garage) { return utils_json_to_string(garage).value_or(""); }

// The first entry of a rated garage list whose car's own class is `carClass` and whose rating is at
// least `minimum`.
const Json* first_rated_car_of_class(const Json& rated, const std::string& carClass, int minimum) {
  for (const Json& entry : rated) {
    // The class compared is the car's own, not the one its mounted upgrades give it. The list
    // order decides which match wins, so a list sorted downwards yields the highest rated car.
    if (catalogue_text(entry["car"], "class") == carClass && catalogue_int(entry, "rating") >= minimum)
      return &entry;
  }
  return nullptr;
}

}  // namespace

int64_t TDPlayer::now() const { return static_cast<int64_t>(std::floor(services_.clock())); }

void TDPlayer::postNotification(const char* name) { services_.center->postNotificationName(name, nullptr); }

void TDPlayer::postNotification(const char* name, const Json& userInfo) {
  services_.center->postNotificationName(name, nullptr, userInfo);
}

// An entry that is not an object counts as absent, so callers can read its members without testing
// the type again.
Json* TDPlayer::garageEntry(const std::string& carKey) {
  Json* entry = json_member(*garage_, carKey);
  return entry && entry->is_object() ? entry : nullptr;
}

const Json* TDPlayer::garageEntry(const std::string& carKey) const {
  const Json* entry = json_member(*garage_, carKey);
  return entry && entry->is_object() ? entry : nullptr;
}

// Not a plain getter: with no active car and exactly one in the garage it activates that car,
// which plays a sound, saves and posts a notification. An active car whose purchase tag does not
// match gives the fallback key, but activeCar_ itself is left unchanged.
std::string TDPlayer::getActiveCar() {
  if (activeCar_) {
    if (hasPurchasedCar(*activeCar_)) return *activeCar_;
    LOG("car %s marked as active but not purchased", activeCar_->c_str());
    LOG("%s", garage_text(*garage_).c_str());
    return kFallbackCarKey;
  }
  if (garage_->size() == 1) {
    const std::string only = garage_->begin().key();
    LOG("auto activate %s", only.c_str());
    // A car whose tag was altered is not activated, and not answered either.
    if (activateCar(only)) return only;
  }
  return kFallbackCarKey;
}

bool TDPlayer::hasPurchasedCar(const std::string& carKey) const {
  const Json* entry = garageEntry(carKey);
  // The tag depends on the player id and the car key, so an entry copied from another player or
  // renamed to another car does not count as owned.
  return entry && json_text(json_member(*entry, "purchase")) == unlockCodeForEventKey(carKey);
}

bool TDPlayer::activateCar(const std::string& carKey) {
  // Must run before activeCar_ changes, or the removed upgrades would be mounted on the new car.
  // It also happens when the activation is then refused.
  remountUpgradesOnActiveCar();
  if (!hasPurchasedCar(carKey)) {
    LOG("car not yet purchased %s", carKey.c_str());
    return false;
  }
  activeCar_ = carKey;
  sound_start_effect(SOUND_UI_CAR_REV);
  savePlayerDataAndSyncToCloud(true);
  postNotification(kGameCarChangedNotification);
  return true;
}

bool TDPlayer::savePurchasedCarToGarage(const std::string& carKey, int64_t delivery) {
  // An entry with a wrong tag does not count as purchased and is replaced as a whole below.
  // Payment is not taken here; makePurchase does that.
  if (hasPurchasedCar(carKey)) return false;
  (*garage_)[carKey] = {{"purchase", unlockCodeForEventKey(carKey)}, {"delivery", delivery}, {"dmg", 0}};
  postNotification(kGameCarPurchasedNotification);
  savePlayerDataAndSyncToCloud(true);
  return true;
}

// An amount of zero or less means that currency is not part of the price. A price of 500 cash, 0
// coins and 2 tokens needs both the cash and the tokens, and a price with no positive amount is
// refused.
bool TDPlayer::canMakePurchase(int cash, int coins, int tokens) const {
  if (cash <= 0 && coins <= 0 && tokens <= 0) return false;
  return (cash <= 0 || cash_ >= cash) && (coins <= 0 || coins_ >= coins) &&
         (tokens <= 0 || tokens_ >= tokens);
}

bool TDPlayer::makePurchase(int cash, int coins, int tokens, const std::string&) {
  // All currencies are checked before the first is charged, so a purchase is never half paid. One
  // save at the end covers the adjustments.
  if (!canMakePurchase(cash, coins, tokens)) return false;
  if (cash > 0) adjust(cash_, -cash, false, kGameCashAdjustNotification);
  if (coins > 0) adjust(coins_, -coins, false, kGameCoinsAdjustNotification);
  if (tokens > 0) adjust(tokens_, -tokens, false, nullptr);
  savePlayerDataAndSyncToCloud(true);
  return true;
}

int TDPlayer::getGarageSize() const { return static_cast<int>(garage_->size()); }

Json TDPlayer::performanceWithMountedUpgrades(const std::string& carKey) const {
  return TDFleet::fleet().performanceOfCar(carKey, mountedUpgradesOnCar(carKey, true));
}

Json TDPlayer::getActiveCarPerformance() {
  // Asking for the active car may activate one, which is why this method is not const.
  const std::string carKey = getActiveCar();
  return TDFleet::fleet().performanceOfCar(carKey, mountedUpgradesOnCar(carKey, true), true);
}

Json TDPlayer::garageCarsSortedByRatingAscending(bool ascending) const {
  const TDFleet& fleet = TDFleet::fleet();
  std::vector<Json> rated;
  for (const auto& [carKey, entry] : garage_->items()) {
    // Ratings include the mounted upgrades and are worked out once per car here, not in each
    // comparison of the sort.
    rated.push_back({{"car", fleet.car(carKey)},
                     {"rating", catalogue_int(performanceWithMountedUpgrades(carKey), "rating")}});
  }
  // A stable sort keeps cars of equal rating in garage order.
  std::stable_sort(rated.begin(), rated.end(), [ascending](const Json& a, const Json& b) {
    const int left = catalogue_int(a, "rating");
    const int right = catalogue_int(b, "rating");
    return ascending ? left < right : left > right;
  });
  return Json(std::move(rated));
}

float TDPlayer::damageForCar(const std::string&) const { return 0.0f; }

float TDPlayer::normalizedDamageForCar(const std::string& carKey) const {
  return normalizedDamageForDamage(damageForCar(carKey));
}

float TDPlayer::normalizedDamageForDamage(float damage) {
  // The factor is 1/150, so damage of 150 or more gives 1. Damage 75 scales to 0.5 and returns 0.3
  // + 0.2 * 1.2 = 0.54, and damage 120 scales to 0.8 and returns 0.66 + 0.2 * 0.85 = 0.83.
  const float x = std::clamp(damage * 0.006666667f, 0.0f, 1.0f);
  // Piecewise linear through (0, 0), (0.3, 0.3), (0.6, 0.66) and (1, 1).
  if (x <= 0.3f) return x;
  if (x <= 0.6f) return 0.3f + (x - 0.3f) * 1.2f;
  return 0.66f + (x - 0.6f) * 0.85f;
}

void TDPlayer::addDamage(float, const std::string&) {}

// Returns true when the active car may start. Otherwise it shows a single alert with one proposed
// way out and returns false. The class is checked first, so the rating check below can assume that
// it fits.
bool TDPlayer::checkCarForStage(const Json& stage) {
  if (stage.is_null()) return true;
  const std::string allowed = catalogue_text(stage, "car_class_allowed");
  const int minimum = catalogue_int(stage, "rating_minimum");
  const TDFleet& fleet = TDFleet::fleet();
  const std::string carKey = getActiveCar();
  const Json& car = fleet.car(carKey);
  const Json mounted = mountedUpgradesOnCar(carKey, true);
  const Json performance = fleet.performanceOfCar(carKey, mounted);
  // Sorted downwards, so the first car found further on is the best rated one of its class.
  const Json rated = garageCarsSortedByRatingAscending(false);

  if (catalogue_text(performance, "car_class") != allowed) {
    const bool fixed =
        catalogue_int(catalogue_member(fleet.car_classes(), catalogue_text(car, "class").c_str()), "fixed") !=
        0;
    // A class that fits with no upgrades (nullptr) means the mounted ones pushed the car out of
    // it, so removing some can help. Cars of a fixed class skip this and go on to the switch or
    // shop offer.
    if (!fixed && catalogue_text(fleet.performanceOfCar(carKey, nullptr), "car_class") == allowed) {
      // The allowed class's upper rating limit bounds the suggestion, and the suggested upgrades
      // are kept for the confirmed downgrade.
      const int limit = catalogue_int(catalogue_member(fleet.car_classes(), allowed.c_str()), "max");
      *upgradesToInstall_ =
          catalogue_member(fleet.suggestUpgradesMountedForCar(carKey, limit, mounted), "upgrades");
      show_alert(utils_format_string("You need car class %s to participate. Do you want me to remove some "
                                     "upgrades from our %s to meet the class limit?",
                                     allowed.c_str(), catalogue_text(car, "title").c_str()),
                 "DOWNGRADE CAR", "NO", "YES", 5, kActionDowngrade);
    } else if (const Json* other = first_rated_car_of_class(rated, allowed, INT32_MIN)) {
      // INT32_MIN as the minimum accepts any rating, since only the class matters in this branch.
      // The key is remembered because the alert carries only its action number.
      carToSwitch_ = catalogue_text((*other)["car"], "car_key");
      show_alert(
          utils_format_string("You need car class %s to participate. Do you want to switch to %s (rating "
                              "%d) which can meet the class limit?",
                              allowed.c_str(), catalogue_text((*other)["car"], "title").c_str(),
                              catalogue_int(*other, "rating")),
          "SWITCH CARS", "NO", "YES", 5, kActionSwitchCar);
    } else {
      show_alert(utils_format_string("You need car class %s to participate, but you don't own any. Should I "
                                     "take you to the car shop now?",
                                     allowed.c_str()),
                 "CAR PURCHASE", "NOT NOW", "SHOW CARS", 1, kActionShowCars);
    }
    return false;
  }

  // A minimum of zero or less sets no requirement. If no owned car of the class reaches the
  // minimum, the alert only tells the player to upgrade.
  if (minimum > 0 && catalogue_int(performance, "rating") < minimum) {
    if (const Json* better = first_rated_car_of_class(rated, allowed, minimum)) {
      carToSwitch_ = catalogue_text((*better)["car"], "car_key");
      show_alert(
          utils_format_string("Minimum car specs set by the jury for this event is %s%d. Do you want to "
                              "switch to %s (rating %d)?",
                              allowed.c_str(), minimum, catalogue_text((*better)["car"], "title").c_str(),
                              catalogue_int(*better, "rating")),
          "SWITCH CARS", "NO", "YES", 1, kActionSwitchCar);
    } else {
      show_alert(
          utils_format_string("We have to upgrade our car for this stage. Minimum car specs set by the "
                              "jury for this event is %s%d.",
                              allowed.c_str(), minimum),
          "UPGRADE REQUIRED CAR", "DISMISS", "UPGRADE", 1, kActionDismiss);
    }
    return false;
  }
  return true;
}

bool TDPlayer::checkCarForCustomRally(const Json& rally) {
  const Json& car = catalogue_member(rally, "car");
  // "ALL" admits every car. Any other value is wrapped in a small stage object with just the
  // allowed class, so the stage check and its alerts are reused.
  if (car.is_string() && car.get_ref<const std::string&>() == "ALL") return true;
  return checkCarForStage(Json{{"car_class_allowed", car}});
}

bool TDPlayer::checkCarForChallenge(const Json& duel) {
  if (duel.is_null()) return true;
  // Computed in 64 bits so that adding the margin cannot overflow. With from_car_rating 450 the
  // limit is 550: a rating of 550 passes and 551 is refused. Here a car can be too strong, whereas
  // stages set a lower bound.
  const int64_t limit = static_cast<int64_t>(catalogue_int(duel, "from_car_rating")) + kDuelRatingMargin;
  const int rating = catalogue_int(performanceWithMountedUpgrades(getActiveCar()), "rating");
  if (rating <= limit) return true;
  show_alert(
      utils_format_string("Maximum allowed car rating for this duel is %d. It's better that you choose "
                          "the car yourself. Should I take you to the garage now?",
                          saturate_int32(limit)),
      "PURCHASE CAR", "NOT NOW", "SHOW CARS", 1, kActionShowCars);
  return false;
}

// Takes off the mounted upgrades that are not in `keep` and lists them for
// remountUpgradesOnActiveCar; it mounts nothing itself. With A, B and C mounted and only A kept, B
// and C are removed and listed. A `keep` that is not an array removes them all. Since `keep` is a
// reference and may be the upgradesToInstall_ list, that list is cleared last.
void TDPlayer::mountUpgradesOnActiveCar(const Json& keep) {
  const std::string carKey = getActiveCar();
  // A copy, so unmounting inside the loop does not disturb the iteration.
  const Json mounted = mountedUpgradesOnCar(carKey, false);
  *upgradesToReinstall_ = Json::array();
  if (mounted.is_array()) {
    for (const Json& key : mounted) {
      const std::string upgradeKey = catalogue_text(key);
      if (isKeyInUpgradesArray(upgradeKey, keep)) continue;
      setUpgradeMounted(upgradeKey, false, carKey);
      upgradesToReinstall_->push_back(upgradeKey);
    }
  }
  *upgradesToInstall_ = nullptr;
}

void TDPlayer::remountUpgradesOnActiveCar() {
  // Taken before the active car is asked for: asking may activate a car, which comes back here.
  const Json keys = std::exchange(*upgradesToReinstall_, nullptr);
  // The pending list has already been emptied, so a second call does nothing.
  if (!keys.is_array() || keys.empty()) return;
  mountUpgrades(keys, getActiveCar());
}

void TDPlayer::mountUpgrades(const Json& upgradeKeys, const std::string& carKey) {
  if (!upgradeKeys.is_array()) return;
  for (const Json& key : upgradeKeys) {
    const std::string upgradeKey = catalogue_text(key);
    // Upgrades not yet delivered for this car are skipped, not queued for later.
    if (isUpgradeDelivered(upgradeKey, carKey)) setUpgradeMounted(upgradeKey, true, carKey);
  }
}

bool TDPlayer::isKeyInUpgradesArray(const std::string& key, const Json& array) {
  // Null or another non-array value counts as an empty list.
  if (!array.is_array()) return false;
  return std::any_of(array.begin(), array.end(), [&](const Json& element) {
    return element.is_string() && element.get_ref<const std::string&>() == key;
  });
}
