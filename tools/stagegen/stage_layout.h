#pragma once

#include <cstdint>
#include <string>

#include "common/utils/json_fwd.h"

// A career stage's track, laid out from a seed: a main road of about `length_m` metres that winds back
// and forth across the smallest offered area that holds it, with its start, checkpoints and finish
// each after a straight run-up, hills, and on the longer stages a bridge on a straight, wider than its
// road (the rules of track_drivability.h), and the theme's houses, poles, signs, vehicles, painted
// ground and forest beside it. The result is a track writer source; the same seed gives the same
// track. `theme` is "theme1" (forest), "theme2" (winter) or "theme3" (outback); another name stops
// the program.
Json stage_track_source(uint64_t seed, const std::string& theme, double length_m);
