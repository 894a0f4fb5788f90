/*
 * Feeds made-up game facts to the rules that pick achievements after a stage, an unlock, an
 * upgrade, a purchase, new statistics or a hot seat game. The rules answer with numeric ids, which
 * a helper turns into row keys of the achievement table, so the expected lists read as names. That
 * lookup relies on ids running from 1 in table order, which the first test checks. The comparisons
 * are on vectors, so the order of the awards counts as well as their presence.
 */
#include "app/player/achievements.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>

namespace {

// Ids start at 1 and rows at 0, hence the subtraction. The at() call turns an id outside the table
// into an exception instead of a stray read.
std::vector<std::string> keys(const std::vector<int>& ids) {
  std::vector<std::string> names;
  for (int id : ids) names.push_back(achievement_table().at(id - 1).key);
  return names;
}

// Builds a career of twelve rallies, E0 to E11, where results[i] is the best result of rally Ei.
// Rallies past the end of the list answer null, which stands for an event without a result.
CareerFacts careerWithResults(const std::vector<Json>& results) {
  CareerFacts career;
  career.championshipEventKeys = {"C0", "C1", "C2", "C3"};
  for (size_t i = 0; i < 12; ++i) career.rallyEventKeys.push_back("E" + std::to_string(i));
  // The list is captured by value because callers pass temporaries, which are gone by the time the
  // rules call this function.
  career.bestRallyResult = [results](const std::string& key) {
    const size_t index = std::stoul(key.substr(1));
    return index < results.size() ? results[index] : Json();
  };
  return career;
}

TEST(AchievementTable, ThirtyFourNumberedRowsWithUniqueKeys) {
  const auto& table = achievement_table();
  ASSERT_EQ(table.size(), 34u);
  std::set<std::string> seen;
  for (size_t i = 0; i < table.size(); ++i) {
    EXPECT_EQ(table[i].id, static_cast<int>(i + 1));
    // insert() reports false in second when the key was already there, so a repeated key fails at
    // its second row.
    EXPECT_TRUE(seen.insert(table[i].key).second) << table[i].key;
  }
  EXPECT_EQ(achievements_in_category("hotseat").size(), 3u);
  EXPECT_EQ(achievements_in_category("race").size(), 15u);
}

// Only a bundle id equal to the store's gets "grp." and is lowercased. Another id passes
// unchanged, also when the store id is empty.
TEST(AchievementPrefix, StoreBuildGetsGroupPrefix) {
  EXPECT_EQ(achievement_prefix("com.Dustrek.Game", "com.Dustrek.Game"), "grp.com.dustrek.game");
  EXPECT_EQ(achievement_prefix("com.dustrek.dev", "com.Dustrek.Game"), "com.dustrek.dev");
  EXPECT_EQ(achievement_prefix("com.dustrek.dev", ""), "com.dustrek.dev");
}

// Positions count from 0. Winning a stage without a restart earns VeniVidiVici and with 10
// restarts Perseverance, while 9 earn neither. A finished rally grants the lesser medals along
// with the better one, so gold brings three. ProChampion needs gold in C2 itself: second place
// there doesn't earn it.
TEST(AchievementsAfterStage, OutcomesMeetTheirAchievements) {
  const struct {
    StageOutcome outcome;
    std::vector<std::string> met;
  } cases[] = {
      {{8, 0, 3, false, 0, "E1"}, {"StageWinner", "VeniVidiVici"}},
      {{8, 0, 3, false, 10, "E1"}, {"StageWinner", "Perseverance"}},
      {{8, 0, 3, false, 9, "E1"}, {"StageWinner"}},
      {{8, 1, 3, false, 0, "E1"}, {}},
      {{7, 0, 0, true, 0, "C2"}, {}},
      {{1, 0, 0, true, 10, "C2"}, {}},
      {{8, 2, 0, true, 2, "C2"}, {"FirstRally", "FirstGold", "FirstSilver", "FirstBronze", "ProChampion"}},
      {{8, 2, 1, true, 2, "C2"}, {"FirstRally", "FirstSilver", "FirstBronze"}},
      {{8, 2, 2, true, 2, "E3"}, {"FirstRally", "FirstBronze"}},
      {{8, 2, 3, true, 2, "E3"}, {"FirstRally"}},
  };
  const CareerFacts career = careerWithResults({});
  for (const auto& c : cases) {
    EXPECT_EQ(keys(achievements_met_after_stage(c.outcome, career)), c.met)
        << "type " << c.outcome.raceType << " position " << c.outcome.position << " rally "
        << c.outcome.rallyPosition << " restarts " << c.outcome.restartCount;
  }
}

TEST(AchievementsAfterStage, PodiumCollectorNeedsTenPodiumsBeforeAGap) {
  const Json podium = {{"position", 2}};
  const Json fourth = {{"position", 3}};
  // A second place with one restart earns nothing by itself, so PodiumCollector is the only award
  // these rows expect.
  const StageOutcome stage{8, 1, 3, false, 1, "E1"};
  const struct {
    std::vector<Json> results;
    bool met;
  } cases[] = {
      {std::vector<Json>(10, podium), true},
      {std::vector<Json>(12, podium), true},
      {std::vector<Json>(9, podium), false},  // the tenth event has no result
      {[&] {
         // Parentheses are needed here: braces would build a list of the two values 9 and podium.
         // The null entry after the nine podiums ends the count, so the tenth podium behind it is
         // not reached.
         std::vector<Json> r(9, podium);
         r.push_back(nullptr);
         r.push_back(podium);
         return r;
       }(),
       false},
      {[&] {
         // A fourth place is a result, so it adds nothing but doesn't stop the count: 5 + 5
         // podiums make ten.
         std::vector<Json> r(5, podium);
         r.push_back(fourth);
         r.insert(r.end(), 5, podium);
         return r;
       }(),
       true},
  };
  for (const auto& c : cases) {
    const std::vector<std::string> met =
        keys(achievements_met_after_stage(stage, careerWithResults(c.results)));
    EXPECT_EQ(met == std::vector<std::string>{"PodiumCollector"}, c.met) << c.results.size();
  }
}

// The position in the list decides: index 0 earns nothing, indexes 1 to 3 earn the three licences,
// and a key outside the list earns nothing.
TEST(AchievementsAfterUnlock, FirstEventsOfSeasonsOneToThreeAreLicences) {
  const std::vector<std::string> first = {"E1", "E2", "E3", "E4"};
  EXPECT_EQ(keys(achievements_met_after_unlock("E1", first)), std::vector<std::string>{});
  EXPECT_EQ(keys(achievements_met_after_unlock("E2", first)), std::vector<std::string>{"AmateurLicense"});
  EXPECT_EQ(keys(achievements_met_after_unlock("E3", first)), std::vector<std::string>{"ProLicense"});
  EXPECT_EQ(keys(achievements_met_after_unlock("E4", first)), std::vector<std::string>{"ExpertLicense"});
  EXPECT_EQ(keys(achievements_met_after_unlock("E9", first)), std::vector<std::string>{});
}

TEST(AchievementsAfterUpgrade, MaximalistWhenEveryGroupIsBought) {
  EXPECT_EQ(keys(achievements_met_after_upgrade(true)), std::vector<std::string>{"Maximalist"});
  EXPECT_TRUE(achievements_met_after_upgrade(false).empty());
}

TEST(AchievementsAfterPurchase, BrandsAndClassCollectors) {
  using Owned = std::set<std::string>;
  // Three cars for each of the four classes. With a null car only MasterCollector can come, since
  // the brand and class awards depend on the bought car's own fields.
  const Owned twelve = {"T1C1", "T1C2", "T1C3", "T2C1", "T2C2", "T2C3",
                        "T5C1", "T5C2", "T5C3", "T3C1", "T3C2", "T3C3"};
  const struct {
    Json car;
    Owned owned;
    std::vector<std::string> met;
  } cases[] = {
      {{{"manufacturer", "Virod"}, {"class", "B"}}, {"T1C2", "T2C2", "T3C3", "T5C1"}, {"LoveBrand"}},
      {{{"manufacturer", "RiRoroz"}, {"class", "C"}}, {"C1C1", "T2C1", "T3C1", "T5C3"}, {"LoveBrand"}},
      {{{"manufacturer", "Rodava"}, {"class", "R"}}, {"T1C3", "T2C3", "T3C2", "T5C2"}, {"LoveBrand"}},
      {{{"manufacturer", "Virod"}, {"class", "B"}}, {"T1C2", "T2C2", "T3C3"}, {}},
      {{{"manufacturer", "Other"}, {"class", "A"}}, {"T1C1", "T1C2", "T1C3"}, {"ACollector"}},
      {{{"class", "B"}}, {"T2C1", "T2C2", "T2C3"}, {"BCollector"}},
      {{{"class", "C"}}, {"T5C1", "T5C2", "T5C3"}, {"CCollector"}},
      {{{"class", "R"}}, {"T3C1", "T3C2", "T3C3"}, {"RCollector"}},
      {{{"class", "A"}}, {"T2C1", "T2C2", "T2C3"}, {}},
      {nullptr, twelve, {"MasterCollector"}},
      {{{"manufacturer", "Virod"}, {"class", "A"}}, twelve, {"LoveBrand", "ACollector", "MasterCollector"}},
  };
  for (const auto& c : cases) {
    const Owned owned = c.owned;
    EXPECT_EQ(keys(achievements_met_after_purchase(
                  c.car, [&](const std::string& key) { return owned.count(key) > 0; })),
              c.met)
        << c.car.dump();
  }
}

TEST(AchievementsAfterStats, ThresholdsOverAllCars) {
  // Splits distance and restarts over two cars, so 100 restarts are 50 + 50 and the thresholds are
  // met only by the sum. Speed is the highest of the cars: summed, 189.9 + 199.9 would pass 300 in
  // the first row, which expects nothing.
  auto stats = [](double dist, int restarts, double speed) {
    return Json{
        {"T1C1", {{"dist", dist / 2}, {"race_restart_count", restarts / 2}, {"speed", speed - 10}}},
        {"T1C2", {{"dist", dist / 2}, {"race_restart_count", restarts - restarts / 2}, {"speed", speed}}}};
  };
  const struct {
    Json stats;
    std::vector<std::string> met;
  } cases[] = {
      {stats(19999.9, 99, 199.9), {}},
      {stats(20000, 100, 200), {"WeekendDriver", "RestartsAreFun", "2K"}},
      {stats(100000, 999, 250), {"WeekendDriver", "SeasonedDriver", "RestartsAreFun", "2K", "2K50"}},
      {stats(250000, 1000, 300),
       {"WeekendDriver", "SeasonedDriver", "DedicatedDriver", "RestartsAreFun", "SeriousRestarting", "2K",
        "2K50", "Fastest"}},
      {stats(1000000, 0, 0), {"WeekendDriver", "SeasonedDriver", "DedicatedDriver", "Enthusiast"}},
      {Json::object(), {}},
      {Json{{"T1C1", {{"dist", "far"}}}}, {}},
  };
  // Thresholds are inclusive, as 20000, 100 and 200 show. A distance that is text is passed over
  // without an exception.
  for (const auto& c : cases) EXPECT_EQ(keys(achievements_met_after_stats(c.stats)), c.met) << c.stats.dump();
}

// The count must match exactly: 3 players don't earn the award for 2.
TEST(AchievementsAfterHotSeat, ExactPlayerCounts) {
  const struct {
    int players;
    std::vector<std::string> met;
  } cases[] = {{1, {}}, {2, {"2Cylinder"}}, {3, {}}, {4, {"4Cylinder"}}, {8, {"8Cylinder"}}, {9, {}}};
  for (const auto& c : cases) EXPECT_EQ(keys(achievements_met_after_hot_seat(c.players)), c.met) << c.players;
}

}  // namespace
