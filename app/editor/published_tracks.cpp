/*
 * Filters a server reply down to the track entries that can be shown. The answer starts as not
 * listed and keeps that state on each early return, so callers test `listed` before they touch
 * `tracks`. A bad entry is dropped alone and the rest of the list survives.
 */
#include "app/editor/published_tracks.h"

#include <nlohmann/json.hpp>

#include "platform/base/log.h"

namespace {

bool text_or_number(const Json& value) { return value.is_string() || value.is_number(); }

// The type test of each key the cards and the detail screen read.
bool key_holds_its_type(const std::string& key, const Json& value) {
  if (key == "id" || key == "length" || key == "theme") return text_or_number(value);
  if (key == "title" || key == "author" || key == "city" || key == "country") return value.is_string();
  if (key == "road_data") return value.is_string() || value.is_array() || value.is_object();
  if (key == "rating") return value.is_number_integer();
  if (key == "visited") return value.is_boolean();
  // Unknown keys pass, so a new field from the server does not drop the entry.
  return true;
}

}  // namespace

bool published_track_entry_valid(const Json& entry) {
  // Only "id" is required. The other keys are tested when present, so an entry without "title" is
  // kept but one with a null "title" is dropped.
  if (!entry.is_object() || !entry.contains("id")) return false;
  for (const auto& [key, value] : entry.items()) {
    if (!key_holds_its_type(key, value)) return false;
  }
  return true;
}

PublishedTracksAnswer published_tracks_from_reply(const ServerReply& reply) {
  PublishedTracksAnswer answer;
  if (reply.outcome != ServerOutcome::Succeeded || !reply.object) return answer;
  const auto found = reply.object->find("tracks");
  if (found == reply.object->end() || !found->is_array()) {
    LOG("published tracks: the reply holds no list of tracks");
    return answer;
  }
  auto kept = std::make_shared<Json>(Json::array());
  for (const Json& entry : *found) {
    if (published_track_entry_valid(entry)) {
      kept->push_back(entry);
    } else {
      LOG("published tracks: an entry that is not a track was dropped");
    }
  }
  // Set even when no entry was kept: an empty list still counts as listed.
  answer.listed = true;
  answer.tracks = std::move(kept);
  return answer;
}
