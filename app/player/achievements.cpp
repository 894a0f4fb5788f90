/*
 * Works out which achievement ids an event earns. Each rule function takes the facts of one
 * moment, such as a finished stage, a car purchase or new statistics, and returns the ids whose
 * conditions hold. Nothing is remembered between calls, so an id is returned again whenever its
 * condition still holds. The rules write ids as plain numbers that must agree with the table.
 */
#include "app/player/achievements.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <map>

#include "platform/base/json.h"

namespace {

constexpr int kRallyStage = 8;
constexpr int kPodiumsNeeded = 10;

using CarSet = std::vector<std::string>;

const std::map<std::string, CarSet>& brandCars() {
  static const std::map<std::string, CarSet> kBrands = {
      {"Virod", {"T1C2", "T2C2", "T3C3", "T5C1"}},
      {"RiRoroz", {"C1C1", "T2C1", "T3C1", "T5C3"}},
      {"Rodava", {"T1C3", "T2C3", "T3C2", "T5C2"}},
  };
  return kBrands;
}

// Class collectors, by id.
struct ClassSet {
  // Has to equal the collector's id in achievement_table.
  int id;
  const char* carClass;
  CarSet cars;
};

const std::vector<ClassSet>& classSets() {
  static const std::vector<ClassSet> kSets = {
      {18, "A", {"T1C1", "T1C2", "T1C3"}},
      {19, "B", {"T2C1", "T2C2", "T2C3"}},
      {20, "C", {"T5C1", "T5C2", "T5C3"}},
      {21, "R", {"T3C1", "T3C2", "T3C3"}},
  };
  return kSets;
}

// A value that is not an object, a missing key and a non-string entry all give an empty string,
// which matches no brand or class below.
std::string text(const Json& object, const char* key) {
  if (!object.is_object()) return {};
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

double number(const Json& object, const char* key) {
  if (!object.is_object()) return 0.0;
  auto it = object.find(key);
  return it != object.end() && it->is_number() ? it->get<double>() : 0.0;
}

// The predicate must be callable, as an empty one throws when the first car is tested.
bool ownsAll(const CarSet& cars, const std::function<bool(const std::string&)>& owned) {
  return std::all_of(cars.begin(), cars.end(), owned);
}

// Counts the rallies and championships whose best result is a podium, in career order; one without a
// result ends the count early.
int podiums(const CareerFacts& career) {
  // Positions count from 0, so 0, 1 and 2 are podiums. Best results of 1, 4, none and 0 give a
  // count of 1, because the missing third result ends the walk before the last. A result without a
  // numeric position is passed over without ending it.
  int count = 0;
  for (const std::string& eventKey : career.rallyEventKeys) {
    if (count >= kPodiumsNeeded) break;
    // Without a lookup function the result is null, and the count ends at 0.
    const Json best = career.bestRallyResult ? career.bestRallyResult(eventKey) : Json();
    if (best.is_null()) return count;
    if (best.is_object() && best.contains("position") && best["position"].is_number() &&
        best["position"].get<double>() < 3) {
      ++count;
    }
  }
  return count;
}

void addIf(std::vector<int>& met, bool condition, int id) {
  if (condition) met.push_back(id);
}

}  // namespace

const std::vector<AchievementEntry>& achievement_table() {
  static const std::vector<AchievementEntry> kTable = {
      {1, "FirstRally", "race"},
      {2, "StageWinner", "race"},
      {3, "FirstGold", "race"},
      {4, "FirstSilver", "race"},
      {5, "FirstBronze", "race"},
      {6, "VeniVidiVici", "race"},
      {7, "Perseverance", "race"},
      {8, "RookieChampion", "race"},
      {9, "AmateurChampion", "race"},
      {10, "ProChampion", "race"},
      {11, "ExpertChampion", "race"},
      {12, "PodiumCollector", "race"},
      {13, "AmateurLicense", "race"},
      {14, "ProLicense", "race"},
      {15, "ExpertLicense", "race"},
      {16, "Maximalist", "car_upgrade"},
      {17, "LoveBrand", "car_purchase"},
      {18, "ACollector", "car_purchase"},
      {19, "BCollector", "car_purchase"},
      {20, "CCollector", "car_purchase"},
      {21, "RCollector", "car_purchase"},
      {22, "MasterCollector", "car_purchase"},
      {23, "WeekendDriver", "stats"},
      {24, "SeasonedDriver", "stats"},
      {25, "DedicatedDriver", "stats"},
      {26, "Enthusiast", "stats"},
      {27, "RestartsAreFun", "stats"},
      {28, "SeriousRestarting", "stats"},
      {29, "2K", "stats"},
      {30, "2K50", "stats"},
      {31, "Fastest", "stats"},
      {32, "2Cylinder", "hotseat"},
      {33, "4Cylinder", "hotseat"},
      {34, "8Cylinder", "hotseat"},
  };
  return kTable;
}

std::vector<AchievementEntry> achievements_in_category(const std::string& category) {
  std::vector<AchievementEntry> entries;
  for (const AchievementEntry& entry : achievement_table()) {
    // Exact match, so an unknown category gives an empty list; entries keep the table's order.
    if (category == entry.category) entries.push_back(entry);
  }
  return entries;
}

std::string achievement_prefix(const std::string& bundleId, const std::string& storeBundleId) {
  // The comparison is case-sensitive and made before lowering. When both ids are
  // "com.Example.Game" the prefix is "grp.com.example.game"; any other bundle id is returned
  // unchanged.
  if (storeBundleId.empty() || bundleId != storeBundleId) return bundleId;
  std::string lower = bundleId;
  // The cast to unsigned char is needed because tolower is undefined for negative character
  // values.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return "grp." + lower;
}

std::vector<int> achievements_met_after_stage(const StageOutcome& outcome, const CareerFacts& career) {
  std::vector<int> met;
  if (outcome.raceType != kRallyStage) return met;
  const bool completed = outcome.rallyCompleted;
  const bool won = outcome.position == 0;
  addIf(met, completed, 1);
  addIf(met, won, 2);
  // The three medal conditions are nested: finishing the rally at position 0 meets 3, 4 and 5,
  // position 1 meets 4 and 5, and position 2 only 5.
  addIf(met, completed && outcome.rallyPosition == 0, 3);
  addIf(met, completed && outcome.rallyPosition <= 1, 4);
  addIf(met, completed && outcome.rallyPosition <= 2, 5);
  addIf(met, won && outcome.restartCount == 0, 6);
  // A win after 1 to 9 restarts meets neither this rule nor the one above.
  addIf(met, won && outcome.restartCount >= 10, 7);
  // Seasons 0 to 3 map to ids 8 to 11, so winning the championship of season 2 gives 10. The size
  // test allows a shorter list, and the empty test stops a blank entry from matching a blank event
  // key.
  for (int season = 0; season < 4; ++season) {
    const bool champion = completed && outcome.rallyPosition == 0 &&
                          season < static_cast<int>(career.championshipEventKeys.size()) &&
                          !career.championshipEventKeys[season].empty() &&
                          career.championshipEventKeys[season] == outcome.eventKey;
    addIf(met, champion, 8 + season);
  }
  // The count stops at kPodiumsNeeded, so equality here means at least that many.
  addIf(met, podiums(career) == kPodiumsNeeded, 12);
  return met;
}

std::vector<int> achievements_met_after_unlock(const std::string& eventKey,
                                               const std::vector<std::string>& firstEventKeys) {
  std::vector<int> met;
  // Starts at 1 because the first season has no licence id; seasons 1 to 3 give 13 to 15.
  for (int season = 1; season <= 3; ++season) {
    addIf(met,
          season < static_cast<int>(firstEventKeys.size()) && !firstEventKeys[season].empty() &&
              firstEventKeys[season] == eventKey,
          12 + season);
  }
  return met;
}

std::vector<int> achievements_met_after_upgrade(bool everyGroupBought) {
  return everyGroupBought ? std::vector<int>{16} : std::vector<int>{};
}

// The predicate has to count the car just bought as owned, or the purchase that completes a set
// would not earn it.
std::vector<int> achievements_met_after_purchase(const Json& car,
                                                 const std::function<bool(const std::string&)>& owned) {
  std::vector<int> met;
  auto brand = brandCars().find(text(car, "manufacturer"));
  addIf(met, brand != brandCars().end() && ownsAll(brand->second, owned), 17);
  const std::string carClass = text(car, "class");
  CarSet all;
  for (const ClassSet& set : classSets()) {
    addIf(met, carClass == set.carClass && ownsAll(set.cars, owned), set.id);
    // Cars are gathered from each class, whatever the bought car's class, so id 22 needs all
    // twelve.
    all.insert(all.end(), set.cars.begin(), set.cars.end());
  }
  addIf(met, ownsAll(all, owned), 22);
  return met;
}

// Distance and restarts are summed over the cars, while speed is the best of any one. Cars with
// distances 15000 and 8000 total 23000 and meet 23; top speeds of 210 and 260 meet 29 and 30.
// Statistics that are not an object leave the totals at zero and meet nothing.
std::vector<int> achievements_met_after_stats(const Json& stats) {
  double distance = 0.0;
  long long restarts = 0;
  double topSpeed = 0.0;
  if (stats.is_object()) {
    for (const Json& car : stats) {
      distance += number(car, "dist");
      restarts += static_cast<long long>(number(car, "race_restart_count"));
      topSpeed = std::max(topSpeed, number(car, "speed"));
    }
  }
  std::vector<int> met;
  const std::array<std::pair<int, double>, 4> distances = {
      {{23, 20000}, {24, 100000}, {25, 250000}, {26, 1000000}}};
  // Limits are inclusive and tested separately, so a high total also returns the ids of the lower
  // limits.
  for (auto [id, needed] : distances) addIf(met, distance >= needed, id);
  addIf(met, restarts >= 100, 27);
  addIf(met, restarts >= 1000, 28);
  const std::array<std::pair<int, double>, 3> speeds = {{{29, 200}, {30, 250}, {31, 300}}};
  for (auto [id, needed] : speeds) addIf(met, topSpeed >= needed, id);
  return met;
}

// The number must match exactly: 3 players meet nothing, and 8 meet 34 without 32 or 33.
std::vector<int> achievements_met_after_hot_seat(int players) {
  std::vector<int> met;
  addIf(met, players == 2, 32);
  addIf(met, players == 4, 33);
  addIf(met, players == 8, 34);
  return met;
}
