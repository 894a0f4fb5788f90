/*
 * Reduces track entries from two sources, the server's list and the rows of the track cache, to
 * the one TrackInfo shape, and reads single values out of it. Server entries are tested key by
 * key, while cache rows are rebuilt from the published track text they carry. The readers for
 * theme, length, roads and id still accept each form a value may have, because a TrackInfo keeps
 * most values as they came.
 */
#include "app/online/track_info.h"

#include <cmath>
#include <cstdlib>

#include "app/player/player_json.h"
#include "common/utils/json.h"
#include "platform/base/json.h"
#include "platform/base/log.h"

namespace {

// The largest figures a track can have: a longer track or a better rating is a damaged reply.
constexpr double kMaxTrackMetres = 1.0e6;
constexpr double kMaxRating = 5.0;

bool text_or_number(const Json& value) { return value.is_string() || value.is_number(); }

// The type test of each key the cards and the detail screen read, but for the figures.
bool key_holds_its_type(const std::string& key, const Json& value) {
  if (key == "id" || key == "theme") return text_or_number(value);
  if (key == "title" || key == "author" || key == "city" || key == "country") return value.is_string();
  if (key == "road_data") return value.is_string() || value.is_array() || value.is_object();
  if (key == "visited") return value.is_boolean();
  // Other keys pass untested and stay in the entry, so code that starts to read a new key has to
  // add its type test above.
  return true;
}

// A figure given as a number or as its decimal text, from 0 to `max`; none for anything else.
std::optional<double> figure_of(const Json* value, double max) {
  // NaN stands for "no figure". A missing value, a wrong type and a text that does not parse all
  // end in the one finite test below, which also stops a text such as "inf".
  double figure = NAN;
  if (value && value->is_number()) figure = value->get<double>();
  if (value && value->is_string()) {
    const std::string& text = value->get_ref<const std::string&>();
    char* end = nullptr;
    figure = std::strtod(text.c_str(), &end);
    // strtod stops at the first character it cannot use, so the whole text must have been read:
    // "12.5" gives 12.5, while "12.5km" gives none. An empty text also ends at its own end and
    // needs its own test.
    if (text.empty() || end != text.c_str() + text.size()) figure = NAN;
  }
  if (!std::isfinite(figure) || figure < 0 || figure > max) return std::nullopt;
  return figure;
}

// The figures' bounds by key; 0 for keys that are no figures.
double figure_max(const std::string& key) {
  if (key == "length") return kMaxTrackMetres;
  if (key == "rating") return kMaxRating;
  return 0;
}

// Sets `key` to `value` when there is one, else removes it.
void set_or_remove(Json& entry, const char* key, const Json* value) {
  if (value && !value->is_null()) {
    entry[key] = *value;
  } else {
    // Removing the key keeps a value the entry already had under that name from passing for the
    // one that was looked up.
    entry.erase(key);
  }
}

}  // namespace

int track_info_theme_number(const Json* theme) {
  if (theme && theme->is_string()) {
    const std::string& name = theme->get_ref<const std::string&>();
    // The match is exact, so "theme1", "Theme2" and an unknown name all give 1.
    return name == "theme2" ? 2 : name == "theme3" ? 3 : 1;
  }
  return json_int32(theme);
}

std::optional<float> track_info_metres(const TrackInfo& track, std::optional<float> measured) {
  const auto length = [](std::optional<double> metres) -> std::optional<float> {
    // `measured` has not been through figure_of, so the range is tested here for both sources; the
    // negated comparison also turns NaN away. A listed length of 0 counts as none: with 850
    // measured, the result is 850.
    if (!metres || !(*metres > 0) || *metres > kMaxTrackMetres) return std::nullopt;
    return static_cast<float>(*metres);
  };
  if (std::optional<float> listed = length(figure_of(json_member(track, "length"), kMaxTrackMetres)))
    return listed;
  return length(measured);
}

std::optional<TrackInfo> track_info_from_entry(const Json& entry) {
  if (!entry.is_object()) return std::nullopt;
  TrackInfo track = Json::object();
  for (const auto& [key, value] : entry.items()) {
    if (value.is_null()) continue;
    // Figures are handled before the type test, so a bad one costs only its own key: a "rating" of
    // 7 is left out, while a "title" of 7 drops the whole entry.
    if (const double max = figure_max(key); max > 0) {
      if (const std::optional<double> figure = figure_of(&value, max)) track[key] = *figure;
      continue;
    }
    if (!key_holds_its_type(key, value)) return std::nullopt;
    track[key] = value;
  }
  // Null values were skipped above, so an entry whose "id" is null fails here as well.
  if (!track.contains("id")) return std::nullopt;
  return track;
}

TrackListAnswer track_infos_from_reply(const ServerReply& reply) {
  TrackListAnswer answer;
  // The empty array is set before the first return, so `tracks` is never null in an answer from
  // here.
  answer.tracks = std::make_shared<const Json>(Json::array());
  if (reply.outcome != ServerOutcome::Succeeded || !reply.object) return answer;
  const auto found = reply.object->find("tracks");
  if (found == reply.object->end() || !found->is_array()) {
    LOG("track list: the reply holds no list of tracks");
    return answer;
  }
  auto kept = std::make_shared<Json>(Json::array());
  for (const Json& entry : *found) {
    if (std::optional<TrackInfo> track = track_info_from_entry(entry)) {
      kept->push_back(std::move(*track));
    } else {
      LOG("track list: an entry that is not a track was dropped");
    }
  }
  // A list whose entries were all dropped still counts as listed, with an empty array.
  answer.listed = true;
  answer.tracks = std::move(kept);
  return answer;
}

std::optional<TrackInfo> track_info_from_cache_row(const Json& row) {
  if (!row.is_object()) return std::nullopt;
  const std::optional<std::string> text = json_text(json_member(row, "data"));
  if (!text) return std::nullopt;
  const std::optional<Json> published = utils_json_from_string(*text);
  if (!published || !published->is_object()) return std::nullopt;
  const Json* metadata = json_member(*published, "metadata");
  const Json* document = json_member(*published, "track_data");
  // A part of the wrong type is treated as missing: the row stays, and the keys lifted from that
  // part are removed below.
  if (metadata && !metadata->is_object()) metadata = nullptr;
  if (document && !document->is_object()) document = nullptr;
  // The copy keeps the row's other columns as they are. "length" also keeps its stored form,
  // number or text, and track_info_metres reads both.
  TrackInfo entry = row;
  set_or_remove(entry, "id", json_member(row, "track_id"));
  for (const char* key : {"city", "country", "length"}) {
    set_or_remove(entry, key, metadata ? json_member(*metadata, key) : nullptr);
  }
  set_or_remove(entry, "road_data", document ? json_member(*document, "road") : nullptr);
  set_or_remove(entry, "theme", document ? json_member(*document, "theme") : nullptr);
  return entry;
}

std::optional<Json> track_info_roads(const Json* roadData) {
  if (!roadData) return std::nullopt;
  if (roadData->is_object() || roadData->is_array()) return *roadData;
  if (!roadData->is_string()) return std::nullopt;
  const std::string& text = roadData->get_ref<const std::string&>();
  // The size is tested before parsing, so an oversized text costs no parse. The cap is 2097152
  // bytes, and a text of just that length still passes. Roads that arrive already parsed have no
  // cap.
  if (text.size() > kTrackInfoRoadTextCap) {
    LOG("track roads not shown: their text is %zu bytes long", text.size());
    return std::nullopt;
  }
  std::optional<Json> parsed = utils_json_from_string(text);
  if (!parsed || !(parsed->is_object() || parsed->is_array())) return std::nullopt;
  return parsed;
}

std::string track_info_id(const Json& track) {
  if (std::optional<std::string> id = json_id_text(json_member(track, "id"))) return *id;
  return json_id_text(json_member(track, "track_id")).value_or("");
}
