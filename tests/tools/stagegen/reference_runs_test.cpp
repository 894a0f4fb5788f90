// A reference race's run as the headless race prints it: the finish's time, top speed and the car's
// condition, the split times and the record, which the stages ship as their opponents' line; a race
// not finished, or finished wrecked, is no run. What makes a run clean, and the check that every
// career stage's run in tools/stagegen/reference_runs.json is.
#include "tools/stagegen/reference_runs.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/bundle_files.h"
#include "tools/stagegen/run_legs.h"
#include "tools/stagegen/stage_targets.h"

namespace {

const std::string kRecord = R"([4,1397,"eNq1kXtIU1Ec"])";

std::string printed(const char* condition, bool finished) {
  std::string text =
      "call getRaceType\ncall showSplit(1421,0,0,3)\npose 0 1 0x0p+0\ncall showSplit(4453,0,1,3)\n";
  if (finished) text += "call raceFinished(4993,[1421,4453],121.3242,0.0000,0.0000,1)\n";
  text += "frames 3270 steps 3270 reported 1\n";
  text += std::string("condition ") + condition + "\nrecord " + kRecord + "\n";
  return text;
}

}  // namespace

TEST(ReferenceRuns, AFinishedRaceGivesItsTimeTopSpeedSplitsAndRecord) {
  EXPECT_EQ(reference_run_from_output(printed("0.9368", true)), (Json{{"time", 4993},
                                                                      {"top_speed", 121.3},
                                                                      {"condition", 0.94},
                                                                      {"checkpoints", {1421, 4453}},
                                                                      {"replay", Json::parse(kRecord)}}));
  // Without a record the run still gives its times.
  std::string unrecorded = printed("1.0000", true);
  unrecorded.erase(unrecorded.find("record "));
  EXPECT_EQ(reference_run_from_output(unrecorded),
            (Json{{"time", 4993}, {"top_speed", 121.3}, {"condition", 1.0}}));
}

TEST(ReferenceRuns, ARaceNotFinishedOrFinishedWreckedIsNoRun) {
  EXPECT_TRUE(reference_run_from_output(printed("1.0000", false)).is_null());
  EXPECT_TRUE(reference_run_from_output(printed("0.0000", true)).is_null());
  EXPECT_TRUE(reference_run_from_output("").is_null());
}

TEST(ReferenceRuns, ARunIsCleanWithEveryCheckpointNoCrawlingLegAndAWholeCar) {
  // Three legs of 200, 600 and 200 m: 1 km in 40 s is 90 km/h on average, so a leg under 45 crawls.
  const std::vector<double> legs = {200, 600, 200};
  auto run = [](std::vector<int> checkpoints, int time, double condition) {
    return Json{{"time", time}, {"checkpoints", checkpoints}, {"condition", condition}};
  };
  struct Case {
    Json run;
    std::string fault;
  } cases[] = {
      {run({800, 3200}, 4000, 1.0), ""},
      // 600 m in 30 s is 72 km/h of the run's 72: even.
      {run({500, 3500}, 5000, 1.0), ""},
      // Stuck at the start: 200 m in 40 s; the run's 1 km takes 72 s.
      {run({4000, 6400}, 7200, 1.0), "leg 1 at 18 km/h of the run's 50"},
      {run({800}, 4000, 1.0), "1 of the 2 checkpoints passed"},
      {run({800, 3200}, 4000, 0.85), "the car finished at 85 %"},
      {run({4000, 6400}, 7200, 0.5), "the car finished at 50 %, leg 1 at 18 km/h of the run's 50"},
  };
  for (const Case& c : cases) EXPECT_EQ(reference_run_fault(c.run, legs), c.fault) << c.run.dump();
  EXPECT_EQ(reference_run_fault(run({}, 4000, 1.0), {}), "0 of the 0 checkpoints passed") << "no road";
}

TEST(ReferenceRuns, AStagesDaytimeAndWeatherAreTheRacesCodes) {
  EXPECT_EQ(stage_daytime_code(Json::object()), 1);
  EXPECT_EQ(stage_daytime_code({{"daytime", "dusk"}}), 2);
  EXPECT_EQ(stage_daytime_code({{"daytime", "night"}}), 3);
  EXPECT_EQ(stage_daytime_code({{"daytime", "noon"}}), 1);
  EXPECT_EQ(stage_weather_code(Json::object()), 1);
  EXPECT_EQ(stage_weather_code({{"weather", "rain"}}), 2);
  EXPECT_EQ(stage_weather_code({{"weather", "fog"}}), 3);
  EXPECT_EQ(stage_weather_code({{"weather", "snow"}}), 1);
}

// The runs the career's targets are taken from: each stage's run, with the starter car of its class at
// its daytime and weather, passes every checkpoint of the stage's track as the build made it, crawls
// no leg and keeps its car whole.
TEST(ReferenceRuns, EveryCareerStagesRunIsCleanOnItsTrackAndDrivenAtItsConditions) {
  std::ifstream file(DUSTREK_REFERENCE_RUNS);
  std::stringstream text;
  text << file.rdbuf();
  const Json runs = Json::parse(text.str());
  const Json career = test_read_bundle_json("career.json");
  const Json fleet = test_read_bundle_json("fleet.json");
  size_t stages = 0;
  for (const auto& [event_key, event] : career.at("events").items()) {
    const Json event_stages = event.value("stages", Json::object());
    for (const auto& [stage_key, stage] : event_stages.items()) {
      SCOPED_TRACE(stage_key);
      ++stages;
      ASSERT_TRUE(runs.contains(stage_key));
      const Json& run = runs[stage_key];
      EXPECT_EQ(run["car"], starter_car_of_class(fleet, event.at("car_class_allowed")));
      EXPECT_EQ(run["daytime"], stage_daytime_code(stage));
      EXPECT_EQ(run["weather"], stage_weather_code(stage));
      const std::vector<double> legs = stage_leg_metres(test_read_bundle_json(stage.at("file")));
      EXPECT_GE(legs.size(), 2u);
      EXPECT_EQ(reference_run_fault(run, legs), "");
    }
  }
  EXPECT_EQ(runs.size(), stages) << "a run for every stage and none else";
}
