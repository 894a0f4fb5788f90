#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/foundation/json_fwd.h"

// One achievement of the game centre table: its key (the identifier after the prefix), its number
// and the evaluation that may meet it.
struct AchievementEntry {
  int id;
  const char* key;
  const char* category;  // "race", "car_upgrade", "car_purchase", "stats" or "hotseat"
};

// Every achievement, in table order.
const std::vector<AchievementEntry>& achievement_table();
// The table's entries of one category, in table order.
std::vector<AchievementEntry> achievements_in_category(const std::string& category);

// "<prefix>.<key>". The prefix is the bundle id; the store build's id gets "grp." and lower case.
std::string achievement_prefix(const std::string& bundleId, const std::string& storeBundleId);

// What a finished stage tells. Positions count from 0.
struct StageOutcome {
  int raceType = 0;  // only rally stages (8) meet anything
  int position = 0;
  int rallyPosition = 0;
  bool rallyCompleted = false;
  int restartCount = 0;
  std::string eventKey;
};

// What the career offers the race evaluation.
struct CareerFacts {
  std::vector<std::string> championshipEventKeys;  // seasons 0 to 3; empty text when unknown
  // The rally and championship events in career order: the events that end in a rally result.
  std::vector<std::string> rallyEventKeys;
  std::function<Json(const std::string& eventKey)> bestRallyResult;  // null when none
};

// The ids met, in table order; each evaluation tests only its own category.
std::vector<int> achievements_met_after_stage(const StageOutcome& outcome, const CareerFacts& career);
// `firstEventKeys` are the first event keys of seasons 0 to 3.
std::vector<int> achievements_met_after_unlock(const std::string& eventKey,
                                               const std::vector<std::string>& firstEventKeys);
std::vector<int> achievements_met_after_upgrade(bool everyGroupBought);
// `car` is the bought car's catalogue entry (null for an unknown car).
std::vector<int> achievements_met_after_purchase(const Json& car,
                                                 const std::function<bool(const std::string&)>& owned);
// `stats` maps car key -> {"dist", "race_restart_count", "speed"}.
std::vector<int> achievements_met_after_stats(const Json& stats);
std::vector<int> achievements_met_after_hot_seat(int players);
