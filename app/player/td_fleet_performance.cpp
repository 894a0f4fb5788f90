/*
 * Works out what a car can do with a given set of parts, and holds the part-selection helpers.
 * performanceOfCar reads the car's base values from the catalogue, folds each part into one
 * running physics state and one running rating, and only then derives the figures and class it
 * reports. The selection code works on plain integers and is independent of that path. Nothing
 * here changes the catalogue.
 */
#include <algorithm>
#include <numeric>

#include "app/player/catalogue_math/car_performance_math.h"
#include "app/player/catalogue_values.h"
#include "app/player/td_fleet.h"
#include "common/car/car_curves.h"
#include "platform/base/json.h"

namespace {

// The five values are matched to UpgradeEffects by position, so their order must follow its
// fields.
UpgradeEffects upgrade_effects(const Json& part) {
  return {catalogue_float(part, "speed"), catalogue_float(part, "acceleration"),
          catalogue_float(part, "braking"), catalogue_float(part, "grip"),
          catalogue_float(part, "endurance")};
}

// The values at the sack's indexes; an index outside the values weighs nothing.
int sack_sum(const std::vector<int>& sack, const std::vector<int>& values) {
  // An index that appears twice in the sack is counted twice.
  return std::accumulate(sack.begin(), sack.end(), 0, [&](int sum, int index) {
    return index >= 0 && static_cast<size_t>(index) < values.size() ? sum + values[static_cast<size_t>(index)]
                                                                    : sum;
  });
}

}  // namespace

Json TDFleet::performanceOfCar(const std::string& carKey, const Json& upgrades, bool showDamage,
                               const std::optional<std::string>& addUpgradeKey,
                               const std::optional<std::string>& skipUpgradeKey) const {
  const Json& car = this->car(carKey);
  const Json& base = catalogue_member(car, "performance");
  int rating = catalogue_int(car, "rating");
  const float factor = car_upgrade_factor(catalogue_float(car, "upgrade_effect"));
  CarPhysics physics{catalogue_float(base, "speed_max"), catalogue_float(base, "power_coeficient"),
                     catalogue_float(base, "grip"), catalogue_float(base, "decel"),
                     catalogue_float(base, "endurance")};
  // Copied before the condition curves and the parts, so "speed_max_undamaged" is the bare
  // catalogue value without upgrades.
  const float speed_max_undamaged = physics.speed_max;

  float performance_info = 1.0f;
  // The curves go on before the parts, so part effects build on the curved physics. Without
  // showDamage, performance_info stays 1.
  if (showDamage) {
    physics = car_physics_at_condition(physics, 1.0f);
    performance_info = car_eval_performance(1.0f);
  }

  // Changes physics and rating together, so both cover the same parts. A key without a catalogue
  // object changes neither.
  auto apply = [&](const std::string& upgradeKey) {
    const Json& part = catalogue_member(*upgrades_, upgradeKey.c_str());
    if (!part.is_object()) return;
    car_physics_apply_upgrade(physics, upgrade_effects(part), factor);
    rating += catalogue_int(part, "rating");
  };
  if (upgrades.is_array()) {
    for (const Json& key : upgrades) {
      const std::string upgradeKey = catalogue_text(key);
      // With parts a and b, skipping a and adding c applies b, then c. The added part is compared
      // with neither the skip key nor the list.
      if (skipUpgradeKey && upgradeKey == *skipUpgradeKey) continue;
      apply(upgradeKey);
    }
  }
  if (addUpgradeKey) apply(*addUpgradeKey);

  const CarFigures figures = car_figures(physics);
  // The class is looked up from the final rating, so it must come after the last part. The
  // steering multipliers come from the base record and no part alters them.
  return Json{
      {"rating", rating},
      {"car_class", classForCar(carKey, rating)},
      {"speed_max", figures.speed_max},
      {"speed_max_undamaged", speed_max_undamaged},
      {"power_coeficient", figures.power_coeficient},
      {"grip", figures.grip},
      {"decel", figures.decel},
      {"endurance", figures.endurance},
      {"speed_max_normalized", figures.speed_max_normalized},
      {"power_coeficient_normalized", figures.power_coeficient_normalized},
      {"grip_normalized", figures.grip_normalized},
      {"decel_normalized", figures.decel_normalized},
      {"endurance_normalized", figures.endurance_normalized},
      {"speed_max_human", figures.speed_max_human},
      {"power_coeficient_human", figures.power_coeficient_human},
      {"grip_human", figures.grip_human},
      {"decel_human", figures.decel_human},
      {"endurance_human", figures.endurance_human},
      {"endurance_divider", figures.endurance_divider},
      {"performance_info", performance_info},
      {"steer_change_multiplier", car_steer_multiplier(catalogue_float(base, "steer_change_multiplier"))},
      {"steer_speed_multiplier", car_steer_multiplier(catalogue_float(base, "steer_speed_multiplier"))},
      {"fspring", catalogue_member(catalogue_member(car, "model"), "fspring")},
  };
}

// Decides on the last item and recurses on those before it. With values 3, 4, 5 and capacity 7,
// leaving out the 5 gives indexes 0 and 1 (sum 7), while taking it leaves room 2 and gives only
// index 2 (sum 5), so 0 and 1 win.
std::vector<int> TDFleet::knapsack(int count, int capacity, const std::vector<int>& values,
                                   const std::vector<int>& sack) {
  count = std::min(count, static_cast<int>(values.size()));
  if (count <= 0) return sack;
  const int weight = values[static_cast<size_t>(count - 1)];
  // An item that doesn't fit is passed over, which also keeps the remaining capacity below from
  // going negative.
  if (capacity < weight) return knapsack(count - 1, capacity, values, sack);
  std::vector<int> without = knapsack(count - 1, capacity, values, sack);
  std::vector<int> with = knapsack(count - 1, capacity - weight, values, sack);
  with.push_back(count - 1);
  // Both sums include the starting sack, so it doesn't sway the choice.
  return sack_sum(without, values) <= sack_sum(with, values) ? with : without;
}

// performanceOfCar reads a null list as no upgrades.
Json TDFleet::suggestUpgradesMountedForCar(const std::string&, int, const Json&) const { return Json(); }
