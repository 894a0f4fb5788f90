#pragma once

#include <cstdint>

#include "common/road/road.h"
#include "common/utils/json_fwd.h"

// What a road dictionary may hold, for the writer and the reader alike. Tracks come from the bundle,
// the player's saves and the server, so a dictionary beyond these limits is refused as a whole,
// except for gates: a start or finish off the road reads as none (-1) and a checkpoint off the road is
// dropped, each with a log line, since removing points in the editor leaves them there.
inline constexpr uint32_t kRoadMaxPoints = 8192;
inline constexpr float kRoadMaxCoordinate = 100000;  // |x| and |y| of every point
inline constexpr int32_t kRoadMaxWidth = 64;         // widths from 0 (old documents) to this
inline constexpr int32_t kRoadMaxLevel = 20;         // hill levels from 0 to this
inline constexpr uint32_t kRoadMaxCheckpoints = 1024;
inline constexpr int32_t kRoadMaxBlobBytes = 4 << 20;  // an inflated blob
// Arc-table entries of one road (16 bytes each). Points far apart and bent hard would need far more
// at the usual tolerance; such a road is read with a coarser one until its tables fit.
inline constexpr uint32_t kRoadMaxArcEntries = 1 << 18;

// A gate's road parameter lies on a road of that many segments: 0 to the count, or -1 for none.
bool road_gate_fits(float t, uint32_t segments);

// Brings the road within the limits above, logging each change: a start or finish off the road
// becomes -1, checkpoints off the road are dropped, widths and levels are clamped into their ranges.
// Gates at -0 become +0.
void road_fit_limits(Road* road);

// Reads one road dictionary of a track document: version 1 to 9 (higher versions read as 9) or the
// unversioned legacy keys. On success *road holds the new road (what it held before is released):
// handles, outlines, arc tables (tolerance 0.001, or a coarser one, logged, where the tables would
// not fit kRoadMaxArcEntries) and lengths are built, the geometry is not. A
// malformed dictionary is refused with a logged reason; *road is then left as it was.
bool road_load_json(const Json& dictionary, Road* road);

// The road as a version 9 dictionary ("version", "first", "rest"). The road is first fitted in place
// (road_fit_limits), so that what is written loads back equal, and a main road's checkpoint list is
// sorted ascending in place; nothing else of the road changes.
Json road_save_json(Road* road);

// Whether the road can carry a race: at least two points. A dictionary without points (a legacy one
// without "pts" reads as an empty road) gives none.
bool road_has_course(const Road& road);

// road_load_json for a track's main road, as the race and the editor load it: a dictionary whose
// road has fewer than two points is refused as well (logged; *road is left as it was).
bool road_load_main_json(const Json& dictionary, Road* road);
