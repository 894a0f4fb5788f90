// The career with its stage tracks: each seeded stage hands its track document over under its file
// name and carries that document's roads and measured length; the seed does not reach the game.
#include "tools/stagegen/career_stages.h"

#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <string>

namespace {

Json stage(const char* file, uint64_t seed, double km) {
  return {{"index", 0},   {"title", "Test"}, {"theme", "theme2"},
          {"length", km}, {"file", file},    {"track_seed", seed}};
}

Json career_of(Json stages) {
  return {{"events", {{"E1", {{"stages", stages}}}, {"E2", {{"title", "No stages"}}}}}};
}

}  // namespace

TEST(CareerStages, EachStageCarriesTheRoadsAndLengthOfItsOwnTrack) {
  std::map<std::string, Json> written;
  const Json career = career_with_stage_tracks(
      career_of({{"E1S1", stage("a.json", 3, 1.4)}, {"E1S2", stage("b.json", 4, 2.2)}}),
      [&](const std::string& file, const Json& document) { written[file] = document; });
  ASSERT_EQ(written.size(), 2u);
  for (const auto& [key, file] : {std::pair{"E1S1", "a.json"}, std::pair{"E1S2", "b.json"}}) {
    SCOPED_TRACE(key);
    const Json& s = career["events"]["E1"]["stages"][key];
    EXPECT_EQ(s["road_data"], written[file]["road"]);
    EXPECT_EQ(written[file]["theme"], "theme2");
    EXPECT_FALSE(s.contains("track_seed"));
    EXPECT_EQ(s["title"], "Test");
  }
  EXPECT_NE(written["a.json"]["road"], written["b.json"]["road"]);
  // The measured length is the curve's, about the asked length.
  EXPECT_GE(career["events"]["E1"]["stages"]["E1S1"]["length"].get<double>(), 1.4 * 0.85);
  EXPECT_LE(career["events"]["E1"]["stages"]["E1S1"]["length"].get<double>(), 1.4 * 1.2);
  EXPECT_EQ(career["events"]["E2"], (Json{{"title", "No stages"}}));
}

TEST(CareerStages, AStageWithoutASeedOrASecondStageOnTheSameFileStopsTheProgram) {
  Json unseeded = stage("a.json", 1, 1.0);
  unseeded.erase("track_seed");
  auto ignore = [](const std::string&, const Json&) {};
  EXPECT_DEATH(career_with_stage_tracks(career_of({{"E1S1", unseeded}}), ignore), "has no \"track_seed\"");
  EXPECT_DEATH(career_with_stage_tracks(
                   career_of({{"E1S1", stage("a.json", 1, 1.0)}, {"E1S2", stage("a.json", 2, 1.0)}}), ignore),
               "names the file a.json again");
}
