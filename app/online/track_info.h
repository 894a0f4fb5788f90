#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/player/server_reply.h"
#include "platform/foundation/json_fwd.h"

// A published track as the lists hand it on to the cards, the detail screen and the dialogs: a JSON
// object with "id", "title", "author", "city", "country", "length" (metres), "road_data" (a road
// dictionary, an array of them, or their JSON text), "theme" (a number or a "themeN" text), "rating"
// and "visited".
using TrackInfo = Json;

// The longest "road_data" text that is parsed for a preview.
constexpr size_t kTrackInfoRoadTextCap = 2u << 20;

// The theme number of a "theme": "theme2" 2, "theme3" 3, any other text 1; a number its whole value.
int track_info_theme_number(const Json* theme);

// The length a card or a detail shows (metres): "length", as a number or its decimal text, else
// `measured`, the length of the track's roads where they are there; none when neither is a length
// above 0 and up to 1000 km.
std::optional<float> track_info_metres(const TrackInfo& track, std::optional<float> measured);

// A listed entry as it can be shown and opened; none unless it is an object with an "id" (number or
// text) whose other keys the cards and the detail screen read hold their types ("title", "author",
// "city", "country" texts; "road_data" a text, array or object; "theme" a number or text; "visited" a
// flag). A null value counts as missing. The figures "length" (metres, up to 1000 km) and "rating"
// (0 to 5) become numbers when given as numbers or their decimal text; a figure that is not, is not
// finite or lies beyond its range is left out.
std::optional<TrackInfo> track_info_from_entry(const Json& entry);

// What a track-list reply gives.
struct TrackListAnswer {
  // False when the reply lists nothing to show: not an object, a refusal, or no list.
  bool listed = false;
  // The entries kept (a JSON array, empty when not listed).
  std::shared_ptr<const Json> tracks;
};

// The entries of a reply: "tracks" only as an array, each entry as track_info_from_entry gives it
// (the others dropped with a log line).
TrackListAnswer track_infos_from_reply(const ServerReply& reply);

// A track-cache row as a list entry: the row with "id" from its "track_id", and "city", "country",
// "length", "road_data" and "theme" lifted out of the published track text in "data" (a value missing
// there removes its key). Absent when "data" is not the JSON object of a published track.
std::optional<TrackInfo> track_info_from_cache_row(const Json& row);

// The roads of "road_data" for a preview: a dictionary or an array as they are, a text parsed when
// it is at most kTrackInfoRoadTextCap long into one of them. Absent for anything else.
std::optional<Json> track_info_roads(const Json* roadData);

// The track's id as the dialogs send it: "id" (text or number), else "track_id" (a race's track
// dictionary); empty when neither is there.
std::string track_info_id(const Json& track);
