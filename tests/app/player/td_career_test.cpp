// The career over the fixture catalogue: the loaded model, unlocks from tags and medals, season
// progress, and the lookups by key, stage and server id.
#include "app/player/td_career.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "common/utils/lz4_pack.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/user_defaults.h"
#include "tests/support/catalogue_bundle.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"

namespace {

// The player's progress as the career reads it, held by the test.
struct FakeProgress {
  std::set<std::string> unlockTags;
  std::map<std::string, int> medals;
  std::map<std::string, int> bestPoints;
};

class CareerTest : public ::testing::Test {
 protected:
  // The functions hold the fixture, not a copy of the progress, so a test may change progress_
  // after building a career and the next refresh sees it.
  CareerServices services() {
    CareerServices services;
    services.isEventUnlocked = [this](const std::string& key) { return progress_.unlockTags.count(key) > 0; };
    services.getMedalForStageKey = [this](const std::string& key) {
      auto found = progress_.medals.find(key);
      // A stage without an entry reads as medal 0.
      return found == progress_.medals.end() ? 0 : found->second;
    };
    services.rallyBestPoints = [this](const std::string& key) {
      auto found = progress_.bestPoints.find(key);
      // No result at all is told apart from a best result of 0 points.
      return found == progress_.bestPoints.end() ? std::nullopt : std::optional<int>(found->second);
    };
    services.settings = &settings_;
    services.center = &center_;
    return services;
  }

  // Every stage of the event at the medal code.
  void giveMedals(const TDCareer& career, const std::string& eventKey, int medal) {
    // This alone opens nothing: the career looks at the medals again when refreshEventsUnlock()
    // runs.
    for (const Json* stage : career.sortedStagesForEventKey(eventKey))
      progress_.medals[(*stage)["stage_key"].get<std::string>()] = medal;
  }

  CatalogueBundle bundle_;
  FakeProgress progress_;
  NotificationCenter center_;
  RunLoop loop_;
  TempDir settingsFolder_{"career_settings_"};
  // Needs the folder and the loop at construction. Members are built in the order of declaration,
  // so both must stay above this one.
  UserDefaults settings_{settingsFolder_.path() + "/settings.json", loop_};
};

bool unlocked(TDCareer& career, const std::string& eventKey) {
  // Only a stored boolean true counts as open; null or a number compares unequal.
  return career.events()[eventKey]["unlocked"] == true;
}

std::vector<std::string> keys_of(const std::vector<const Json*>& records, const char* key) {
  std::vector<std::string> keys;
  for (const Json* record : records) keys.push_back((*record)[key].get<std::string>());
  return keys;
}

}  // namespace

TEST_F(CareerTest, LoadingAmendsEventsStagesAndSeasons) {
  // Set up before the career, because the two messages checked at the end are logged while it
  // loads.
  LogCapture log;
  TDCareer career(services());
  const Json& first = career.events()["E1"];
  // E1 has four stages, so 12 comes to three medals a stage.
  EXPECT_EQ(first["medals_total"], 12);
  EXPECT_EQ(first["medals_achieved"], 0);
  EXPECT_EQ(first["season_index"], 0);
  EXPECT_EQ(first["season_event_index"], 0);
  EXPECT_EQ(first["season_event_count"], 5);
  EXPECT_EQ(career.events()["E7"]["season_event_index"], 1);
  EXPECT_FALSE(first.contains("points_to_qualify"));
  EXPECT_EQ(career.events()["E5"]["points_to_qualify"], 30);
  EXPECT_FALSE(career.events()["E5"].contains("next_event"));
  EXPECT_EQ(career.events()["E9"]["medals_total"], 0);

  const Json& stage = first["stages"]["E1S1"];
  EXPECT_EQ(stage["stage_key"], "E1S1");
  EXPECT_EQ(stage["event_key"], "E1");
  EXPECT_EQ(stage["car_class_allowed"], "C");
  EXPECT_EQ(stage["unlocked"], true);
  // The road stays JSON text in a string field and is not turned into an object.
  EXPECT_EQ(stage["road_data"], R"({"points":[[0,0],[100,0]],"width":8})");
  EXPECT_FALSE(first["stages"]["E1S3"].contains("unlocked"));            // it has requirements
  EXPECT_EQ(career.events()["E4"]["stages"]["E4S1"]["unlocked"], true);  // empty requirements
  EXPECT_EQ(career.events()["E4"]["stages"]["E4S1"]["rating_minimum"], 120);
  // An optional field that the stage lacks stays absent instead of getting a default.
  EXPECT_FALSE(stage.contains("rating_minimum"));

  EXPECT_EQ(career.seasons()[2]["season_index"], 2);
  EXPECT_EQ(career.sorted_event_keys(),
            (std::vector<std::string>{"E1", "E2", "E3", "E4", "E5", "E6", "E7", "E8", "E9"}));
  EXPECT_EQ(career.opponents()["drv1"]["name"], "Ana Vale");
  EXPECT_EQ(career.perks()["double_cash"]["expiry"], 60);
  EXPECT_EQ(career.fuel_upgrades().size(), 1u);
  EXPECT_EQ(career.daily_bonuses().size(), 1u);

  // Gaps in the catalogue are logged, not fatal: E6 and E7 are still loaded, and other tests here
  // use them.
  EXPECT_TRUE(log.contains("event je zamcen a nema nastaven ulocked_from! E6"));
  EXPECT_TRUE(log.contains("!! stage E7S1 nema server_id"));
}

TEST_F(CareerTest, FirstEventIsOpenOnAnEmptySaveAndTaggedEventsOpenAtLoad) {
  // Set before the career is built, because the tags are read during loading, with no refresh
  // called afterwards.
  progress_.unlockTags = {"E3"};
  TDCareer career(services());
  EXPECT_TRUE(unlocked(career, "E1"));
  EXPECT_TRUE(unlocked(career, "E3"));
  EXPECT_TRUE(unlocked(career, "E9"));  // open in the file
  EXPECT_FALSE(unlocked(career, "E2"));
}

TEST_F(CareerTest, ALoadedSaveOpensTheEventsItHoldsTagsFor) {
  TDCareer career(services());
  EXPECT_FALSE(unlocked(career, "E6"));
  progress_.unlockTags = {"E6"};
  progress_.bestPoints = {{"E6", 7}};
  // The career listens on this center and refreshes within the post itself, so the next line can
  // read the result without spinning the loop.
  center_.postNotificationName("kGameSaveLoaded");
  EXPECT_TRUE(unlocked(career, "E6"));
  // The refresh ends with the seasons' progress: one of two events open with 7 points.
  EXPECT_FLOAT_EQ(career.seasons()[1]["completion"].get<float>(), 0.425f);

  // Taking the tag away and posting again shows that a refresh opens events but does not shut
  // them.
  progress_.unlockTags.clear();
  center_.postNotificationName("kGameSaveLoaded");
  EXPECT_TRUE(unlocked(career, "E6"));  // never locked again
}

TEST_F(CareerTest, FinishedEventsOpenTheirSuccessor) {
  // The pairs sit on both sides of what each kind of event asks for: medal 6 finishes the duel E2
  // but not the time trial E3, which takes 7.
  const struct {
    const char* event;
    const char* successor;
    int medal;
    bool opens;
  } rows[] = {
      {"E1", "E2", 1, true},  {"E1", "E2", 0, false},  // rally: any medal
      {"E2", "E3", 6, true},  {"E2", "E3", 3, false},  // duel: won
      {"E3", "E4", 7, true},  {"E3", "E4", 6, false},  // time trial: completed
      {"E6", "E7", 7, false},                          // never a championship
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.event) + " at medal " + std::to_string(row.medal));
    // Rows must not affect each other. The medals are cleared here, and the career is built anew
    // because an event once opened stays open.
    progress_ = {};
    TDCareer career(services());
    // The finished event need not be open itself: E2 and E3 are shut on an empty save, yet their
    // medals open the next event.
    giveMedals(career, row.event, row.medal);
    const std::vector<const Json*> opened = career.refreshEventsUnlock();
    EXPECT_EQ(unlocked(career, row.successor), row.opens);
    // Compares addresses, so the list must point at the career's own records, and must name a
    // newly opened event exactly once.
    EXPECT_EQ(std::count(opened.begin(), opened.end(), &career.events()[row.successor]), row.opens ? 1 : 0);
  }
}

TEST_F(CareerTest, OneStageShortOfTheMedalKeepsTheSuccessorShut) {
  TDCareer career(services());
  giveMedals(career, "E2", 6);
  // Has to follow giveMedals(), which would otherwise overwrite this stage with 6 again. One stage
  // below the mark is enough to keep E3 shut.
  progress_.medals["E2S2"] = 3;
  career.refreshEventsUnlock();
  EXPECT_FALSE(unlocked(career, "E3"));
}

TEST_F(CareerTest, AnEventWithoutSuccessorOpensNothing) {
  TDCareer career(services());
  // "E4" has "next_event" "", "E8" none; medals everywhere open only the chain's successors.
  for (const char* key : {"E4", "E8"}) giveMedals(career, key, 7);
  // A full copy, so that any change the refresh makes to any event shows in the comparison.
  const Json before = career.events();
  EXPECT_TRUE(career.refreshEventsUnlock().empty());
  EXPECT_EQ(career.events(), before);
}

TEST_F(CareerTest, RefreshUnlockOpensTaggedEvents) {
  TDCareer career(services());
  progress_.unlockTags = {"E8"};
  const std::vector<const Json*> opened = career.refreshEventsUnlock();
  // The list holds just the events opened by this call; E1 and E9, open since loading, are not in
  // it.
  EXPECT_EQ(keys_of(opened, "event_key"), (std::vector<std::string>{"E8"}));
  EXPECT_TRUE(unlocked(career, "E8"));
}

TEST_F(CareerTest, SeasonProgress) {
  progress_.unlockTags = {"E6"};
  progress_.bestPoints = {{"E6", 7}, {"E7", 10}, {"E1", 4}};
  TDCareer career(services());
  career.refreshSeasonsCompletion();
  const Json& seasons = career.seasons();
  EXPECT_EQ(seasons[0]["stage_count"], 9);
  EXPECT_EQ(seasons[1]["stage_count"], 2);
  EXPECT_EQ(seasons[3]["stage_count"], 0);
  // The figures fit 0.5 for an open event plus 0.05 per best point, shared over all events of the
  // season: (0.5 + 7 x 0.05) / 2 = 0.425, and (0.5 + 4 x 0.05) / 5 = 0.14 below. If the locked E7
  // counted with its 10 points, this would be 0.925.
  EXPECT_EQ(seasons[1]["completion"].get<float>(), 0.425f);       // the locked E7 does not count
  EXPECT_FLOAT_EQ(seasons[0]["completion"].get<float>(), 0.14f);  // E1 open with 4 points of five events
  EXPECT_EQ(seasons[2]["completion"].get<float>(), 0.0f);
}

TEST_F(CareerTest, StagesAndMissionsSortByIndex) {
  TDCareer career(services());
  const std::vector<const Json*> stages = career.sortedStagesForEventKey("E1");
  // The order follows the stages' index and not their keys, which is why E1S2 comes last.
  EXPECT_EQ(keys_of(stages, "stage_key"), (std::vector<std::string>{"E1S1", "E1S3", "E1S4", "E1S2"}));
  EXPECT_TRUE(career.sortedStagesForEventKey("E99").empty());
  EXPECT_FLOAT_EQ(TDCareer::lengthOfRallyStages(stages), 10.0f);
  EXPECT_EQ(TDCareer::lengthOfRallyStages({}), 0.0f);

  // The lookups return pointers into the career's own catalogue, so addresses can be compared.
  // After the last stage comes nullptr, not the first stage again.
  EXPECT_EQ(career.nextStageForStage(*stages[0]), stages[1]);
  EXPECT_EQ(career.nextStageForStage(*stages[3]), nullptr);

  EXPECT_EQ(career.stageForServerId(1004), stages[2]);
  EXPECT_EQ(career.stageForServerId(4242), nullptr);

  const std::vector<const Json*> missions = career.sortedMissionsForEventKey("E5");
  ASSERT_EQ(missions.size(), 2u);
  EXPECT_EQ((*missions[0])["message"], "Warm up.");
  EXPECT_TRUE(career.sortedMissionsForEventKey("E99").empty());
}

TEST_F(CareerTest, LookupsBySeasonAndKey) {
  TDCareer career(services());
  LogCapture log;
  EXPECT_EQ(career.levelIndexForEventKey("E1"), 1);
  EXPECT_EQ(career.levelIndexForEventKey("E6"), 6);
  // An unknown key gives the number of events, 9 here and 0 for an empty career, and leaves a
  // message in the log.
  EXPECT_EQ(career.levelIndexForEventKey("E99"), 9);
  EXPECT_TRUE(log.contains("nebyl nalezen level pro event key: E99"));

  EXPECT_EQ(career.seasonIndexOfEvent("E7"), 1);
  // An unknown event gives 0, the same answer as an event of the first season.
  EXPECT_EQ(career.seasonIndexOfEvent("E99"), 0);
  EXPECT_EQ(career.seasonTitleForEventKey("E8"), "Season Three");
  EXPECT_EQ(career.seasonTitleForEventKey("E99"), "Oops, not found");
  // The answer is a number, not a yes or no: the season counted from 1 if the event opens it,
  // otherwise 0. E8 opens the season with index 2, hence 3.
  EXPECT_EQ(career.isEventFirstInSeason("E8"), 3);
  EXPECT_EQ(career.isEventFirstInSeason("E1"), 1);
  EXPECT_EQ(career.isEventFirstInSeason("E2"), 0);
  EXPECT_EQ(career.championshipsEventInSeason(1), &career.events()["E7"]);
  EXPECT_EQ(career.championshipsEventInSeason(4), nullptr);

  EXPECT_EQ(career.seasonIndexOfLastEvent(), 0);
  // The value comes first and the key second. Before it is set, the season of the last event is 0.
  settings_.setString("E8", "kGameLastVisitedEventKey");
  EXPECT_EQ(career.seasonIndexOfLastEvent(), 2);
}

TEST_F(CareerTest, NextEventOfAStage) {
  TDCareer career(services());
  // Returns a copy of the event's first stage, so nextEventForStage() cannot rely on the address
  // of the record it is given.
  auto stage_of = [&](const char* event) { return *career.sortedStagesForEventKey(event)[0]; };
  EXPECT_EQ(career.nextEventForStage(stage_of("E1")), &career.events()["E2"]);  // its "next_event"
  EXPECT_EQ(career.nextEventForStage(stage_of("E4")), &career.events()["E5"]);  // "" : the next listed
  EXPECT_EQ(career.nextEventForStage(stage_of("E8")), &career.events()["E9"]);
  // A bare "event_key" is enough of a stage for this lookup. E9 is the last event listed, so
  // nothing follows it.
  Json last = Json{{"event_key", "E9"}};
  EXPECT_EQ(career.nextEventForStage(last), nullptr);
}

TEST_F(CareerTest, FuelPriceOfRallies) {
  TDCareer career(services());
  // Prices are cut to whole units, not rounded: 25.6 becomes 25 and 4.8 becomes 4. An unknown
  // event costs 0, like the kinds that take no fuel.
  const std::pair<const char*, int> rows[] = {
      {"E1", 25},  // class C, four stages: 8 x 4 x 0.8 = 25.6
      {"E5", 4},   // championship, class B: 6 x 1 x 0.8
      {"E2", 0},   // duel
      {"E3", 0},   // time trial
      {"E99", 0},
  };
  for (const auto& [event, price] : rows) EXPECT_EQ(career.fuelPriceOfRallyEvent(event), price) << event;
}

TEST_F(CareerTest, TextThatDoesNotParseLeavesTheCareerEmpty) {
  const char text[] = "not json";
  // The packed data itself is sound and the failure comes with the JSON inside it. The length
  // leaves out the terminating zero of the array. The file must be in place before the career is
  // built, since that is when it is read.
  bundle_.write("career.data", utils_lz4_pack(reinterpret_cast<const uint8_t*>(text), sizeof text - 1));
  LogCapture log;
  TDCareer career(services());
  EXPECT_TRUE(career.events().empty());
  EXPECT_TRUE(career.seasons().empty());
  EXPECT_TRUE(career.refreshEventsUnlock().empty());
  EXPECT_EQ(career.levelIndexForEventKey("E1"), 0);
  EXPECT_EQ(career.event("E1"), nullptr);
}

TEST_F(CareerTest, TheSharedCareerIsReplacedForTests) {
  TDCareer& installed = TDCareer::installCareerForTesting(services());
  EXPECT_EQ(&TDCareer::career(), &installed);
  // The shared career uses the fixture's center and settings, so it must be gone before they are.
  TDCareer::resetCareerForTesting();
  // With no other career in this test, a count of 0 shows that the reset one also took back its
  // registration with the center.
  EXPECT_EQ(center_.observerCount(), 0u);
}
