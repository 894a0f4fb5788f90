#pragma once

#include <string>
#include <vector>

#include "common/utils/json_fwd.h"

// Whether a reference run is clean enough to take a stage's targets from. The legs of a stage run from
// the start through each checkpoint to the finish; a run crawls where it drove a leg at under half its
// own average speed: the driver was stuck or lost its way there, and targets taken from it would be
// uneven. A run that damaged its car hit something on the way.

inline constexpr double kSlowestLegShare = 0.5;  // of the run's average speed
inline constexpr double kWholeCar = 0.9;         // the car's condition at the finish, 1 new

// The metres of each leg along the main road of the stage's track document; empty when the road
// does not load.
std::vector<double> stage_leg_metres(const Json& track_document);

// What keeps the run (reference_run_from_output's answer) from being clean: checkpoints it missed,
// each leg it drove at under kSlowestLegShare of its average speed (with both speeds in km/h), or a
// car under kWholeCar at the finish; empty for a clean run.
std::string reference_run_fault(const Json& run, const std::vector<double>& leg_metres);
