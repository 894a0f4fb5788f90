#pragma once

#include <cstdint>
#include <string>

#include "common/utils/json_fwd.h"

// What a career stage asks of the player, taken from the reference driver's clean run on it with the
// starter car of its event's class (the fastest of its styles, see reference_runs.h), and from the
// stage's field of seven opponents, which the career draws behind the gold time by the season's pace
// (career_opponent_times: wider in the early seasons). The rule, every time rounded up to tenths:
// - gold is a clean, quick run: the reference time;
// - silver and bronze mark the middle of the field: silver is the slowest time the season's field
//   gives its fourth opponent on the stage, bronze the slowest it gives its sixth, so that a time under
//   silver beats the fourth opponent and one under bronze the sixth in every season (the medal ghosts
//   drive these times; a stage's time itself earns no medal);
// - the duel opponent drives as the field's sixth opponent, at the bronze time, so a player who places
//   sixth of eight or better beats him;
// - the time-trial and challenge times follow the medals, and the speed challenge the run's top speed;
// - the stage pays cash under a time limit set by the career's economy, so that a sixth place's time
//   earns the season's cash and a faster one more.

// The reference driver's run on a stage.
struct ReferenceRun {
  int32_t time = 0;     // hundredths of a second
  float top_speed = 0;  // km/h
};

// The opponents whose slowest times are silver and bronze, counted from 0, the fastest; the duel
// opponent stands for the bronze one.
inline constexpr int kSilverSlot = 3;
inline constexpr int kBronzeSlot = 5;

// The starter car of a car class: the fleet's cheapest car of the class that has a cash price (one the
// player can buy), the lower "index" on a tie; empty when the fleet has none.
std::string starter_car_of_class(const Json& fleet, const std::string& car_class);

// The time of a sixth place, as slow as the field of the season (counted from 0) lets it be: the
// slowest the kBronzeSlot opponent drives on a stage with this gold time.
int32_t sixth_place_time(int32_t gold, int season);

// Sets the stage's "target_times" times (keeping their drivers; "duel" only on a duel stage's
// existing entry, "time_trial" likewise), the "value" of its "time", "time_clean", "time_car",
// "time_rating" and "speed" challenges, and its "cash_limit", with which a sixth place's time in the
// season earns at least `sixth_place_cash` through the profile's cash-for-time rule and a bronze time
// still earns some.
void stage_set_targets(Json& stage, const ReferenceRun& run, int season, int32_t sixth_place_cash);
