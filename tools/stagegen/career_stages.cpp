#include "tools/stagegen/career_stages.h"

#include <cmath>
#include <map>
#include <set>

#include "common/road/road.h"
#include "common/road/road_json.h"
#include "platform/base/json.h"
#include "platform/base/log.h"
#include "tools/stagegen/stage_layout.h"
#include "tools/stagegen/stage_targets.h"
#include "tools/trackwriter/track_source.h"

namespace {

// Who the race names as the author of a career stage.
constexpr const char* kStageAuthor = "Dustrek";

// A guess for a stage nobody has driven yet: 80 km/h on average.
constexpr double kGuessedMetresPerHundredth = 80.0 / 3.6 / 100.0;
constexpr float kGuessedTopSpeed = 120.0f;

// The main road's length along its curve, in metres.
double main_road_metres(const Json& document) {
  Road road;
  if (!road_load_json(document.at("road").at(0), &road))
    FATAL("stage layout: the written main road does not load");
  const double metres = road.total_length;
  road_destroy(&road);
  return metres;
}

// The season of every event key.
std::map<std::string, size_t> seasons_of_events(const Json& source) {
  std::map<std::string, size_t> seasons;
  const Json& list = source.at("seasons");
  for (size_t i = 0; i < list.size(); ++i) {
    for (const Json& key : list[i].at("events")) seasons[key.get<std::string>()] = i;
  }
  return seasons;
}

// The reference run's driven line as the stage's shipped runs: the same line for every medal and as
// the track's own record, which the race stretches to each opponent's time.
void ship_reference_line(const Json& run, Json& document) {
  if (!run.contains("replay")) return;
  const Json line = {
      {"time", run.at("time")}, {"checkpoints", run.at("checkpoints")}, {"replay", run.at("replay")}};
  document["ghosts"] = {{"gold", line}, {"silver", line}, {"bronze", line}};
  document["author_record"] = {{"time", run.at("time")}, {"ghost", line}};
}

}  // namespace

Json career_with_stage_tracks(const Json& source, const Json& runs, const StageTrackSink& sink) {
  Json career = source;
  const std::map<std::string, size_t> seasons = seasons_of_events(source);
  const Json cash = source.contains("economy") ? source["economy"].value("stage_time_cash", Json()) : Json();
  if (!cash.is_array() || cash.size() != source.at("seasons").size())
    FATAL("career source: the economy has no \"stage_time_cash\" for every season");
  std::set<std::string> files;
  for (auto& [event_key, event] : career.at("events").items()) {
    if (!event.contains("stages")) continue;
    const auto season = seasons.find(event_key);
    const int season_index = season == seasons.end() ? 0 : static_cast<int>(season->second);
    const int32_t sixth_place_cash = season == seasons.end() ? 0 : cash.at(season->second).get<int32_t>();
    for (auto& [stage_key, stage] : event["stages"].items()) {
      if (!stage.contains("track_seed"))
        FATAL("career source: stage %s has no \"track_seed\"", stage_key.c_str());
      const std::string file = stage.at("file");
      if (!files.insert(file).second)
        FATAL("career source: stage %s names the file %s again", stage_key.c_str(), file.c_str());
      const Json track = stage_track_source(stage["track_seed"].get<uint64_t>(), stage.at("theme"),
                                            stage.at("length").get<double>() * 1000.0);
      Json document = track_source_to_document(track);
      const double metres = main_road_metres(document);
      stage["road_data"] = document["road"];
      stage["length"] = std::round(metres / 10.0) / 100.0;
      // What the race records of a run: the stage's length, title and author.
      document["metadata"] = {
          {"length", std::round(metres)}, {"title", stage.at("title")}, {"author_alias", kStageAuthor}};
      stage.erase("track_seed");

      ReferenceRun run{static_cast<int32_t>(metres / kGuessedMetresPerHundredth), kGuessedTopSpeed};
      if (runs.is_object() && runs.contains(stage_key)) {
        run = {runs[stage_key].at("time").get<int32_t>(), runs[stage_key].at("top_speed").get<float>()};
        ship_reference_line(runs[stage_key], document);
      } else {
        LOG("stage %s has no reference run: its times are guessed; drive the stages again",
            stage_key.c_str());
      }
      stage_set_targets(stage, run, season_index, sixth_place_cash);
      sink(file, document);
    }
  }
  career.erase("economy");
  return career;
}
