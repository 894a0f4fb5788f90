#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "platform/foundation/json_fwd.h"

// The largest ghost text a server time may bring: far above any real run (three samples a second),
// far below what could stall a race's start.
inline constexpr size_t kServerGhostMaxBytes = 1 << 20;

// The run a friends' or live time of the game server brings in its "ghost" (a GhostRecord text):
// {"car_data", "checkpoints", "replay" as text}. Null (logged) when the ghost is missing, too large,
// not a JSON dictionary, its replay does not decode, or its checkpoint times are not numbers or do not
// match `checkpointCount` (a negative count checks no count).
std::optional<Json> server_ghost_run(const Json& serverTime, int checkpointCount);

// A name that came from outside as a cache file name part: letters and digits only.
std::string cache_name_part(const std::string& name);
