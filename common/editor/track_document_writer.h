#pragma once

#include "common/utils/json_fwd.h"

// The editor's track as a track document with all eight keys. Tidies the track first: objects
// standing on bridge segments (railroad pieces excepted) and checkpoints outside the race stretch
// are deleted, road 0 takes the gates' parameters, and the dirty regions are rebuilt. Only while the
// editor is open.
Json editor_build_track_document();
