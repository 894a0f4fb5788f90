#pragma once

#include <cstdint>
#include <functional>
#include <vector>

// A season's progress between 0 and 1 in single precision: half for the share of its `event_count`
// events that are open and have a best result (`finished`), half for their `points` against 10 per
// event. A season with no events has made no progress (0).
float career_season_completion(int finished, int64_t points, int event_count);

// The fuel of a rally of `stage_count` stages in cars of a class whose energy cost is `energy_cost`:
// 0.8 of their product, truncated toward zero.
int career_rally_fuel_price(int energy_cost, int stage_count);

// The career's field of opponents reaches this share of a stage's gold time before the season widens it.
inline constexpr double kCareerFieldShare = 1.26;

// The times (hundredths) of `count` computer drivers on a stage with the gold time, in the season of
// that index, slot 0 fastest: the field spans from the gold time to kCareerFieldShare of it, the season
// widens both ends (early seasons the most), the field steps evenly between them, each step with a
// jitter by a coin (`coin` answers 0 or 1, asked once per slot in turn), and the early seasons slow the
// last slots further. The stage's silver and bronze times follow this field, not the other way round.
// Each time saturates to 32 bits.
std::vector<int32_t> career_opponent_times(int64_t gold, int season, int count,
                                           const std::function<int64_t()>& coin);
