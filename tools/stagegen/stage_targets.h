#pragma once

#include <cstdint>
#include <string>

#include "common/utils/json_fwd.h"

// What a career stage asks of the player, taken from the reference driver's clean run on it with the
// starter car of its event's class (the fastest of its styles, see reference_runs.h). The rule:
// - gold is a clean, quick run: the reference time (rounded up to tenths, as every target is written);
// - silver and bronze are for the middle of the field: the career draws the stage's seven opponents
//   between the gold and the bronze time (wider in the early seasons), so that in the last season,
//   whose field is the tightest, fourth place lies about 13 to 18 % over the reference time, fifth
//   18 to 22 % and sixth 22 to 27 %; silver is fourth place's pace there, bronze sixth place's. The
//   earlier seasons' fields spread wider, so the same places come at slower paces;
// - the duel opponent drives as the field's sixth opponent of the stage's season, so a player who
//   places sixth of eight or better beats him;
// - the time-trial and challenge times follow the medals, and the speed challenge the run's top speed;
// - the stage pays cash under a time limit set by the career's economy, so that a sixth place's time
//   earns the season's cash and a faster one more.

// The reference driver's run on a stage.
struct ReferenceRun {
  int32_t time = 0;     // hundredths of a second
  float top_speed = 0;  // km/h
};

// Shares of the reference time.
inline constexpr double kGoldShare = 1.0;
inline constexpr double kSilverShare = 1.17;
inline constexpr double kBronzeShare = 1.26;
// The opponent the duel stands for, counted from 0, the fastest.
inline constexpr int kDuelSlot = 5;

// The starter car of a car class: the fleet's cheapest car of the class that has a cash price (one the
// player can buy), the lower "index" on a tie; empty when the fleet has none.
std::string starter_car_of_class(const Json& fleet, const std::string& car_class);

// The time of a sixth place, as slow as the field of the season (counted from 0) lets it be: the
// slowest the kDuelSlot opponent drives on a stage with these gold and bronze times.
int32_t sixth_place_time(int32_t gold, int32_t bronze, int season);

// Sets the stage's "target_times" times (keeping their drivers; "duel" only on a duel stage's
// existing entry, "time_trial" likewise), the "value" of its "time", "time_clean", "time_car",
// "time_rating" and "speed" challenges, and its "cash_limit", with which a sixth place's time in the
// season earns at least `sixth_place_cash` through the profile's cash-for-time rule and a bronze time
// still earns some.
void stage_set_targets(Json& stage, const ReferenceRun& run, int season, int32_t sixth_place_cash);
