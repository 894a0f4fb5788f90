// The hand-made track document of the e2e scene, written by the track writer from its source, with
// each theme's own names.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "tests/e2e/scene_track.h"
#include "tools/trackwriter/track_source.h"

namespace {

// The scene's track source names the forest theme's objects, surfaces and paint; another theme gets
// its own at the same places.
Json scene_source(const SceneTheme& theme) {
  std::ifstream in(std::string(DUSTREK_FIXTURES_DIR) + "/track/scene_track.json");
  std::stringstream text;
  text << in.rdbuf();
  Json source = Json::parse(text.str());
  const SceneTheme& forest = kSceneThemes[0];
  source["theme"] = theme.name;
  source["area"][2] = theme.area_surface;
  for (Json& road : source["roads"])
    road["surface"] = {{"road", theme.road}, {"border", theme.border}, {"side", theme.side}};
  for (Json& object : source["scenery"]) {
    const auto* at = std::find_if(std::begin(forest.objects), std::end(forest.objects),
                                  [&](const char* name) { return object[0] == name; });
    object[0] = theme.objects[at - std::begin(forest.objects)];
  }
  for (Json& patch : source["painted"]) patch[4] = theme.paint[patch[4] == forest.paint[0] ? 0 : 1];
  return source;
}

}  // namespace

// clang-format off
const SceneTheme kSceneThemes[3] = {
    {"theme1", "grass", "asphalt", "border_grass", "gravel", {4, 5},
     {"cottage", "barn", "shed", "sign_left", "sign_danger", "haybale", "rock", "fence", "log_pile", "tractor",
      "electric_pole"}},
    {"theme2", "snow", "asphalt", "border_poles", "frozen_grass", {2, 3},
     {"chalet", "cabin", "woodshed", "sign_left", "sign_danger", "haybale", "rock", "snow_fence", "log_pile",
      "snowplough", "electric_pole"}},
    {"theme3", "red_sand", "asphalt", "border_rocks", "rock", {2, 4},
     {"homestead", "water_tank", "windmill", "sign_left", "sign_danger", "oil_drum", "boulder", "cattle_grid",
      "termite_mound", "road_train", "electric_pole"}},
};
// clang-format on

const SceneLandmarks kSceneLandmarks = {{201, 80},          {170, 160},    {100, 230},   {150, 140, 1.6f},
                                        {200.4f, 62, 4.8f}, {200, 28, 10}, {200, 170, 2}};

Json scene_track_document(const SceneTheme& theme) { return track_source_to_document(scene_source(theme)); }
