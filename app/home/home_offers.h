#pragma once

#include <cstddef>
#include <string>

#include "platform/foundation/json_fwd.h"

// The rules behind home's offer panels, apart from the views.

// The index of the featured track shown on the day of the month: the day's week of the month (1 for
// days 1 to 7, up to 5) while it lies below count - 1, else the first track.
size_t featured_track_index(size_t count, int dayOfMonth);

// Whether a "tracks/featured" list can be shown: an array whose every entry is a dictionary with a
// text "title" and "author" and an "id" (text or whole number).
bool featured_tracks_usable(const Json& tracks);

// The track id of a featured track as text (its number written in decimal); empty when it has none.
std::string featured_track_id(const Json& track);
