#pragma once

#include "platform/foundation/json_fwd.h"

// The race options of a career stage of the bundle driven forwards as `raceType` (8 a rally stage, 2
// the stage alone as a single race): "data_file" its "file", "career_stage" the stage and "track_id"
// its "server_id" as decimal text. A value the stage lacks leaves its key out.
Json career_stage_race_options(const Json& stage, int raceType);
