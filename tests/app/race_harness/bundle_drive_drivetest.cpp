// The reference driver on every track of the bundle, with the starter car of the event's class (the
// class A starter on the default track and the editor's three), at a career stage's daytime and
// weather: it finishes each without a wreck, and on each career stage in a time between the stage's
// gold (the fastest of its styles' clean runs, written rounded up to tenths) and bronze. The cases run in
// shards side by side (see tests/CMakeLists.txt).
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "app/player/td_career.h"
#include "app/race_harness/race_harness.h"
#include "app/race_harness/race_script.h"
#include "tests/support/bundle_career.h"
#include "tests/support/bundle_files.h"
#include "tests/support/game_resources_fixture.h"
#include "tools/stagegen/reference_runs.h"
#include "tools/stagegen/stage_targets.h"

namespace {

constexpr uint32_t kMaxFrames = 60000;

struct BundleTrack {
  std::string name;       // a stage key, or the track's file
  std::string file;       // in the bundle
  std::string car_class;  // of the stage's event; "A" for the other tracks
  bool editor_track;      // the document lies under "track_data"
  int daytime = 1, weather = 1;
};
void PrintTo(const BundleTrack& track, std::ostream* out) { *out << track.name; }

// Every stage of the career source, then the default track and the editor's tracks.
std::vector<BundleTrack> bundle_tracks() {
  std::vector<BundleTrack> tracks;
  const Json career = test_read_bundle_json("career.json");
  for (const auto& [event_key, event] : career.at("events").items()) {
    const Json stages = event.value("stages", Json::object());
    for (const auto& [stage_key, stage] : stages.items())
      tracks.push_back({stage_key, stage.at("file"), event.at("car_class_allowed"), false,
                        stage_daytime_code(stage), stage_weather_code(stage)});
  }
  tracks.push_back({"default_track", "default_track.json", "A", false});
  for (const char* editor : {"track1", "track2", "track3"})
    tracks.push_back({editor, std::string(editor) + ".json", "A", true});
  return tracks;
}

class BundleDrive : public testing::TestWithParam<BundleTrack> {
 protected:
  static void SetUpTestSuite() { test_load_game_resources(); }
  static void TearDownTestSuite() { test_release_game_resources(); }
};

}  // namespace

TEST_P(BundleDrive, TheReferenceDriverFinishesWithoutAWreckBetweenGoldAndBronze) {
  const BundleTrack& track = GetParam();
  const std::string car = starter_car_of_class(test_read_bundle_json("fleet.json"), track.car_class);
  ASSERT_FALSE(car.empty());
  Json document = test_read_bundle_json(track.file);
  if (track.editor_track) document = document.at("track_data");
  std::string error;
  const std::optional<RaceScript> script = race_script_parse(Json{{"max_frames", kMaxFrames},
                                                                  {"driver", "reference"},
                                                                  {"car", car},
                                                                  {"daytime", track.daytime},
                                                                  {"weather", track.weather}}
                                                                 .dump(),
                                                             error);
  ASSERT_TRUE(script) << error;

  const RaceHarnessResult race = race_harness_run(std::make_shared<const Json>(document), *script);
  ASSERT_TRUE(race.prepared);
  ASSERT_TRUE(race.reported) << "not finished in " << kMaxFrames << " frames";
  EXPECT_GT(race.condition, 0.5f) << "the car was wrecked";

  BundleCareer bundle;
  const Json* stage = nullptr;
  for (const auto& [event_key, event] : bundle.career().events().items()) {
    if (event.contains("stages") && event["stages"].contains(track.name))
      stage = &event["stages"][track.name];
  }
  if (!stage) {
    std::printf("%s with %s: %d\n", track.name.c_str(), car.c_str(), race.finish_time);
    return;
  }
  const int gold = stage->at("target_times").at("gold").at("time");
  const int bronze = stage->at("target_times").at("bronze").at("time");
  constexpr int kTenth = 10;
  EXPECT_GT(race.finish_time, gold - kTenth);
  EXPECT_LE(race.finish_time, bronze);
  std::printf("%s with %s: %d, %.3f of gold\n", track.name.c_str(), car.c_str(), race.finish_time,
              static_cast<double>(race.finish_time) / gold);
}

INSTANTIATE_TEST_SUITE_P(Bundle, BundleDrive, testing::ValuesIn(bundle_tracks()),
                         [](const testing::TestParamInfo<BundleTrack>& info) { return info.param.name; });
