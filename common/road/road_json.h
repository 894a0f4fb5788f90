#pragma once

#include <cstdint>

#include "common/road/road.h"
#include "common/utils/json_fwd.h"

// What a road dictionary may hold. Tracks come from the bundle, the player's saves and the server,
// so a dictionary beyond these limits is refused as a whole.
inline constexpr uint32_t kRoadMaxPoints = 8192;
inline constexpr float kRoadMaxCoordinate = 100000;  // |x| and |y| of every point
inline constexpr int32_t kRoadMaxWidth = 64;         // widths from 0 (old documents) to this
inline constexpr int32_t kRoadMaxLevel = 20;         // hill levels from 0 to this
inline constexpr uint32_t kRoadMaxCheckpoints = 1024;
inline constexpr int32_t kRoadMaxBlobBytes = 4 << 20;  // an inflated blob

// Reads one road dictionary of a track document: version 1 to 9 (higher versions read as 9) or the
// unversioned legacy keys. On success *road holds the new road (what it held before is released):
// handles, outlines, arc tables (tolerance 0.001) and lengths are built, the geometry is not. A
// malformed dictionary is refused with a logged reason; *road is then left as it was.
bool road_load_json(const Json& dictionary, Road* road);

// The road as a version 9 dictionary ("version", "first", "rest"). A main road's checkpoint list is
// sorted ascending in place; nothing else of the road changes.
Json road_save_json(Road* road);
