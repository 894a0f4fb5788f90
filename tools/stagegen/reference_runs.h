#pragma once

#include <string>

#include "common/utils/json_fwd.h"

// One race's run from what `game --race-headless` printed: {"time" (hundredths), "top_speed" (km/h,
// one decimal), and when the race printed its record, "checkpoints" (hundredths) and "replay" (the
// record)}; null when the car did not finish or finished wrecked.
Json reference_run_from_output(const std::string& printed);

// The reference driver's runs on every career stage: each stage's track (in the bundle folder, under
// the stage's "file") raced by the game's headless race (`game --race-headless`, "driver":
// "reference") with the starter car of the event's class, a few races at a time. The answer maps each
// stage key to its run with its "car"; the stage generator takes the medal times from it and ships
// the driven line as the stage's ghost runs. A stage the driver does not finish, or finishes with a
// wrecked car, is no run: then the answer is null and `error` names every such stage; so it is when an
// event's class has no car on sale.
Json reference_runs(const std::string& game, const Json& career, const Json& fleet, const std::string& bundle,
                    std::string& error);
