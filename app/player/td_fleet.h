#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/utils/json_fwd.h"

// The game's car catalogue, read from the bundle's "fleet.data": every car with its base
// performance, upgrades, upgrade groups and paints, the upgrade parts, and the performance classes.
// Loading adds "car_key" and "upgrades_available_count" to each car and "upgrade_key" to each part;
// nothing changes it afterwards. Main thread only, apart from the first fleet() call.
class TDFleet {
 public:
  // The catalogue, loaded on the first call (safe when two threads ask at once).
  static TDFleet& fleet();
  // Tests only: replaces the catalogue by one loaded from the bundle as it is now.
  static TDFleet& installFleetForTesting();
  // Tests only: drops the catalogue, so the next fleet() loads it afresh.
  static void resetFleetForTesting();

  // Loads the bundle's "fleet.data". A catalogue car that lacks a value the race is given (its
  // "rating", a "performance" value or "model" "fspring") stops the program naming the car and key.
  TDFleet();
  ~TDFleet();
  TDFleet(const TDFleet&) = delete;
  TDFleet& operator=(const TDFleet&) = delete;

  // Car key -> car, upgrade key -> part, class key -> {"min", "max", "fixed"}.
  const Json& cars() const { return *cars_; }
  void setCars(Json cars);
  const Json& upgrades() const { return *upgrades_; }
  void setUpgrades(Json upgrades);
  const Json& car_classes() const { return *car_classes_; }
  void setCar_classes(Json car_classes);

  void loadFleetData();

  // The car of the key, or an empty dictionary for an unknown key.
  const Json& car(const std::string& carKey) const;

  // Every car, by "index" ascending; "ALL" gives every car, another class the cars of that base
  // class, an unknown class none.
  std::vector<const Json*> sortedCars() const;
  std::vector<const Json*> sortedCarsForBaseTier(const std::string& carClass) const;

  // Seconds the repair of `damage` takes: at least 15.
  int timeRequiredToRepairCar(const std::string& carKey, float damage) const;

  // The first non-fixed class whose "min".."max" holds the rating; "X" (and a log line) when none.
  std::string classForCarRating(int rating) const;
  // The car's own class when that class is fixed, else the class of the rating.
  std::string classForCar(const std::string& carKey, int rating) const;
  // Fuel of one stage in a car of the class.
  static int energyCostForCarClass(const std::string& carClass);

  int upgradesAvailableForCar(const std::string& carKey) const;
  // The key of every upgrade slot of the car, group by group.
  std::vector<std::string> allUpgradeKeysAvailableForCar(const std::string& carKey) const;
  // The level at which the part becomes available on the car; 0 (and a log line) when the car has no
  // slot for it.
  int requiredLevelForUpgrade(const Json& upgradePart, const std::string& carKey) const;
  // The car's "grouped_upgrades" (an empty array when it has none).
  const Json& upgradeGroupsOnCar(const std::string& carKey) const;
  // The sum of the integer parts of the cash prices of the group's parts. `group` must be a position
  // in upgradeGroupsOnCar().
  int priceOfUpgradeGroup(int group, const std::string& carKey) const;
  // Copies of the car record's paints, each with its "paint_key", by "index" ascending.
  Json sortedPaintsOnCar(const Json& car) const;

  // The car's `CarPerformance` record with the upgrade keys of `upgrades` (an array, or null for
  // none) applied in order, except the part `skipUpgradeKey`, and then the part `addUpgradeKey`.
  // `showDamage` applies the race's condition curves at full condition.
  Json performanceOfCar(const std::string& carKey, const Json& upgrades, bool showDamage = false,
                        const std::optional<std::string>& addUpgradeKey = std::nullopt,
                        const std::optional<std::string>& skipUpgradeKey = std::nullopt) const;

  // 0/1 subset sum in which each item weighs its value: the indexes into `values` (among the first
  // `count`) of the fullest selection that fits `capacity`, after those already in `sack`; a tie takes
  // the later item. Time grows as 2^count.
  static std::vector<int> knapsack(int count, int capacity, const std::vector<int>& values,
                                   const std::vector<int>& sack);

  // The upgrades to keep mounted so the car stays within `rating`: the game suggests none (null), and
  // the caller then keeps no upgrade.
  Json suggestUpgradesMountedForCar(const std::string& carKey, int rating, const Json& upgrades) const;

 private:
  std::unique_ptr<Json> cars_;
  std::unique_ptr<Json> upgrades_;
  std::unique_ptr<Json> car_classes_;
};
