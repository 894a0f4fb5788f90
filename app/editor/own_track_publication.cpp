/*
 * Turns a track's construction row into the publication sent to the server. The row's document is
 * parsed and its theme looked up first, since a failure of either ends the work with no value. The
 * listing fields are then copied from the row and go a second time, with the author's time and
 * ghost, into the published text.
 */
#include "app/editor/own_track_publication.h"

#include "app/player/player_json.h"
#include "app/player/torvanda_client.h"
#include "common/resources/theme.h"
#include "common/track_document/published_track_text.h"
#include "common/track_document/track_document.h"
#include "common/utils/json.h"
#include "platform/base/json.h"

namespace {

std::string row_text(const Json& row, const char* key) {
  const Json* value = json_member(row, key);
  return value && value->is_string() ? value->get<std::string>() : std::string();
}

// A number stored as text is not converted: "12.5" in quotes reads as 0, like a missing key.
double row_number(const Json& row, const char* key) {
  const Json* value = json_member(row, key);
  return value && value->is_number() ? value->get<double>() : 0.0;
}

// The loaded theme of the document's "theme" name; null when no loaded theme has it.
const Theme* theme_of_document(const Json& document) {
  const std::optional<std::string> name = track_document_theme(document);
  // Without a name in the document the loop body never runs; with one, the first theme of that
  // name wins.
  for (uint32_t i = 0; name && i < theme_list.size; ++i) {
    if (*name == theme_list[i]->name) return theme_list[i];
  }
  return nullptr;
}

// The test-drive ghost as the server takes it: its replay text parsed into the nested array.
Json author_ghost(const Json& row) {
  std::optional<Json> ghost = utils_json_from_string(row_text(row, "ghost"));
  if (!ghost || !ghost->is_object()) return Json::object();
  // Replaces the text in place: {"replay": "[[1,2]]"} becomes {"replay": [[1,2]]}. Text that does
  // not parse becomes an empty array, and a replay that is not text stays as it is.
  if (Json* replay = json_member(*ghost, "replay"); replay && replay->is_string()) {
    std::optional<Json> parsed = utils_json_from_string(replay->get<std::string>());
    *replay = parsed ? *parsed : Json::array();
  }
  return *ghost;
}

}  // namespace

std::optional<TrackPublication> own_track_publication(const Json& row, const std::string& authorAlias,
                                                      int buildVersion) {
  const std::optional<Json> document = utils_json_from_string(row_text(row, "data"));
  const Theme* theme = document ? theme_of_document(*document) : nullptr;
  // A theme is found only in a parsed document, so past this line document holds a value.
  if (!row.is_object() || !theme) return std::nullopt;
  TrackPublication track;
  track.title = row_text(row, "title");
  track.country = row_text(row, "country");
  track.city = row_text(row, "city");
  track.latitude = row_number(row, "latitude");
  track.longitude = row_number(row, "longitude");
  track.difficulty = json_int32(json_member(row, "difficulty"));
  track.type = json_int32(json_member(row, "type"));
  // The cast drops any fraction: 61.9 becomes 61.
  track.authorRecord = static_cast<int64_t>(row_number(row, "time"));
  track.length = row_number(row, "length");
  track.theme = theme->server_id;
  const PublishedTrackListing listing{track.title,    track.country,   track.city,
                                      track.latitude, track.longitude, track.difficulty,
                                      track.type,     track.length,    authorAlias};
  track.data = published_track_text(*document, listing, track.authorRecord, author_ghost(row), buildVersion);
  return track;
}
