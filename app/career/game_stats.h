#pragma once

#include <string>
#include <vector>

#include "platform/foundation/json_fwd.h"

class Bundle;

// A number with at most one fraction digit, rounded away from zero ("1.1" for 1.01, "3" for 3.0).
std::string stats_format_number(double value);

// A span of seconds as days, hours and minutes, each part followed by a blank, its unit from the
// bundle's default string table ("DaysSingular", "Hours4", "MinutesPlural"...); "-" for 0.
std::string stats_time_spent(double seconds, const Bundle& bundle);

// The sums of every car's statistics: "dist" and "time" as floats, "race_count", "total_time" and
// "race_restart_count" as integers, "speed" the greatest top speed above 0 (absent while none).
// `statsForAllCars` maps car key -> car statistics; values that are not numbers count as 0.
Json stats_overall(const Json& statsForAllCars);

// One section of the statistics: its title and the statistics it shows.
struct StatsSection {
  std::string title;
  const Json* stats = nullptr;
};

// "OVERALL" with `overall`, then one section per car of `statsForAllCars`: the fleet's cars by their
// index (titled with the car's "title"), then cars the fleet does not know by key (titled with the
// key). `fleetCars` are the fleet's cars by index, each with its "car_key". The sections point into
// the arguments.
std::vector<StatsSection> stats_sections(const Json& statsForAllCars, const Json& overall,
                                         const std::vector<const Json*>& fleetCars);

// One line of a section: the caption's string-table key and the value shown.
struct StatsRow {
  std::string captionKey;
  std::string value;
};

// The seven lines of a section, whatever sums exist (a missing one reads 0): distance, time,
// average speed, top speed, races, restarts, total time.
std::vector<StatsRow> stats_rows(const Json& stats, const Bundle& bundle);
