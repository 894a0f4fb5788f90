// The car catalogue over the fixture fleet: classes, repair times, upgrade slots and groups, paints
// and the order of the car lists.
#include "app/player/td_fleet.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <thread>

#include "common/utils/lz4_pack.h"
#include "tests/support/catalogue_bundle.h"
#include "tests/support/log_capture.h"

namespace {

// Reduces a car list to its keys, so that one comparison covers both content and order. at()
// throws on a car without "car_key" instead of letting it pass unnoticed.
std::vector<std::string> car_keys(const std::vector<const Json*>& cars) {
  std::vector<std::string> keys;
  for (const Json* car : cars) keys.push_back(car->at("car_key").get<std::string>());
  return keys;
}

class FleetTest : public ::testing::Test {
 protected:
  // Declared before fleet_, because members are built in this order and the fleet loads its
  // catalogue from the bundle while it is constructed.
  CatalogueBundle bundle_;
  TDFleet fleet_;
};

}  // namespace

TEST_F(FleetTest, LoadingNamesEveryRecordAndCountsTheUpgradeSlots) {
  EXPECT_EQ(fleet_.cars().size(), 3u);
  EXPECT_EQ(fleet_.cars()["T1C1"]["car_key"], "T1C1");
  EXPECT_EQ(fleet_.upgrades()["U_GRIP"]["upgrade_key"], "U_GRIP");
  EXPECT_EQ(fleet_.car_classes().size(), 3u);

  EXPECT_EQ(fleet_.upgradesAvailableForCar("T1C1"), 3);
  // The order is part of the check: both speed upgrades come before the grip one, and the list is
  // as long as the count of 3 above.
  EXPECT_EQ(fleet_.allUpgradeKeysAvailableForCar("T1C1"),
            (std::vector<std::string>{"U_SPEED", "U_SPEED2", "U_GRIP"}));
  // A car with empty "upgrades".
  EXPECT_EQ(fleet_.upgradesAvailableForCar("T1C2"), 0);
  EXPECT_TRUE(fleet_.allUpgradeKeysAvailableForCar("T1C2").empty());
}

TEST_F(FleetTest, ClassOfARating) {
  LogCapture log;
  const struct {
    int rating;
    const char* expected;
  } rows[] = {
      // the bounds belong to their class
      {0, "A"},
      {99, "A"},
      {100, "B"},
      {199, "B"},
      // in no class
      {250, "X"},
      {-1, "X"},
      // covered only by the fixed class "R"
      {300, "X"},
      {350, "X"},
  };
  // A rating in a gap or below zero gives "X" rather than the nearest class. 300 and 350 do so
  // too, because a fixed class is not chosen by rating.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.rating);
    EXPECT_EQ(fleet_.classForCarRating(row.rating), row.expected);
  }
  EXPECT_TRUE(log.contains("class not found for rating 350"));
}

TEST_F(FleetTest, ACarOfAFixedClassKeepsItAtEveryRating) {
  // The ratings span both ordinary classes and beyond: 150 gives "B" for T1C1 below, yet R1 stays
  // "R".
  for (int rating : {0, 150, 320, 1000}) EXPECT_EQ(fleet_.classForCar("R1", rating), "R") << rating;
  EXPECT_EQ(fleet_.classForCar("T1C1", 150), "B");
  // An unknown car is classed by its rating alone: 50 lies between 0 and 99, hence "A".
  EXPECT_EQ(fleet_.classForCar("no such car", 50), "A");
}

TEST_F(FleetTest, RepairTakesAtLeastFifteenSeconds) {
  // T1C1 needs 60 / 150 = 0.4 seconds for each point of damage, so 75 gives 30, while 10 would
  // give 4 and is raised to 15. T1C2 needs 0.6, hence 90. An unknown car gets the minimum whatever
  // its damage.
  const struct {
    const char* car;
    float damage;
    int seconds;
  } rows[] = {
      {"T1C1", 0.0f, 15},  {"T1C1", 150.0f, 60}, {"T1C1", 75.0f, 30},
      {"T1C1", 10.0f, 15}, {"T1C2", 150.0f, 90}, {"no such car", 150.0f, 15},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.car) + " " + std::to_string(row.damage));
    EXPECT_EQ(fleet_.timeRequiredToRepairCar(row.car, row.damage), row.seconds);
  }
}

TEST_F(FleetTest, EnergyCostOfEachClass) {
  // "X", the class of a rating that fits nowhere, still has a cost: the same 4 as "A".
  const std::pair<const char*, int> rows[] = {{"R", 7}, {"C", 8}, {"D", 10}, {"B", 6}, {"A", 4}, {"X", 4}};
  for (const auto& [carClass, cost] : rows)
    EXPECT_EQ(TDFleet::energyCostForCarClass(carClass), cost) << carClass;
}

TEST_F(FleetTest, UpgradeLevelsAndGroupPrices) {
  // The required level belongs to the pair of upgrade and car: U_GRIP needs level 2 on T1C1, but
  // on R1, which does not offer it, the answer is 0 with a log line.
  EXPECT_EQ(fleet_.requiredLevelForUpgrade(fleet_.upgrades()["U_SPEED2"], "T1C1"), 5);
  EXPECT_EQ(fleet_.requiredLevelForUpgrade(fleet_.upgrades()["U_GRIP"], "T1C1"), 2);
  LogCapture log;
  EXPECT_EQ(fleet_.requiredLevelForUpgrade(fleet_.upgrades()["U_GRIP"], "R1"), 0);
  EXPECT_TRUE(log.contains("upgrade not valid U_GRIP for R1"));

  EXPECT_EQ(fleet_.upgradeGroupsOnCar("T1C1").size(), 2u);
  EXPECT_TRUE(fleet_.upgradeGroupsOnCar("no such car").empty());
  // 100.7 + 30.5 adds the integer parts: 130, not 131.
  EXPECT_EQ(fleet_.priceOfUpgradeGroup(0, "T1C1"), 130);
  EXPECT_EQ(fleet_.priceOfUpgradeGroup(1, "T1C1"), 50);
}

TEST_F(FleetTest, CarListsAndPaintsFollowTheirIndex) {
  EXPECT_EQ(car_keys(fleet_.sortedCars()), (std::vector<std::string>{"R1", "T1C2", "T1C1"}));
  EXPECT_EQ(car_keys(fleet_.sortedCarsForBaseTier("ALL")), (std::vector<std::string>{"R1", "T1C2", "T1C1"}));
  // A tier narrows the list to its own cars, and a tier without cars gives an empty list, not the
  // whole fleet.
  EXPECT_EQ(car_keys(fleet_.sortedCarsForBaseTier("B")), (std::vector<std::string>{"T1C2"}));
  EXPECT_TRUE(fleet_.sortedCarsForBaseTier("Q").empty());

  const Json paints = fleet_.sortedPaintsOnCar(fleet_.cars()["T1C1"]);
  ASSERT_EQ(paints.size(), 3u);
  EXPECT_EQ(paints[0]["paint_key"], "red");
  EXPECT_EQ(paints[1]["paint_key"], "default");
  EXPECT_EQ(paints[2]["paint_key"], "blue");
  // The paints handed out are copies: the catalogue keeps no "paint_key".
  EXPECT_FALSE(fleet_.cars()["T1C1"]["model"]["paint"]["red"].contains("paint_key"));
  EXPECT_TRUE(fleet_.sortedPaintsOnCar(fleet_.car("no such car")).empty());
}

TEST(FleetFile, TextThatDoesNotParseLeavesTheCatalogueEmpty) {
  CatalogueBundle bundle;
  const char text[] = "{\"cars\": ";
  // The text breaks off after the colon but is packed properly, so it is the JSON parser that
  // fails. The -1 leaves out the terminating zero of the literal.
  bundle.write("fleet.data", utils_lz4_pack(reinterpret_cast<const uint8_t*>(text), sizeof text - 1));
  LogCapture log;
  TDFleet fleet;
  EXPECT_TRUE(fleet.cars().empty());
  EXPECT_TRUE(fleet.sortedCars().empty());
  // With no classes loaded every rating falls through to "X", and repairs fall back to the 15
  // second minimum, so callers still get usable answers.
  EXPECT_EQ(fleet.classForCarRating(50), "X");
  EXPECT_EQ(fleet.timeRequiredToRepairCar("T1C1", 150.0f), 15);
  EXPECT_TRUE(log.contains("fleet.data"));
}

// googletest runs suites whose name ends in DeathTest before the others, so these child processes
// start before the threads of SharedFleet; keep the suffix.
TEST(FleetFileDeathTest, ACarWithoutAValueTheRaceReadsStopsTheProgram) {
  const struct {
    const char* remove;  // JSON pointer into the fixture
    const char* message;
  } rows[] = {
      {"/cars/T1C2/performance/grip", "car T1C2 lacks \"performance\" \"grip\""},
      {"/cars/R1/performance/speed_max", "car R1 lacks \"performance\" \"speed_max\""},
      {"/cars/T1C1/model/fspring", "car T1C1 lacks \"model\" \"fspring\""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.remove);
    CatalogueBundle bundle;
    Json source = Json::parse(CatalogueBundle::fixtureSource("fleet.json"));
    const Json::json_pointer pointer(row.remove);
    // For "/cars/T1C2/performance/grip" the parent is the "performance" object and back() is
    // "grip", so a single value goes and the rest of the car stays whole.
    source[pointer.parent_pointer()].erase(pointer.back());
    bundle.pack(CatalogueKind::Fleet, source.dump());
    EXPECT_DEATH(TDFleet(), row.message);
  }
}

TEST(SharedFleet, LoadsOnceWhenTwoThreadsAskAtOnce) {
  // Drops a catalogue left by an earlier test; otherwise both threads would just find that one and
  // no load would take place here.
  TDFleet::resetFleetForTesting();
  CatalogueBundle bundle;
  TDFleet* seen[2] = {};
  // Each thread writes its own element, and both are joined before the elements are read, so the
  // test adds no race of its own.
  std::thread first([&] { seen[0] = &TDFleet::fleet(); });
  std::thread second([&] { seen[1] = &TDFleet::fleet(); });
  first.join();
  second.join();
  EXPECT_EQ(seen[0], seen[1]);
  EXPECT_EQ(seen[0], &TDFleet::fleet());
  EXPECT_EQ(TDFleet::fleet().cars().size(), 3u);

  // The shared fleet outlives the test, so it is dropped for the next one to load afresh.
  TDFleet::resetFleetForTesting();
}

TEST(SharedFleet, TheFixtureFleetStaysAfterItsBundleIsGone) {
  test_install_fixture_fleet();
  EXPECT_EQ(TDFleet::fleet().cars().size(), 3u);
  TDFleet::resetFleetForTesting();
}
