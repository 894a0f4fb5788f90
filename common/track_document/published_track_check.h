#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "common/utils/json_fwd.h"

// The longest published track text the game takes: far above a full track of the largest area with
// its scenery, far below what would stall the race's loading.
inline constexpr size_t kPublishedTrackMaxBytes = 6u << 20;

// Whether the game has a theme of that name.
using PublishedTrackThemeKnown = std::function<bool(const std::string& name)>;

// Why the game cannot race a published track ({"metadata", "track_data": the track document}, whose
// text is `textBytes` long); none when it can: an object whose "track_data" document has a theme the
// game knows, an area and roads the document readers accept, and whose text is at most
// kPublishedTrackMaxBytes. The game reads a download by it, and the server a publication.
std::optional<std::string> published_track_refusal(const Json& published, size_t textBytes,
                                                   const PublishedTrackThemeKnown& themeKnown);
