/*
 * Turns race results into fame, levels and rewards. Fame is the running total and the level is
 * derived from it by fixed thresholds, so levelForFame and requiredXpForLevel must describe the
 * same curve. Medal and record gains are scaled by the stage's multiplier, and a rise in level is
 * paid out by comparing the levels before and after an award. Finishing positions count from 0 for
 * the winner to 7 for the last place.
 */
#include <algorithm>
#include <cmath>

#include "app/player/catalogue_values.h"
#include "app/player/player_json.h"
#include "app/player/td_fleet.h"
#include "app/player/td_player.h"
#include "common/utils/json.h"
#include "platform/base/json.h"
#include "platform/base/log.h"

namespace {

// The fame of level 1; each later step costs 80 more per level than the one before.
constexpr int64_t kFirstLevelFame = 50;
constexpr int64_t kFameStep = 80;

// A stage's fame multiplier: 0 or none counts as 1.
double stage_fame_multiplier(const Json& stage) {
  const Json& fame = catalogue_member(stage, "fame");
  const double multiplier = fame.is_number() ? fame.get<double>() : 0.0;
  return multiplier == 0.0 ? 1.0 : multiplier;
}

int64_t squared_distance_to_last(int position) {
  const int64_t distance = 7 - static_cast<int64_t>(position);
  return distance * distance;
}

// The range check lets callers pass a position outside the eight places; other is what such a
// position earns.
int table_value(const int (&table)[8], int position, int other) {
  return position >= 0 && position < 8 ? table[position] : other;
}

// Doubles in 64 bits, so a large reward does not overflow before it is narrowed.
int doubled(const Json& rewards, const char* key) {
  return saturate_int32(2 * static_cast<int64_t>(json_int32(json_member(rewards, key))));
}

}  // namespace

// Walks up the thresholds 50, 130, 290, 530 and so on until one is not below fame. A threshold
// must be exceeded, not just reached: 130 is still level 1 and 131 is level 2.
int TDPlayer::levelForFame(int fame) {
  if (fame <= kFirstLevelFame) return 0;
  int level = 0;
  int64_t threshold = kFirstLevelFame;
  do {
    ++level;
    threshold += kFameStep * level;
  } while (threshold < fame);
  return level;
}

// Closed form of the sum built in levelForFame: level 3 needs 50 + 40 * 3 * 2 = 290. Level 0 and
// below need nothing.
int TDPlayer::requiredXpForLevel(int level) {
  if (level <= 0) return 0;
  const int64_t n = level;
  return saturate_int32(kFirstLevelFame + kFameStep / 2 * n * (n - 1));
}

float TDPlayer::progressToNextFromLevel(int level, int fame) {
  const int64_t required = requiredXpForLevel(level);
  const int64_t next = requiredXpForLevel(level + 1);
  // Avoids a division by zero where both levels need the same fame, as for level -1, where both
  // are 0.
  if (next == required) return 0.0f;
  // Level 1 with fame 90 gives (90 - 50) / (130 - 50) = 0.5. The result is not clamped, so a fame
  // outside the level falls outside 0 to 1.
  return static_cast<float>(fame - required) / static_cast<float>(next - required);
}

int TDPlayer::fameForMedal(int medal, int medalBefore, const Json& stage) {
  if (medal <= medalBefore) return 0;
  int base = 0;
  // Pays by the number of medal steps gained, not by the medal itself: from 0 to 3 is three steps
  // and earns 15, which a multiplier of 1.5 makes 22 after truncation.
  switch (static_cast<int64_t>(medal) - medalBefore - 1) {
    case 0:
      base = 3;
      break;
    case 1:
      base = 8;
      break;
    case 2:
      base = 15;
      break;
    default:
      return 0;
  }
  return saturate_int32(std::trunc(base * stage_fame_multiplier(stage)));
}

int TDPlayer::fameForNewRecord(int time, int recordBefore, const Json& stage) {
  const int limit = catalogue_int(stage, "cash_limit");
  if (limit < time) return 0;
  // Only time gained below the limit counts. With limit 6000, old record 7000 and time 5490 the
  // gain is 510, which at multiplier 1 gives 25.5, rounded up to 26.
  const int64_t gain = static_cast<int64_t>(std::min(limit, recordBefore)) - time;
  if (gain <= 0) return 0;
  return saturate_int32(std::ceil(stage_fame_multiplier(stage) * (static_cast<double>(gain) * 0.05)));
}

Json TDPlayer::rewardsForLevelup(int levelBefore, int levelAfter) {
  int64_t coins = 0, tokens = 0, energy = 0;
  // Pays for each level left behind: from 2 to 5 covers levels 2, 3 and 4, giving 15 coins, 3
  // energy and 2 tokens.
  for (int64_t level = levelBefore; level < levelAfter; ++level) {
    coins += 5;
    energy += 1;
    if (level >= 3) tokens += 1;
  }
  return {{"coins", saturate_int32(coins)},
          {"tokens", saturate_int32(tokens)},
          {"energy", saturate_int32(energy)}};
}

// Call it after the award has been added to fame_, because the earlier total is found by
// subtraction. With fame_ 140 and an award of 20 the level goes from 1 to 2. Tokens and coins are
// credited here, while energy is only reported in the result.
Json TDPlayer::awardTokensWithAwardedFame(int fame, bool saveState) {
  LOG("total fame+ %i", fame);
  const int earlierFame = saturate_int32(static_cast<int64_t>(fame_) - fame);
  const int before = levelForFame(earlierFame);
  LOG("prev level: %i", before);
  LOG("progress to next: %.2f", progressToNextFromLevel(before, earlierFame));
  const int after = levelForFame(fame_);
  LOG("level after fame: %i", after);
  LOG("progress to next: %.2f", progressToNextFromLevel(after));
  Json rewards = Json::object();
  if (before < after) {
    rewards = rewardsForLevelup(before, after);
    LOG("rewards for levelup: %s", utils_json_to_string(rewards).value_or("").c_str());
  }
  const int tokens = catalogue_int(rewards, "tokens");
  const int coins = catalogue_int(rewards, "coins");
  if (tokens > 0) adjustTokens(tokens, saveState);
  if (coins > 0) adjustCoins(coins, saveState);
  // Levels are reported counting from 1, so internal level 0 is returned as 1.
  return {{"rewards", rewards}, {"levelBefore", before + 1}, {"levelAfter", after + 1}};
}

int TDPlayer::coinsForStagePosition(int position) {
  static const int table[8] = {4, 3, 2, 1, 0, 0, 0, 0};
  return table_value(table, position, 0);
}

// A position outside the table still earns 1 coin, like the last two places.
int TDPlayer::coinsForRallyPosition(int position) {
  static const int table[8] = {6, 5, 4, 3, 2, 2, 1, 1};
  return table_value(table, position, 1);
}

// Gives 17 to the winner (49 / 3 + 1) and 1 to the last place. It expects positions 0 to 7, as the
// square grows again beyond 7.
int TDPlayer::xpForRallyStagePosition(int position, const Json&) {
  return saturate_int32(squared_distance_to_last(position) / 3 + 1);
}

// Ranges from 29 for the winner (49 / 2 + 5) down to 5 for position 7.
int TDPlayer::xpForOverallRallyPosition(int position) {
  return saturate_int32(squared_distance_to_last(position) / 2 + 5);
}

int TDPlayer::pointsForPosition(int position) {
  static const int table[8] = {10, 8, 5, 3, 1, 0, 0, 0};
  return table_value(table, position, 0);
}

Json TDPlayer::applyPerksOnRewards(const Json& rewards) const {
  Json result = rewards.is_object() ? rewards : Json::object();
  if (isPerkActive("agent")) {
    LOG("agent was active");
    result["cash"] = doubled(rewards, "cash");
    result["coins"] = doubled(rewards, "coins");
  }
  if (isPerkActive("manager")) {
    LOG("manager was active");
    result["xp"] = doubled(rewards, "xp");
  }
  const std::string carKey = activeCar_.value_or("");
  const Json& paints = catalogue_member(catalogue_member(TDFleet::fleet().car(carKey), "model"), "paint");
  const Json& paint = catalogue_member(paints, getActivePaintOnActiveCar().c_str());
  const Json& multiplier = catalogue_member(paint, "xp_multiplier");
  const double factor = multiplier.is_number() ? multiplier.get<double>() : 0.0;
  if (factor > 1.0) {
    LOG("car paint multiplier: %.2f", factor);
    // Reads xp from result, not rewards, so the paint stacks on the manager perk: 10 becomes 20,
    // then 30 at factor 1.5. The product is stored as a double and can have a fraction.
    result["xp"] = json_int32(json_member(result, "xp")) * factor;
  }
  return result;
}
