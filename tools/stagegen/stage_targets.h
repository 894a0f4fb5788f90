#pragma once

#include <cstdint>
#include <string>

#include "common/utils/json_fwd.h"

// What a career stage asks of the player, taken from the reference driver's run on it with the
// starter car of its event's class. The driver stands for a player in the middle of the field: its
// time places it about third of eight against the opponents the career draws from the medal times
// (fourth and fifth in the last seasons, whose opponents are faster), earns bronze and beats the duel.
// So the medal times (gold well under the driver's time, silver a little under, bronze a little
// over), the duel and time-trial times, the values of the challenges that ask for a time or a speed,
// and the time under which the stage pays cash, set by the career's economy so that the driver's time
// earns the season's cash and a faster one more.

// The reference driver's run on a stage.
struct ReferenceRun {
  int32_t time = 0;     // hundredths of a second
  float top_speed = 0;  // km/h
};

// Shares of the reference time.
inline constexpr double kGoldShare = 0.83;
inline constexpr double kSilverShare = 0.94;
inline constexpr double kBronzeShare = 1.05;
// The duel opponent drives a little slower than the reference driver.
inline constexpr double kDuelShare = 1.02;

// The starter car of a car class: the fleet's cheapest car of the class that has a cash price (one the
// player can buy), the lower "index" on a tie; empty when the fleet has none.
std::string starter_car_of_class(const Json& fleet, const std::string& car_class);

// Sets the stage's "target_times" times (keeping their drivers; "duel" only on a duel stage's
// existing entry, "time_trial" likewise), the "value" of its "time", "time_clean", "time_car",
// "time_rating" and "speed" challenges, and its "cash_limit", with which the reference time earns at
// least `run_cash` through the profile's cash-for-time rule and a bronze time still earns some.
void stage_set_targets(Json& stage, const ReferenceRun& run, int32_t run_cash);
