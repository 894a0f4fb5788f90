#pragma once

#include <string>

#include "common/utils/json_fwd.h"

// One race's run from what `game --race-headless` printed: {"time" (hundredths), "top_speed" (km/h,
// one decimal), "condition" (the car's at the finish, 1 new .. 0 wrecked, two decimals), and when the
// race printed its record, "checkpoints" (hundredths) and "replay" (the record)}; null when the car
// did not finish or finished wrecked.
Json reference_run_from_output(const std::string& printed);

// The race's daytime and weather codes of a career stage's "daytime" ("dusk" 2, "night" 3, else day 1)
// and "weather" ("rain" 2, rain or snow by the theme; "fog" 3; else clear 1), as the race screen reads
// them.
int stage_daytime_code(const Json& stage);
int stage_weather_code(const Json& stage);

// The reference driver's runs on every career stage: each stage's track (in the bundle folder, under
// the stage's "file") raced by the game's headless race (`game --race-headless`, "driver":
// "reference") with the starter car of the event's class at the stage's daytime and weather, a few
// races at a time, once in each of the driver's styles (careful first, then taking the bends harder
// and letting the car slide more under gas). A stage keeps its fastest clean run: every checkpoint
// passed, no leg crawled (run_legs.h) and the car whole at the finish. The answer maps each stage key
// to that run with its "car", "daytime" and "weather"; the stage generator takes the medal times from
// it and ships the driven line as the stage's ghost runs. When a stage has no clean run the answer is
// null and `error` names every such stage with what went wrong in its fastest run; so it is when an
// event's class has no car on sale.
Json reference_runs(const std::string& game, const Json& career, const Json& fleet, const std::string& bundle,
                    std::string& error);
