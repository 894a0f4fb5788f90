#pragma once

#include <cstdint>

// A season's progress between 0 and 1 in single precision: half for the share of its `event_count`
// events that are open and have a best result (`finished`), half for their `points` against 10 per
// event. A season with no events has made no progress (0).
float career_season_completion(int finished, int64_t points, int event_count);

// The fuel of a rally of `stage_count` stages in cars of a class whose energy cost is `energy_cost`:
// 0.8 of their product, truncated toward zero.
int career_rally_fuel_price(int energy_cost, int stage_count);
