/*
 * Computes season progress, rally fuel prices and the times of computer drivers. Opponent times
 * start from a gold time that season_pace stretches at both ends; each slot then builds on the one
 * before. Products are taken in 64 bits or double and brought into 32 bits by scaled and
 * saturated, while the coin is supplied by the caller, so equal answers give equal times.
 */
#include "app/player/catalogue_math/career_math.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

struct SeasonPace {
  double gold;
  double slowest;
  // Per slot 0..6; 0 for none.
  std::array<double, 7> slotFactors;
};

// Early seasons spread the field wider behind the gold time.
SeasonPace season_pace(int seasonIndex) {
  switch (seasonIndex) {
    case 0:
      return {1.05, 1.15, {0, 0, 0, 1.03, 1.05, 1.09, 1.15}};
    case 1:
      return {1.03, 1.1, {0, 0, 0, 0, 1.02, 1.05, 1.09}};
    case 2:
      return {1.01, 1.06, {0, 0, 0, 0, 1.01, 1.03, 1.04}};
    // Every other index, negative ones included, leaves both ends and all slots unchanged.
    default:
      return {1.0, 1.0, {}};
  }
}

int32_t saturated(int64_t value) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// The time times the factor, truncated toward zero and saturated.
int32_t scaled(int64_t time, double factor) {
  const double value = static_cast<double>(time) * factor;
  // NaN fails both range comparisons below and would reach an undefined cast.
  if (std::isnan(value)) return 0;
  if (value <= std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  if (value >= std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(value);
}

}  // namespace

float career_season_completion(int finished, int64_t points, int event_count) {
  if (event_count <= 0) return 0.0f;
  const float events = static_cast<float>(event_count);
  // With 10 events, 5 finished and 40 points, this is 0.5 x (0.5 + 0.4) = 0.45.
  return 0.5f * (static_cast<float>(finished) / events + static_cast<float>(points) / (10.0f * events));
}

int career_rally_fuel_price(int energy_cost, int stage_count) {
  // Widened before multiplying so the product cannot overflow an int; 7 x 3 gives 21, then 16.8,
  // then 16.
  const int64_t fuel = static_cast<int64_t>(energy_cost) * stage_count;
  return static_cast<int>(static_cast<double>(fuel) * 0.8);
}

std::vector<int32_t> career_opponent_times(int64_t gold, int season, int count,
                                           const std::function<int64_t()>& coin) {
  const SeasonPace pace = season_pace(season);
  // Must come before gold is overwritten below, or the season's gold factor would stretch the slow
  // end too.
  const int64_t slowest = scaled(scaled(gold, kCareerFieldShare), pace.slowest);
  gold = scaled(gold, pace.gold);
  std::vector<int32_t> times;
  // Returns before the divisions by count.
  if (count <= 0) return times;
  const int64_t step = (slowest - gold) / count;
  const int64_t jitter = step / count;
  int64_t previous = gold;
  for (int slot = 0; slot < count; ++slot) {
    // For gold 10000, season 3 and five drivers, step is 520 and jitter 104, so slot 0 gets 10624
    // or 10728.
    int64_t time = previous + step + jitter * (1 + coin());
    if (slot < static_cast<int>(pace.slotFactors.size()) && pace.slotFactors[slot] != 0)
      time = scaled(time, pace.slotFactors[slot]);
    times.push_back(saturated(time));
    // The next slot starts from the slowed, saturated time, so slot factors compound down the
    // field.
    previous = times.back();
  }
  return times;
}
