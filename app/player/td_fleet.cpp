/*
 * Loads the car catalogue from the bundle's "fleet.data" and answers questions about cars,
 * classes, upgrades and paints. Loading checks the values a race needs and adds members that the
 * file's entries are then looked up by, such as "car_key" and "upgrade_key". Most lookups go
 * through car(), which answers an empty dictionary for an unknown key, so they need no null
 * checks. One shared fleet is created on first use; its mutex covers creating and replacing it,
 * not the reads or setters that follow.
 */
#include "app/player/td_fleet.h"

#include <mutex>

#include "app/player/catalogue_file.h"
#include "app/player/catalogue_math/car_performance_math.h"
#include "app/player/catalogue_values.h"
#include "platform/base/json.h"
#include "platform/base/log.h"

namespace {

// The values of a car that the race is given; a car without them cannot be driven.
constexpr const char* kRacePerformanceKeys[] = {"speed_max", "power_coeficient", "grip", "decel",
                                                "endurance"};

// Run for each car while loading, so an incomplete entry is reported by car and member name before
// anyone can look the car up. Only the type is checked: a number of 0 passes.
void require_race_values(const std::string& carKey, const Json& car) {
  const Json& performance = catalogue_member(car, "performance");
  for (const char* key : kRacePerformanceKeys) {
    if (!catalogue_member(performance, key).is_number()) {
      FATAL("fleet.data: car %s lacks \"performance\" \"%s\"", carKey.c_str(), key);
    }
  }
  if (!catalogue_member(catalogue_member(car, "model"), "fspring").is_object()) {
    FATAL("fleet.data: car %s lacks \"model\" \"fspring\"", carKey.c_str());
  }
}

// Lets callers loop over a member that may be missing or of another type. The empty dictionary is
// static because the result is a reference.
const Json& object_or_empty(const Json& value) {
  static const Json empty = Json::object();
  return value.is_object() ? value : empty;
}

// Moves the member out of the file's dictionary; an empty dictionary when it is not one.
Json take_object(Json& data, const char* key) {
  auto found = data.find(key);
  if (found == data.end() || !found->is_object()) return Json::object();
  // The entry left behind in data is moved from, so each member can be taken only once.
  return std::move(*found);
}

std::mutex& shared_fleet_mutex() {
  static std::mutex mutex;
  return mutex;
}

std::unique_ptr<TDFleet>& shared_fleet() {
  static std::unique_ptr<TDFleet> fleet;
  return fleet;
}

}  // namespace

TDFleet& TDFleet::fleet() {
  // Held across both the test and the creation, so two threads calling first cannot each build a
  // fleet.
  std::lock_guard<std::mutex> lock(shared_fleet_mutex());
  if (!shared_fleet()) shared_fleet() = std::make_unique<TDFleet>();
  return *shared_fleet();
}

TDFleet& TDFleet::installFleetForTesting() {
  std::lock_guard<std::mutex> lock(shared_fleet_mutex());
  // The old fleet is destroyed before the new one loads, so references obtained from it end here.
  shared_fleet().reset();
  shared_fleet() = std::make_unique<TDFleet>();
  return *shared_fleet();
}

void TDFleet::resetFleetForTesting() {
  std::lock_guard<std::mutex> lock(shared_fleet_mutex());
  shared_fleet().reset();
}

// The three tables must exist before loadFleetData() runs, because the setters assign through
// these pointers.
TDFleet::TDFleet()
    : cars_(std::make_unique<Json>(Json::object())),
      upgrades_(std::make_unique<Json>(Json::object())),
      car_classes_(std::make_unique<Json>(Json::object())) {
  loadFleetData();
}

TDFleet::~TDFleet() = default;

void TDFleet::setCars(Json cars) { *cars_ = std::move(cars); }
void TDFleet::setUpgrades(Json upgrades) { *upgrades_ = std::move(upgrades); }
void TDFleet::setCar_classes(Json car_classes) { *car_classes_ = std::move(car_classes); }

void TDFleet::loadFleetData() {
  Json data = catalogue_read_bundle_file("fleet.data");
  Json cars = take_object(data, "cars");
  for (auto& [carKey, car] : cars.items()) {
    if (!car.is_object()) FATAL("fleet.data: car %s is not a dictionary", carKey.c_str());
    require_race_values(carKey, car);
    car["car_key"] = carKey;
    int slots = 0;
    // Counts slots over all groups: one group of 3 and one of 2 give 5. Members that are not lists
    // are passed over.
    for (const Json& group : object_or_empty(catalogue_member(car, "upgrades"))) {
      if (group.is_array()) slots += static_cast<int>(group.size());
    }
    car["upgrades_available_count"] = slots;
  }
  Json parts = take_object(data, "upgrade_parts");
  for (auto& [upgradeKey, part] : parts.items()) {
    // requiredLevelForUpgrade() receives only the part and matches it to a car's slots by this
    // member.
    if (part.is_object()) part["upgrade_key"] = upgradeKey;
  }
  setCars(std::move(cars));
  setUpgrades(std::move(parts));
  setCar_classes(take_object(data, "car_classes"));
}

// The reference points into the table, or to a shared empty dictionary for an unknown key. Nested
// catalogue_member() calls can therefore start from it directly.
const Json& TDFleet::car(const std::string& carKey) const {
  static const Json unknown = Json::object();
  auto found = cars_->find(carKey);
  return found == cars_->end() ? unknown : *found;
}

std::vector<const Json*> TDFleet::sortedCars() const { return sortedCarsForBaseTier("ALL"); }

// "ALL" turns the class filter off. The pointers refer to entries of the car table and must not be
// kept across setCars().
std::vector<const Json*> TDFleet::sortedCarsForBaseTier(const std::string& carClass) const {
  std::vector<const Json*> cars;
  for (const Json& car : *cars_) {
    if (carClass == "ALL" || catalogue_text(car, "class") == carClass) cars.push_back(&car);
  }
  return catalogue_sorted_by_index(std::move(cars));
}

int TDFleet::timeRequiredToRepairCar(const std::string& carKey, float damage) const {
  return car_repair_seconds(damage, catalogue_float(catalogue_member(car(carKey), "repair"), "time"));
}

// Both bounds are inclusive: a range of 100 to 199 takes 199 but not 200. The first match in table
// order wins, so overlapping ranges depend on that order. Classes marked "fixed" are skipped, and
// a rating that fits none gives "X".
std::string TDFleet::classForCarRating(int rating) const {
  for (const auto& [classKey, range] : car_classes_->items()) {
    if (rating < catalogue_int(range, "min") || rating > catalogue_int(range, "max")) continue;
    if (catalogue_int(range, "fixed") != 0) continue;
    return classKey;
  }
  LOG("class not found for rating %d", rating);
  return "X";
}

// A car of a "fixed" class keeps it whatever its rating. Any other car is classed by the rating
// passed in, which may differ from the class in its entry.
std::string TDFleet::classForCar(const std::string& carKey, int rating) const {
  const std::string own = catalogue_text(car(carKey), "class");
  if (catalogue_int(catalogue_member(*car_classes_, own.c_str()), "fixed") != 0) return own;
  return classForCarRating(rating);
}

int TDFleet::energyCostForCarClass(const std::string& carClass) {
  if (carClass == "R") return 7;
  if (carClass == "C") return 8;
  if (carClass == "D") return 10;
  if (carClass == "B") return 6;
  // Every class not named above costs 4, including the "X" of an unmatched rating.
  return 4;
}

int TDFleet::upgradesAvailableForCar(const std::string& carKey) const {
  return catalogue_int(car(carKey), "upgrades_available_count");
}

// Keys come group by group in slot order, and one listed in two slots appears twice.
std::vector<std::string> TDFleet::allUpgradeKeysAvailableForCar(const std::string& carKey) const {
  std::vector<std::string> keys;
  for (const Json& group : object_or_empty(catalogue_member(car(carKey), "upgrades"))) {
    if (!group.is_array()) continue;
    for (const Json& slot : group) keys.push_back(catalogue_text(slot, "key"));
  }
  return keys;
}

// The part's own "group" selects the list of the car's slots to search. A part the car does not
// offer gives 0, which only the log tells apart from a slot whose level is 0.
int TDFleet::requiredLevelForUpgrade(const Json& upgradePart, const std::string& carKey) const {
  const std::string upgradeKey = catalogue_text(upgradePart, "upgrade_key");
  const std::string group = catalogue_text(upgradePart, "group");
  const Json& slots = catalogue_member(catalogue_member(car(carKey), "upgrades"), group.c_str());
  if (slots.is_array()) {
    for (const Json& slot : slots) {
      if (catalogue_text(slot, "key") == upgradeKey) return catalogue_int(slot, "required_level");
    }
  }
  LOG("upgrade not valid %s for %s", upgradeKey.c_str(), carKey.c_str());
  return 0;
}

const Json& TDFleet::upgradeGroupsOnCar(const std::string& carKey) const {
  static const Json none = Json::array();
  const Json& groups = catalogue_member(car(carKey), "grouped_upgrades");
  return groups.is_array() ? groups : none;
}

// Sums the cash prices of the group's parts: two parts at 300 and 450 make 750. Groups count from
// 0, and one out of range or without a key list costs 0.
int TDFleet::priceOfUpgradeGroup(int group, const std::string& carKey) const {
  const Json& groups = upgradeGroupsOnCar(carKey);
  if (group < 0 || static_cast<size_t>(group) >= groups.size()) return 0;
  const Json& keys = catalogue_member(groups[static_cast<size_t>(group)], "keys");
  if (!keys.is_array()) return 0;
  int price = 0;
  for (const Json& key : keys) {
    const Json& part = catalogue_member(*upgrades_, catalogue_text(key).c_str());
    price += catalogue_int(catalogue_member(part, "price"), "cash");
  }
  return price;
}

// Works on copies, so adding "paint_key" leaves the car's entry as it was. The key has to be
// stored in each paint because the sorted result is a list, where the dictionary's keys are lost.
Json TDFleet::sortedPaintsOnCar(const Json& car) const {
  const Json& paints = catalogue_member(catalogue_member(car, "model"), "paint");
  Json copies = Json::object();
  if (paints.is_object()) {
    for (const auto& [paintKey, paint] : paints.items()) {
      // A paint that is not a dictionary is still listed, as one holding only its key.
      Json& copy = copies[paintKey] = paint.is_object() ? paint : Json::object();
      copy["paint_key"] = paintKey;
    }
  }
  Json sorted = Json::array();
  // The sorted pointers refer into copies, which ends with this call, so each paint is copied into
  // the result.
  for (const Json* paint : catalogue_sorted_by_index(catalogue_records(copies))) sorted.push_back(*paint);
  return sorted;
}
