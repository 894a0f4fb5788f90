// The race's track: from the bundle (career tracks), the downloaded tracks' cache or the player's own
// tracks. Whatever comes back is only checked when the race is prepared: a track that is not a
// dictionary holding a "track_data" document never reaches the engine.
#include <cmath>
#include <optional>

#include "app/player/database.h"
#include "app/player/player_json.h"
#include "app/race/race_view_controller.h"
#include "common/race/race_state.h"
#include "common/road/road.h"
#include "common/utils/files.h"
#include "common/utils/json.h"
#include "platform/base/json.h"
#include "platform/base/log.h"

namespace {

// The track of a text: its JSON, or null when it does not parse (logged by the reader).
Json parsed(const std::optional<std::string>& text) {
  if (!text) return nullptr;
  std::optional<Json> json = utils_json_from_string(*text);
  return json ? std::move(*json) : Json();
}

}  // namespace

Json RaceViewController::loadTrackFromBundle(const std::string& file) {
  Json track = parsed(utils_read_bundle_text(file.c_str()));
  // The career's stage files hold the document itself with the stage's metadata and shipped runs
  // among its keys; other bundle tracks wrap it with their metadata and recorded runs.
  if (!track.is_object() || track.contains("track_data")) return track;
  Json wrapped = Json::object();
  for (const char* key : {"metadata", "ghosts", "author_record"}) {
    if (const auto found = track.find(key); found != track.end()) {
      wrapped[key] = std::move(*found);
      track.erase(key);
    }
  }
  wrapped["track_data"] = std::move(track);
  return wrapped;
}

Json RaceViewController::loadTrackFromCache(const std::string& trackId) {
  Database& database = Database::sharedDatabase();
  database.updateCachedTrackAccessForId(trackId);
  *trackDict_ = database.getCachedTrackForId(trackId);
  return parsed(json_text(json_member(*trackDict_, "data")));
}

Json RaceViewController::loadTrackFromDatabase() {
  if (race_type_ != kRaceEditorTest) return Json::object();
  *trackDict_ = Database::sharedDatabase().getConstructionTrackForId(track_database_id_);
  LOG("load track from database: title: %s",
      json_text(json_member(*trackDict_, "title")).value_or("(null)").c_str());
  if (!trackDict_->is_object()) return Json::object();
  return {{"track_data", parsed(json_text(json_member(*trackDict_, "data")))}};
}

void RaceViewController::measureTrackWithoutLength() {
  const bool careerStage = career_stage_->is_object() && !career_stage_->empty();
  if (race_type_ != kRaceSingle || careerStage || !race_state.track_loaded || !track_->is_object()) return;
  Json& metadata = (*track_)["metadata"];
  if (!metadata.is_object()) metadata = Json::object();
  if (metadata.contains("length")) return;
  const Road& road = *race_state.roads[0];
  metadata["length"] = std::fabs(road.t2arcval(road.start) - road.t2arcval(road.finish));
}
