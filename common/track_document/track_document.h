#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/track_document/scenery_blob.h"
#include "common/utils/json_fwd.h"

// The keys of a track document (a dictionary from the bundle, the player's saves or the server) as
// the race and the editor read them. Everything here treats the document as outside input: a value
// of the wrong kind or beyond its limit is refused with a log line naming the key, never trusted.

inline constexpr uint32_t kTrackMaxRoads = 64;
inline constexpr uint32_t kTrackMaxPoles = 2000;   // "electric_pole" objects, which get wires
inline constexpr float kTrackAreaMargin = 200.0f;  // how far outside the area an object may stand
inline constexpr float kTrackDefaultLightAngle = 45.0f;

struct TrackArea {
  uint32_t width;       // area cells in x
  uint32_t height;      // area cells in y
  std::string surface;  // the base ground surface, empty for the theme's default
};

// "theme": a text of 1 to 7 bytes; no value (logged "track nema \"theme\"" when absent) otherwise.
std::optional<std::string> track_document_theme(const Json& document);
// The theme name of a listed track (a server listing, an own track's entry, a track's info), which
// may hold it as a number: a text stays as it is, a number n (decimals by their whole part) gives
// "theme<n>", anything else, or nothing, "theme1".
std::string track_listing_theme_name(const Json* theme);
// "area": an array of two sizes from 1 to 16 (numbers, decimals taken by their whole part), and
// optionally a text. The sizes a race accepts
// are checked by the track area itself.
std::optional<TrackArea> track_document_area(const Json& document);
// "horiz_light_angle" in degrees; 45 when it is absent, not a number or no finite float (logged).
float track_document_light_angle(const Json& document);
// "road" as a list of road dictionaries: one dictionary, or an array of 1 to kTrackMaxRoads of them.
// No value when it is missing or anything else.
std::optional<std::vector<const Json*>> track_document_roads(const Json& document);
// The text under the key, or null when it is absent or not a text ("decals", "vegetation_coverage").
const char* track_document_text(const Json& document, const char* key);
// "scenery" decoded: base64, inflated with "scenerylen" when present (a number, decimals taken by
// their whole part, at most kSceneryMaxBytes, and to exactly that length), then parsed; an empty
// blob or text holds no objects. No value (logged) when the key is missing or any step fails.
std::optional<SceneryBlob> track_document_scenery(const Json& document);

// Stores the records under "scenery" (base64 of the zlib-compressed blob) and "scenerylen".
void track_document_set_scenery(Json& document, const std::vector<SceneryRecord>& records);
