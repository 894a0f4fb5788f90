/*
 * Packs one career stage into the options a race is started with, a copy of the whole stage beside
 * the values picked from it.
 */
#include "app/career/career_race_options.h"

#include "app/player/player_json.h"
#include "platform/base/json.h"

namespace {

constexpr int kBundleTrack = 1;
constexpr int kForward = 1;

}  // namespace

Json career_stage_race_options(const Json& stage, int raceType) {
  Json options = Json::object();
  // A file that is not a string is left out, just like a missing one.
  if (const Json* file = json_member(stage, "file"); file && file->is_string()) options["data_file"] = *file;
  options["career_stage"] = stage;
  if (std::optional<std::string> id = json_id_text(json_member(stage, "server_id")))
    options["track_id"] = *id;
  options["race_type"] = raceType;
  options["track_type"] = kBundleTrack;
  options["race_direction"] = kForward;
  return options;
}
