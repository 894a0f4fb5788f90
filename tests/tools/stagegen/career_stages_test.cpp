// The career with its stage tracks: each seeded stage hands its track document over under its file
// name and carries that document's roads and measured length, and its medal times, challenge values
// and cash limit from the reference driver's run; the seed and the economy do not reach the game.
#include "tools/stagegen/career_stages.h"

#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "app/player/catalogue_math/career_math.h"
#include "tools/stagegen/stage_targets.h"

namespace {

Json stage(const char* file, uint64_t seed, double km) {
  return {{"index", 0},
          {"title", "Test"},
          {"theme", "theme2"},
          {"length", km},
          {"file", file},
          {"track_seed", seed},
          {"target_times",
           {{"gold", {{"driver", "a"}}}, {"silver", {{"driver", "b"}}}, {"bronze", {{"driver", "c"}}}}},
          {"challenges", {{{"type", "time"}}, {{"type", "speed"}}, {{"type", "medal"}, {"value", 2}}}}};
}

Json career_of(Json stages) {
  return {{"events", {{"E1", {{"stages", stages}}}, {"E2", {{"title", "No stages"}}}}},
          {"seasons", {{{"events", {"E1"}}}, {{"events", {"E2"}}}}},
          {"economy", {{"stage_time_cash", {1000, 5000}}}}};
}

const Json kRuns = {{"E1S1", {{"time", 10000}, {"top_speed", 131.0}}}};

}  // namespace

TEST(CareerStages, EachStageCarriesTheRoadsAndLengthOfItsOwnTrackAndTheTimesOfItsRun) {
  std::map<std::string, Json> written;
  const Json career = career_with_stage_tracks(
      career_of({{"E1S1", stage("a.json", 3, 1.4)}, {"E1S2", stage("b.json", 4, 2.2)}}), kRuns,
      [&](const std::string& file, const Json& document) { written[file] = document; });
  ASSERT_EQ(written.size(), 2u);
  for (const auto& [key, file] : {std::pair{"E1S1", "a.json"}, std::pair{"E1S2", "b.json"}}) {
    SCOPED_TRACE(key);
    const Json& s = career["events"]["E1"]["stages"][key];
    EXPECT_EQ(s["road_data"], written[file]["road"]);
    EXPECT_EQ(written[file]["theme"], "theme2");
    // The facts the race records of a run on the stage.
    const Json& metadata = written[file]["metadata"];
    EXPECT_EQ(metadata["title"], "Test");
    EXPECT_NEAR(metadata["length"].get<double>(), s["length"].get<double>() * 1000, 5.0);
    EXPECT_EQ(metadata["author_alias"], "Dustrek");
    EXPECT_FALSE(s.contains("track_seed"));
    EXPECT_EQ(s["title"], "Test");
    EXPECT_LT(s["target_times"]["gold"]["time"], s["target_times"]["silver"]["time"]);
    EXPECT_LT(s["target_times"]["silver"]["time"], s["target_times"]["bronze"]["time"]);
    EXPECT_GT(s["cash_limit"], s["target_times"]["gold"]["time"]);
  }
  EXPECT_NE(written["a.json"]["road"], written["b.json"]["road"]);
  // The measured length is the curve's, about the asked length.
  const Json& first = career["events"]["E1"]["stages"]["E1S1"];
  EXPECT_GE(first["length"].get<double>(), 1.4 * 0.85);
  EXPECT_LE(first["length"].get<double>(), 1.4 * 1.2);
  // The run's times; the stage without a run has its times guessed from its length.
  EXPECT_EQ(first["target_times"]["gold"]["time"], 10000);
  EXPECT_EQ(first["challenges"][1]["value"], 115);
  EXPECT_GT(career["events"]["E1"]["stages"]["E1S2"]["target_times"]["gold"]["time"], 5000);
  EXPECT_EQ(career["events"]["E2"], (Json{{"title", "No stages"}}));
  EXPECT_FALSE(career.contains("economy"));
}

TEST(CareerStages, ARunWithItsDrivenLineShipsItAsTheStagesGhostRunsAndTheTracksOwnRecord) {
  Json runs = kRuns;
  runs["E1S1"]["checkpoints"] = {3000, 7000};
  runs["E1S1"]["replay"] = Json::parse(R"([4,1397,"eNq1"])");
  std::map<std::string, Json> written;
  career_with_stage_tracks(career_of({{"E1S1", stage("a.json", 3, 1.4)}, {"E1S2", stage("b.json", 4, 2.2)}}),
                           runs,
                           [&](const std::string& file, const Json& document) { written[file] = document; });
  const Json line = {{"time", 10000}, {"checkpoints", {3000, 7000}}, {"replay", runs["E1S1"]["replay"]}};
  EXPECT_EQ(written["a.json"]["ghosts"], (Json{{"gold", line}, {"silver", line}, {"bronze", line}}));
  EXPECT_EQ(written["a.json"]["author_record"], (Json{{"time", 10000}, {"ghost", line}}));
  // A stage without a run, or a run without its line, ships none.
  EXPECT_FALSE(written["b.json"].contains("ghosts"));
  EXPECT_FALSE(written["b.json"].contains("author_record"));
  written.clear();
  career_with_stage_tracks(career_of({{"E1S1", stage("a.json", 3, 1.4)}}), kRuns,
                           [&](const std::string& file, const Json& document) { written[file] = document; });
  EXPECT_FALSE(written["a.json"].contains("ghosts"));
}

TEST(CareerStages, AStageWithoutASeedOrASecondStageOnTheSameFileOrAnEconomyWithoutCashStopsTheProgram) {
  Json unseeded = stage("a.json", 1, 1.0);
  unseeded.erase("track_seed");
  auto ignore = [](const std::string&, const Json&) {};
  EXPECT_DEATH(career_with_stage_tracks(career_of({{"E1S1", unseeded}}), kRuns, ignore),
               "has no \"track_seed\"");
  EXPECT_DEATH(
      career_with_stage_tracks(
          career_of({{"E1S1", stage("a.json", 1, 1.0)}, {"E1S2", stage("a.json", 2, 1.0)}}), kRuns, ignore),
      "names the file a.json again");
  Json poor = career_of({{"E1S1", stage("a.json", 1, 1.0)}});
  poor["economy"]["stage_time_cash"] = {1000};
  EXPECT_DEATH(career_with_stage_tracks(poor, kRuns, ignore), "no \"stage_time_cash\" for every season");
}

TEST(StageTargets, TheMedalTimesChallengesAndCashLimitFollowTheRun) {
  Json s = stage("a.json", 1, 1.0);
  s["target_times"]["duel"] = {{"driver", "d"}};
  s["challenges"] = {{{"type", "time"}},
                     {{"type", "time_clean"}},
                     {{"type", "time_car"}, {"str_param", "T1C1"}},
                     {{"type", "time_rating"}, {"int_param", 120}},
                     {{"type", "speed"}},
                     {{"type", "medal"}, {"value", 3}}};
  stage_set_targets(s, {12345, 148.9f}, 3, 600);
  const Json& t = s["target_times"];
  // Gold the run, in tenths: the run itself earns gold.
  EXPECT_EQ(t["gold"], (Json{{"driver", "a"}, {"time", 12350}}));
  stage_set_targets(s, {12341, 148.9f}, 3, 600);
  EXPECT_EQ(t["gold"]["time"], 12350);
  // Silver and bronze the slowest fourth and sixth opponents of the last season's field, which steps
  // from the gold 12350 to 1.26 of it by 458 and two jitters of 65: 12350 + 4 x 588 and + 6 x 588.
  stage_set_targets(s, {12345, 148.9f}, 3, 600);
  EXPECT_EQ(t["silver"]["time"], 14710);
  EXPECT_EQ(t["bronze"]["time"], 15880);
  EXPECT_EQ(t["duel"]["time"], 15880);
  const std::vector<int> values = {14710, 15880, 14910, 16180, 130, 3};
  for (size_t i = 0; i < values.size(); ++i) EXPECT_EQ(s["challenges"][i]["value"], values[i]) << i;
  // The limit lies so far over the sixth place's time that this earns the season's cash through the
  // profile's rule, k x 0.2 x (limit - time) with k the time over 300; with little cash it still lies
  // 5 % over the field's end, 1.26 of gold.
  const int sixth = sixth_place_time(12350, 3);
  stage_set_targets(s, {12345, 148.9f}, 3, 60000);
  const int limit = s["cash_limit"];
  EXPECT_GE(sixth / 300 * 0.2 * (limit - sixth), 60000);
  EXPECT_LT(sixth / 300 * 0.2 * (limit - 10 - sixth), 60000) << "no further than it takes";
  stage_set_targets(s, {12345, 148.9f}, 3, 10);
  EXPECT_EQ(s["cash_limit"], 16340);
}

TEST(StageTargets, SilverAndBronzeBeatTheFourthAndSixthOpponentsAndTheDuelInEverySeason) {
  for (int season = 0; season < 4; ++season) {
    SCOPED_TRACE(season);
    Json s = stage("a.json", 1, 1.0);
    s["target_times"]["duel"] = {{"driver", "d"}};
    stage_set_targets(s, {12345, 148.9f}, season, 600);
    const Json& t = s["target_times"];
    const int silver = t["silver"]["time"];
    const int bronze = t["bronze"]["time"];
    const int duel = t["duel"]["time"];
    EXPECT_LT(t["gold"]["time"], silver);
    EXPECT_LT(silver, bronze);
    // Every draw of the season's field: silver is no faster than its fourth opponent, bronze and the
    // duel no faster than its sixth; its seventh opponent would lose the duel.
    for (int draw = 0; draw < 128; ++draw) {
      int slot = 0;
      const std::vector<int32_t> field =
          career_opponent_times(t["gold"]["time"], season, 7, [&] { return int64_t{(draw >> slot++) & 1}; });
      EXPECT_LE(field[3], silver) << draw;
      EXPECT_LE(field[5], bronze) << draw;
      EXPECT_LE(field[5], duel) << draw;
      EXPECT_GT(field[6], duel) << draw;
    }
  }
}

TEST(StageTargets, TheStarterCarOfAClassIsItsCheapestThatThePlayerCanBuy) {
  const Json fleet = {{"cars",
                       {{"X1", {{"class", "A"}, {"index", 1}, {"price", {{"cash", 3000}}}}},
                        {"X2", {{"class", "A"}, {"index", 2}, {"price", {{"cash", 0}}}}},
                        {"X5", {{"class", "A"}, {"index", 5}}},
                        {"X3", {{"class", "B"}, {"index", 4}, {"price", {{"cash", 9000}}}}},
                        {"X4", {{"class", "B"}, {"index", 3}, {"price", {{"cash", 9000}}}}},
                        {"X6", {{"class", "C"}, {"index", 6}, {"price", {{"cash", 0}}}}}}}};
  // A car without a cash price is not on sale: its times would be set with a car nobody owns.
  EXPECT_EQ(starter_car_of_class(fleet, "A"), "X1");
  EXPECT_EQ(starter_car_of_class(fleet, "B"), "X4");
  EXPECT_EQ(starter_car_of_class(fleet, "C"), "");
  EXPECT_EQ(starter_car_of_class(fleet, "Z"), "");
}
