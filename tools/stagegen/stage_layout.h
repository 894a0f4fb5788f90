#pragma once

#include <cstdint>
#include <string>

#include "common/utils/json_fwd.h"

// A career stage's track, laid out from a seed: a main road of about `length_m` metres put together
// from stretches (long and short straights, sweepers, bends, hairpins, S-bends, chicanes) picked by
// the stage's own mix, flowing, technical or mixed, each laid on where it stays inside the area and
// clear of the road so far, in the smallest offered area that holds such a road. The start, the
// checkpoints and the finish stand after gentle run-ups, crests on straights and sweepers away from
// tight bends, and on the longer stages a bridge well into a long straight, wider than its road (the
// rules of track_drivability.h). The theme's houses, poles, signs before the tight bends, vehicles,
// painted ground and forest stand clear of the road. The result is a track writer source; the same
// seed gives the same track. `theme` is "theme1" (forest), "theme2" (winter) or "theme3" (outback);
// another name stops the program.
Json stage_track_source(uint64_t seed, const std::string& theme, double length_m);
