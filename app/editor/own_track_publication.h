#pragma once

#include <optional>
#include <string>

#include "platform/foundation/json_fwd.h"

struct TrackPublication;

// What PUBLISH sends of an own track's construction row: its listing, its document and its best test
// drive as the author's run in the published track text, under the author's alias and the game's
// build. None when the row's document does not read or names no loaded theme: the server lists
// tracks by their theme's server id.
std::optional<TrackPublication> own_track_publication(const Json& row, const std::string& authorAlias,
                                                      int buildVersion);
