// The bundle's career as the game loads it: what the rally, the challenges, the missions, the
// rewards and the unlock rules read of it is there, and loading it logs no missing key.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "app/player/td_career.h"
#include "tests/support/bundle_career.h"
#include "tests/support/bundle_files.h"
#include "tests/support/log_capture.h"

namespace {

// Every test loads its own career from the bundle, so nothing carries over between tests. The
// pointers to events and stages that the tests hold stay valid because the bundle is a member and
// lives until the test ends.
class CareerContent : public testing::Test {
 protected:
  // Every stage of every listed event, with its event.
  template <typename F>
  void for_each_stage(F f) {
    for (const std::string& eventKey : career().sorted_event_keys()) {
      const Json& event = *career().event(eventKey);
      for (const Json* stage : career().sortedStagesForEventKey(eventKey)) {
        SCOPED_TRACE((*stage)["stage_key"].get<std::string>());
        // The trace puts the stage key into every failure raised inside f. A failed ASSERT in f
        // only leaves that call, so the walk still goes on to the next stage.
        f(event, *stage);
      }
    }
  }
  TDCareer& career() { return bundle_.career(); }
  // Checks the type first, so a missing driver or giver stored as null gives false instead of an
  // exception from get().
  bool is_opponent(const Json& key) {
    return key.is_string() && career().opponents().contains(key.get<std::string>());
  }

  BundleCareer bundle_;
};

}  // namespace

// A plain TEST, because the capture has to exist before the career loads. The fixture would have
// loaded its bundle before the test body could start listening.
TEST(CareerContentLoad, LoadingLogsNoMissingServerIdOrUnlockSource) {
  LogCapture log;
  BundleCareer bundle;
  // Guards against an empty career, which could pass the log checks without having read anything.
  EXPECT_FALSE(bundle.career().events().empty());
  for (const std::string& line : log.lines()) {
    // The fragments are matched character by character, so they must stay the same as the wording
    // the career logs.
    EXPECT_EQ(line.find("nema server_id"), std::string::npos) << line;
    EXPECT_EQ(line.find("ulocked_from"), std::string::npos) << line;
    EXPECT_EQ(line.find("nebyl nalezen"), std::string::npos) << line;
  }
}

TEST_F(CareerContent, FourSeasonsOfRalliesAndDuelsEachClosedByItsChampionship) {
  ASSERT_EQ(career().seasons().size(), 4u);
  EXPECT_EQ(career().sortedStagesForEventKey("E1").front()->at("stage_key"), "E1S1");
  EXPECT_EQ(career().sorted_event_keys().front(), "E1");
  // Collects keys over all seasons, so an event repeated in another season fails just like one
  // repeated within its own.
  std::set<std::string> listed;
  for (const Json& season : career().seasons()) {
    SCOPED_TRACE(season["title"].get<std::string>());
    const Json& events = season["events"];
    // The championship and at least one event before it. This must come before back(), which may
    // not be called on an empty array.
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events.back(), season["championships"]);
    for (const Json& key : events) {
      const Json* event = career().event(key);
      ASSERT_NE(event, nullptr) << key;
      EXPECT_TRUE(listed.insert(key).second) << key << " listed twice";
      const std::string type = (*event)["type"];
      // A time trial in a season's list could never be completed.
      EXPECT_TRUE(type == "R" || type == "D" || (type == "CH" && key == events.back())) << key << " " << type;
      EXPECT_FALSE((*event)["stages"].empty()) << key;
    }
  }
  // Each listed key is unique and resolves to an event, so equal counts mean that no event was
  // left out of the seasons.
  EXPECT_EQ(listed.size(), career().events().size()) << "every event is in a season";
}

// Checks the chain in both directions: each event names the one before it in unlocked_from and the
// one after it in next_event. A broken link would leave the rest of the career closed, since only
// the first event starts unlocked.
TEST_F(CareerContent, TheUnlockChainRunsThroughTheWholeCareerInPlayOrder) {
  const std::vector<std::string>& order = career().sorted_event_keys();
  for (size_t i = 0; i < order.size(); ++i) {
    const Json& event = *career().event(order[i]);
    SCOPED_TRACE(order[i]);
    if (i == 0) {
      EXPECT_TRUE(event["unlocked"].get<bool>());
    } else {
      EXPECT_FALSE(event["unlocked"].get<bool>()) << "opens only through play";
      EXPECT_EQ(event["unlocked_from"]["event_key"], order[i - 1]);
    }
    if (i + 1 < order.size()) {
      EXPECT_EQ(event["next_event"], order[i + 1]);
    } else {
      // The last event must lack the key altogether, hence contains() and not a comparison with
      // null.
      EXPECT_FALSE(event.contains("next_event"));
    }
  }
}

TEST_F(CareerContent, EveryChampionshipHasItsBriefingAndRequiredPlace) {
  for (int season = 0; season < 4; ++season) {
    const Json* championship = career().championshipsEventInSeason(season);
    ASSERT_NE(championship, nullptr);
    EXPECT_EQ((*championship)["type"], "CH");
    // Only the season's rallies score, at most 10 points each (a win).
    int rallies = 0;
    // Each comparison adds 1 for a rally and 0 for a duel or the championship itself.
    for (const Json& key : career().seasons()[static_cast<size_t>(season)]["events"])
      rallies += (*career().event(key))["type"] == "R";
    EXPECT_GT((*championship)["points_to_qualify"].get<int>(), 0);
    // With three rallies the limit is 10 x 3 - 5 = 25 of 30 points. A season without rallies can't
    // pass, as the limit would be -5 while the line above asks for more than 0.
    EXPECT_LE((*championship)["points_to_qualify"].get<int>(), 10 * rallies - 5)
        << "reachable without winning all";
    const Json& m1 = (*championship)["missions"]["M1"];
    // The first objective of M1 holds the required place, counted from 1.
    EXPECT_GE(m1["objectives"][0]["value"].get<int>(), 1);
    EXPECT_FALSE(m1["message"].get<std::string>().empty());
  }
}

TEST_F(CareerContent, StagesCarryWhatTheRewardsAndPreviewsRead) {
  // These sets live outside the walk, so ids and files must be unique over the whole career and
  // not just within one event.
  std::set<int64_t> serverIds;
  std::set<std::string> files;
  std::set<std::string> themes;
  // The resource list names the theme files, and each file carries its theme's name. A stage may
  // use only a name found this way.
  const Json resources = test_read_bundle_json("resources.json");
  for (const Json& file : resources["themes"])
    themes.insert(test_read_bundle_json(file)["name"].get<std::string>());
  for_each_stage([&](const Json& event, const Json& stage) {
    EXPECT_TRUE(serverIds.insert(stage["server_id"].get<int64_t>()).second) << "server id taken";
    EXPECT_TRUE(files.insert(stage["file"].get<std::string>()).second) << "file taken";
    EXPECT_EQ(stage["theme"], event["theme"]);
    EXPECT_TRUE(themes.count(stage["theme"].get<std::string>()));
    EXPECT_FALSE(stage["title"].get<std::string>().empty());
    EXPECT_GT(stage["length"].get<float>(), 0.5f);
    EXPECT_TRUE(stage["road_data"].is_string());
    for (const char* key : {"fame", "fame_multiplier", "cash_limit", "cash_for_medals"})
      EXPECT_GT(stage[key].get<double>(), 0.0) << key;
    EXPECT_GT(stage["cash_limit"].get<int>(), stage["target_times"]["bronze"]["time"].get<int>());
    // Each stage asks for a bronze on the one before it.
    const int index = stage["index"];
    if (index == 0) {
      EXPECT_TRUE(stage["unlocked"].get<bool>());
    } else {
      // Must hold before the first requirement is read, because the stage is const and indexing an
      // empty array there is undefined.
      ASSERT_EQ(stage["requirements"].size(), 1u);
      EXPECT_EQ(stage["requirements"][0]["type"], "stage");
      // Relies on index being the stage's place in the sorted list of its event: a stage with
      // index 2 must require the one at position 1.
      const Json* previous =
          career().sortedStagesForEventKey(event["event_key"])[static_cast<size_t>(index) - 1];
      EXPECT_EQ(stage["requirements"][0]["stage_key"], (*previous)["stage_key"]);
    }
  });
  // Looks one stage up the other way round, by the smallest server id collected. Reading begin()
  // needs at least one stage to have been visited.
  EXPECT_EQ(career().stageForServerId(*serverIds.begin())->at("server_id"), *serverIds.begin());
}

TEST_F(CareerContent, TargetTimesRiseFromGoldToBronzeAndAreHeldByOpponents) {
  for_each_stage([&](const Json& event, const Json& stage) {
    const Json& times = stage["target_times"];
    EXPECT_LT(times["gold"]["time"].get<int>(), times["silver"]["time"].get<int>());
    EXPECT_LT(times["silver"]["time"].get<int>(), times["bronze"]["time"].get<int>());
    std::vector<std::string> medals{"gold", "silver", "bronze"};
    // Only duels carry a fourth time. The size check below therefore also rejects a duel time on
    // other events and any entry beyond the expected ones. The duel's time has to be positive but
    // has no fixed place among the medals.
    if (event["type"] == "D") medals.push_back("duel");
    EXPECT_EQ(times.size(), medals.size());
    for (const std::string& medal : medals) {
      EXPECT_GT(times[medal]["time"].get<int>(), 0) << medal;
      EXPECT_TRUE(is_opponent(times[medal]["driver"])) << medal;
    }
  });
}

// Every type needs a positive value. On top of that, time_car needs text in str_param, time_rating
// a positive int_param, and medal a value from 1 to 3.
TEST_F(CareerContent, EveryStageSetsThreeChallengesOfKnownTypes) {
  const std::set<std::string> types{"time", "speed", "time_clean", "time_car", "time_rating", "medal"};
  for_each_stage([&](const Json&, const Json& stage) {
    ASSERT_EQ(stage["challenges"].size(), 3u);
    for (const Json& challenge : stage["challenges"]) {
      const std::string type = challenge["type"];
      EXPECT_TRUE(types.count(type)) << type;
      EXPECT_GT(challenge["value"].get<int>(), 0);
      if (type == "medal") {
        EXPECT_LE(challenge["value"].get<int>(), 3);
      } else if (type == "time_car") {
        EXPECT_TRUE(challenge["str_param"].is_string());
      } else if (type == "time_rating") {
        EXPECT_GT(challenge["int_param"].get<int>(), 0);
      }
    }
  });
}

TEST_F(CareerContent, TheRallyDrawsSevenDistinctOpponentsWithACarForEveryClassRaced) {
  // A rally draws from every opponent but the last.
  ASSERT_GE(career().opponents().size(), 9u);
  // Gathers the classes the events allow, so a class added to any event requires a model and a
  // paint from every opponent.
  std::set<std::string> classes;
  for (const auto& [key, event] : career().events().items())
    classes.insert(event["car_class_allowed"].get<std::string>());
  std::set<std::string> pictures;
  for (const auto& [key, opponent] : career().opponents().items()) {
    SCOPED_TRACE(key);
    for (const char* text : {"first_name", "name", "country", "picture"})
      EXPECT_FALSE(opponent[text].get<std::string>().empty()) << text;
    EXPECT_TRUE(pictures.insert(opponent["picture"].get<std::string>()).second);
    for (const std::string& carClass : classes) {
      EXPECT_TRUE(opponent["cars"][carClass]["model"].is_string()) << carClass;
      EXPECT_TRUE(opponent["cars"][carClass]["paint"].is_string()) << carClass;
    }
  }
}

TEST_F(CareerContent, MissionsNameTheirGiversPerksAndObjectives) {
  const std::set<std::string> rewards{"cash",         "coins",           "xp", "free_perk", "event_unlock",
                                      "car_discount", "upgrade_discount"};
  for (const auto& [eventKey, event] : career().events().items()) {
    for (const Json* mission : career().sortedMissionsForEventKey(eventKey)) {
      SCOPED_TRACE(eventKey + " " + (*mission)["mission_key"].get<std::string>());
      // "manager" is a giver in its own right and need not be in the opponents table. Any other
      // giver must be.
      EXPECT_TRUE((*mission)["npc"] == "manager" || is_opponent((*mission)["npc"]));
      EXPECT_FALSE((*mission)["message"].get<std::string>().empty());
      for (const Json& reward : (*mission)["rewards"]) {
        EXPECT_TRUE(rewards.count(reward["type"].get<std::string>()));
        if (reward["type"] == "free_perk") {
          // The reward refers to its perk by key, so a key missing from the perks table would
          // promise something that can't be granted.
          EXPECT_TRUE(career().perks().contains(reward["str_param"].get<std::string>()));
        }
      }
    }
  }
  for (const char* perk : {"agent", "manager"})
    EXPECT_GT(career().perks()[perk]["expiry"].get<double>(), 0.0) << perk;
  // Both must be empty arrays: null would not compare equal.
  EXPECT_EQ(career().fuel_upgrades(), Json::array());
  EXPECT_EQ(career().daily_bonuses(), Json::array());
}
