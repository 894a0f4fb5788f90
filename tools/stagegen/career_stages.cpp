#include "tools/stagegen/career_stages.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <set>

#include "common/road/road.h"
#include "common/road/road_json.h"
#include "platform/base/log.h"
#include "tools/stagegen/stage_layout.h"
#include "tools/trackwriter/track_source.h"

namespace {

// The main road's length along its curve, in kilometres to two places.
double main_road_km(const Json& document) {
  Road road;
  if (!road_load_json(document.at("road").at(0), &road))
    FATAL("stage layout: the written main road does not load");
  const double km = std::round(road.total_length / 10.0) / 100.0;
  road_destroy(&road);
  return km;
}

}  // namespace

Json career_with_stage_tracks(const Json& source, const StageTrackSink& sink) {
  Json career = source;
  std::set<std::string> files;
  for (auto& [event_key, event] : career.at("events").items()) {
    if (!event.contains("stages")) continue;
    for (auto& [stage_key, stage] : event["stages"].items()) {
      if (!stage.contains("track_seed"))
        FATAL("career source: stage %s has no \"track_seed\"", stage_key.c_str());
      const std::string file = stage.at("file");
      if (!files.insert(file).second)
        FATAL("career source: stage %s names the file %s again", stage_key.c_str(), file.c_str());
      const Json track = stage_track_source(stage["track_seed"].get<uint64_t>(), stage.at("theme"),
                                            stage.at("length").get<double>() * 1000.0);
      const Json document = track_source_to_document(track);
      stage["road_data"] = document["road"];
      stage["length"] = main_road_km(document);
      stage.erase("track_seed");
      sink(file, document);
    }
  }
  return career;
}
