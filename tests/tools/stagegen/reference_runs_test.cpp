// A reference race's run as the headless race prints it: the finish's time and top speed, the split
// times and the record, which the stages ship as their opponents' line; a race not finished, or
// finished wrecked, is no run.
#include "tools/stagegen/reference_runs.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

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
  EXPECT_EQ(reference_run_from_output(printed("1.0000", true)), (Json{{"time", 4993},
                                                                      {"top_speed", 121.3},
                                                                      {"checkpoints", {1421, 4453}},
                                                                      {"replay", Json::parse(kRecord)}}));
  // Without a record the run still gives its times.
  std::string unrecorded = printed("1.0000", true);
  unrecorded.erase(unrecorded.find("record "));
  EXPECT_EQ(reference_run_from_output(unrecorded), (Json{{"time", 4993}, {"top_speed", 121.3}}));
}

TEST(ReferenceRuns, ARaceNotFinishedOrFinishedWreckedIsNoRun) {
  EXPECT_TRUE(reference_run_from_output(printed("1.0000", false)).is_null());
  EXPECT_TRUE(reference_run_from_output(printed("0.0000", true)).is_null());
  EXPECT_TRUE(reference_run_from_output("").is_null());
}
