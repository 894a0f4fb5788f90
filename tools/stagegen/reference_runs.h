#pragma once

#include <string>

#include "common/utils/json_fwd.h"

// The reference driver's runs on every career stage: each stage's track (in the bundle folder, under
// the stage's "file") raced by the game's headless race (`game --race-headless`, "driver":
// "reference") with the starter car of the event's class, a few races at a time. The answer maps each
// stage key to {"car", "time" (hundredths), "top_speed" (km/h)}; the stage generator takes the medal
// times from it. A stage the driver does not finish, or finishes with a wrecked car, is no run: then
// the answer is null and `error` names every such stage.
Json reference_runs(const std::string& game, const Json& career, const Json& fleet, const std::string& bundle,
                    std::string& error);
