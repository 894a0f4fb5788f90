#include "tools/stagegen/stage_targets.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/player/catalogue_math/career_math.h"
#include "platform/base/json.h"

namespace {

// Times are written in tenths of a second.
int32_t rounded(double hundredths) { return static_cast<int32_t>(std::lround(hundredths / 10.0)) * 10; }
int32_t rounded_up(int64_t hundredths) { return static_cast<int32_t>(std::ceil(hundredths / 10.0)) * 10; }

constexpr int kOpponents = 7;

// Challenges that ask for a time a little slower than a medal: with a given car, or with a car of a
// rating at most.
constexpr int32_t kCarChallengeMargin = 200;
constexpr int32_t kRatingChallengeMargin = 300;
// A speed challenge asks for most of the reference driver's top speed, in steps of 5 km/h.
constexpr double kSpeedShare = 0.9;
constexpr int kSpeedStep = 5;

// The limit lies at least this far over the end of the field (kCareerFieldShare of gold), so that the
// economy does not follow the season's medal times.
constexpr double kCashOverField = 1.05;

// The profile's cash for a time under the cash limit is k × 0.2 × (limit − time), with k the time
// in hundredths over 300, taken in single precision and truncated.
int64_t cash_factor(int32_t time) {
  return static_cast<int64_t>(
      static_cast<float>(static_cast<double>(static_cast<float>(time)) * 0.0033333333333333335));
}

// Every coin up: the slowest field the season draws, each slot at its slowest.
std::vector<int32_t> slowest_field(int32_t gold, int season) {
  return career_opponent_times(gold, season, kOpponents, [] { return int64_t{1}; });
}

}  // namespace

std::string starter_car_of_class(const Json& fleet, const std::string& car_class) {
  std::string found;
  int64_t cheapest = 0, index = 0;
  for (const auto& [key, car] : fleet.at("cars").items()) {
    if (car.value("class", "") != car_class) continue;
    const int64_t price = car.value("price", Json::object()).value("cash", int64_t{0});
    if (price <= 0) continue;  // not on sale: the garage cannot sell it
    const int64_t own_index = car.value("index", int64_t{0});
    if (found.empty() || price < cheapest || (price == cheapest && own_index < index)) {
      found = key;
      cheapest = price;
      index = own_index;
    }
  }
  return found;
}

int32_t sixth_place_time(int32_t gold, int season) { return slowest_field(gold, season)[kBronzeSlot]; }

void stage_set_targets(Json& stage, const ReferenceRun& run, int season, int32_t sixth_place_cash) {
  const int32_t gold = rounded_up(run.time);
  const std::vector<int32_t> field = slowest_field(gold, season);
  const int32_t silver = rounded_up(field[kSilverSlot]);
  const int32_t sixth = field[kBronzeSlot];
  const int32_t bronze = rounded_up(sixth);
  Json& targets = stage["target_times"];
  targets["gold"]["time"] = gold;
  targets["silver"]["time"] = silver;
  targets["bronze"]["time"] = bronze;
  if (targets.contains("duel")) targets["duel"]["time"] = bronze;
  if (targets.contains("time_trial")) targets["time_trial"]["time"] = gold;

  for (Json& challenge : stage["challenges"]) {
    const std::string type = challenge.value("type", "");
    if (type == "time") challenge["value"] = silver;
    if (type == "time_clean") challenge["value"] = bronze;
    if (type == "time_car") challenge["value"] = silver + kCarChallengeMargin;
    if (type == "time_rating") challenge["value"] = bronze + kRatingChallengeMargin;
    if (type == "speed")
      challenge["value"] = static_cast<int>(run.top_speed * kSpeedShare / kSpeedStep) * kSpeedStep;
  }

  const int64_t k = cash_factor(sixth);
  const int64_t margin =
      k > 0 ? static_cast<int64_t>(std::ceil(sixth_place_cash / (0.2 * static_cast<double>(k)))) : 0;
  stage["cash_limit"] = std::max<int64_t>(sixth + margin, rounded(gold * kCareerFieldShare * kCashOverField));
}
