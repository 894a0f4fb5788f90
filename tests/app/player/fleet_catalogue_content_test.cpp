// The bundle's car fleet as the garage, the achievements and the career read it: the thirteen cars in
// their classes and makers, base performance within the caps, upgrade chains and groups, every car and
// step on sale for cash, the grip figure within its formula's range, paints, and every car, class and
// paint the career names.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "app/player/td_fleet.h"
#include "tests/support/bundle_career.h"
#include "tests/support/log_capture.h"

namespace {

// The fleet is installed once for the whole suite and shared by its tests, so a test must leave it
// unchanged; the reset afterwards keeps it from tests in other suites.
class FleetCatalogueContent : public testing::Test {
 protected:
  static void SetUpTestSuite() { TDFleet::installFleetForTesting(); }
  static void TearDownTestSuite() { TDFleet::resetFleetForTesting(); }
  static TDFleet& fleet() { return TDFleet::fleet(); }
};

// A value that is not a string counts as missing, so a null name fails the check rather than
// throwing. Names are taken relative to the bundle directory.
bool in_bundle(const Json& name) {
  return name.is_string() &&
         std::filesystem::exists(std::string(DUSTREK_TEST_BUNDLE_DIR) + "/" + name.get<std::string>());
}

}  // namespace

// Stands outside the fixture because the capture has to be running before the fleet is installed,
// or lines logged while loading would be lost. The calls in the loop are made for what they log;
// their results are dropped.
TEST(FleetCatalogueLoad, LoadingLogsNoUnknownUpgradeOrClass) {
  LogCapture log;
  TDFleet& fleet = TDFleet::installFleetForTesting();
  for (const Json* car : fleet.sortedCars()) {
    const std::string key = (*car)["car_key"];
    for (const std::string& upgrade : fleet.allUpgradeKeysAvailableForCar(key))
      fleet.requiredLevelForUpgrade(fleet.upgrades()[upgrade], key);
    fleet.classForCar(key, (*car)["rating"]);
  }
  TDFleet::resetFleetForTesting();
  for (const std::string& line : log.lines()) {
    EXPECT_EQ(line.find("not valid"), std::string::npos) << line;
    EXPECT_EQ(line.find("class not found"), std::string::npos) << line;
  }
}

// Compares sets, so the order within a class is not fixed here. The class lists add up to 4 x 3 +
// 1 = 13 cars and the makers to 12: T1C1 belongs to none of the three.
TEST_F(FleetCatalogueContent, ThirteenCarsInTheirClassesWithTheMakersTheCollectorsCount) {
  const std::map<std::string, std::vector<std::string>> classes{{"A", {"T1C1", "T1C2", "T1C3"}},
                                                                {"B", {"T2C1", "T2C2", "T2C3"}},
                                                                {"C", {"T5C1", "T5C2", "T5C3"}},
                                                                {"R", {"T3C1", "T3C2", "T3C3"}},
                                                                {"D", {"C1C1"}}};
  EXPECT_EQ(fleet().cars().size(), 13u);
  for (const auto& [carClass, keys] : classes) {
    std::vector<std::string> found;
    for (const Json* car : fleet().sortedCarsForBaseTier(carClass)) found.push_back((*car)["car_key"]);
    EXPECT_EQ(std::set<std::string>(found.begin(), found.end()),
              std::set<std::string>(keys.begin(), keys.end()))
        << carClass;
  }
  EXPECT_EQ(fleet().car("T1C2")["car_key"], "T1C2") << "the fallback active car";

  const std::map<std::string, std::set<std::string>> makers{{"Virod", {"T1C2", "T2C2", "T3C3", "T5C1"}},
                                                            {"RiRoroz", {"C1C1", "T2C1", "T3C1", "T5C3"}},
                                                            {"Rodava", {"T1C3", "T2C3", "T3C2", "T5C2"}}};
  for (const auto& [maker, keys] : makers) {
    std::set<std::string> owned;
    for (const Json* car : fleet().sortedCars()) {
      if ((*car)["manufacturer"] == maker) owned.insert((*car)["car_key"].get<std::string>());
    }
    EXPECT_EQ(owned, keys) << maker;
  }
}

TEST_F(FleetCatalogueContent, ClassesDoNotOverlapAndEveryCarsRatingLiesInItsClass) {
  const Json& classes = fleet().car_classes();
  EXPECT_EQ(classes.size(), 5u);
  for (const char* key : {"R", "A", "B", "C", "D"}) EXPECT_TRUE(classes.contains(key)) << key;
  for (const auto& [a, first] : classes.items()) {
    for (const auto& [b, second] : classes.items()) {
      // Takes each pair of classes once: A with B is checked, B with A is skipped. Five classes
      // give ten pairs.
      if (a >= b) continue;
      // Strict on both sides, so the bounds are treated as inclusive: a class ending at 500 and
      // another starting at 500 would count as overlapping.
      EXPECT_TRUE(first["max"] < second["min"] || second["max"] < first["min"]) << a << " and " << b;
    }
  }
  for (const Json* car : fleet().sortedCars()) {
    const std::string key = (*car)["car_key"];
    EXPECT_EQ(fleet().classForCar(key, (*car)["rating"]), (*car)["class"]) << key;
  }
}

TEST_F(FleetCatalogueContent, BasePerformanceLiesWithinTheCaps) {
  for (const Json* car : fleet().sortedCars()) {
    const std::string key = (*car)["car_key"];
    SCOPED_TRACE(key);
    const Json performance = fleet().performanceOfCar(key, nullptr);
    for (const char* value : {"speed_max", "power_coeficient", "grip", "decel", "endurance"}) {
      // A capped value would differ from the catalogue's.
      EXPECT_FLOAT_EQ(performance[value].get<float>(), (*car)["performance"][value].get<float>()) << value;
      EXPECT_GT(performance[value].get<float>(), 0.0f) << value;
      EXPECT_LE(performance[std::string(value) + "_normalized"].get<float>(), 1.0f) << value;
    }
    EXPECT_GT(performance["grip_human"].get<float>(), 0.0f);
  }
}

TEST_F(FleetCatalogueContent, UpgradesChainWithinTheirGroupAndAreSoldInOneCurrency) {
  for (const Json* car : fleet().sortedCars()) {
    const std::string key = (*car)["car_key"];
    SCOPED_TRACE(key);
    // Collects the parts seen so far on this car, across its groups. A requirement is looked up
    // here, so it must come earlier in the walk than the part that needs it, or the check fails.
    std::set<std::string> slots;
    for (const auto& [group, list] : (*car)["upgrades"].items()) {
      for (const Json& slot : list) {
        const std::string upgrade = slot["key"];
        ASSERT_TRUE(fleet().upgrades().contains(upgrade)) << upgrade;
        const Json& part = fleet().upgrades()[upgrade];
        EXPECT_EQ(part["group"], group) << upgrade;
        EXPECT_FALSE(part["en"]["title"].get<std::string>().empty());
        const int cash = part["price"]["cash"], coins = part["price"]["coins"];
        // Exactly one currency may have a price: 100 cash and 0 coins passes, while both zero or
        // both above zero fail.
        EXPECT_TRUE((cash > 0) != (coins > 0)) << upgrade;
        if (part.contains("required")) {
          EXPECT_TRUE(slots.count(part["required"].get<std::string>()))
              << upgrade << " after its requirement";
          // A required part may not ask for a higher level than the part built on it; otherwise a
          // player could reach the level of the second and still be held up by the first.
          EXPECT_LE(
              fleet().requiredLevelForUpgrade(fleet().upgrades()[part["required"].get<std::string>()], key),
              slot["required_level"].get<int>());
        }
        slots.insert(upgrade);
      }
    }
    EXPECT_EQ(fleet().upgradesAvailableForCar(key), static_cast<int>(slots.size()));
    const Json& groups = fleet().upgradeGroupsOnCar(key);
    ASSERT_FALSE(groups.empty());
    for (size_t g = 0; g < groups.size(); ++g) {
      EXPECT_GE(groups[g]["required_level"].get<int>(), 1);
      for (const Json& upgrade : groups[g]["keys"])
        EXPECT_TRUE(slots.count(upgrade.get<std::string>())) << upgrade;
    }
  }
}

TEST_F(FleetCatalogueContent, TheUpgradeStepsLevelsAndPricesRiseInTheOrderTheGarageSellsThem) {
  for (const Json* car : fleet().sortedCars()) {
    const std::string key = (*car)["car_key"];
    SCOPED_TRACE(key);
    const Json& groups = fleet().upgradeGroupsOnCar(key);
    const int steps = static_cast<int>(groups.size());
    for (int g = 0; g < steps; ++g) {
      // Each part of a step asks for the step's level.
      for (const Json& upgrade : groups[g]["keys"])
        EXPECT_EQ(fleet().requiredLevelForUpgrade(fleet().upgrades()[upgrade.get<std::string>()], key),
                  groups[g]["required_level"])
            << upgrade;
      if (g == 0) continue;
      // Levels may repeat from one step to the next, but the price has to rise strictly.
      EXPECT_GE(groups[g]["required_level"], groups[g - 1]["required_level"]) << "step " << g + 1;
      EXPECT_GT(fleet().priceOfUpgradeGroup(g, key), fleet().priceOfUpgradeGroup(g - 1, key))
          << "step " << g + 1;
    }
    // The garage sells the steps in order: "NEW AVAILABLE!" (a step not bought that the level allows)
    // then shows exactly when the next step can be bought, at every level and with any steps bought.
    for (int bought = 0; bought <= steps; ++bought) {
      for (int level = 1; level <= 30; ++level) {
        bool allowed = false;
        for (int g = bought; g < steps; ++g)
          allowed = allowed || groups[g]["required_level"].get<int>() <= level;
        // The test bought < steps comes first, since groups[bought] lies past the end once the
        // whole chain is bought.
        EXPECT_EQ(allowed, bought < steps && groups[bought]["required_level"].get<int>() <= level)
            << bought << " steps bought at level " << level;
      }
    }
  }
}

TEST_F(FleetCatalogueContent, EveryCarAndEveryUpgradeStepHasTheCashPriceTheGarageCharges) {
  // The garage sells cars and upgrade steps for cash only, and refuses a price of nothing.
  for (const Json* car : fleet().sortedCars()) {
    const std::string key = (*car)["car_key"];
    SCOPED_TRACE(key);
    // A missing cash price reads as 0 and fails like a price of nothing.
    EXPECT_GT((*car)["price"].value("cash", 0), 0);
    const Json& groups = fleet().upgradeGroupsOnCar(key);
    for (size_t g = 0; g < groups.size(); ++g) {
      EXPECT_GT(fleet().priceOfUpgradeGroup(static_cast<int>(g), key), 0) << "step " << g + 1;
      for (const Json& upgrade : groups[g]["keys"])
        EXPECT_EQ(fleet().upgrades()[upgrade.get<std::string>()]["price"].value("coins", 0), 0) << upgrade;
    }
  }
}

TEST_F(FleetCatalogueContent, TheGripFigureOfEveryStepLiesInTheFormulasRangeAndRisesWithTyresAndSuspension) {
  // Each garage step mounts its group on top of the steps before it.
  for (const Json* car : fleet().sortedCars()) {
    const std::string key = (*car)["car_key"];
    // Grows from step to step, so performanceOfCar gets the parts of the current step together
    // with those of the steps before it.
    Json mounted = Json::array();
    float before = fleet().performanceOfCar(key, mounted)["grip_human"];
    for (const Json& group : fleet().upgradeGroupsOnCar(key)) {
      SCOPED_TRACE(key + " " + std::to_string(before) + " g before " + group["keys"].dump());
      // The figure of the car without upgrades is checked once. On later rounds before is the last
      // after, already held to 0.8 to 1.5.
      if (mounted.empty()) {
        EXPECT_GE(before, 0.8f);
        EXPECT_LE(before, 1.5f);
      }
      bool grips = false;
      for (const Json& upgrade : group["keys"]) {
        mounted.push_back(upgrade);
        // One part with a grip value above zero is enough to expect a rise for the step; a part
        // without the key counts as 0.
        grips = grips || fleet().upgrades()[upgrade.get<std::string>()].value("grip", 0.0) > 0.0;
      }
      const float after = fleet().performanceOfCar(key, mounted)["grip_human"];
      EXPECT_GE(after, 0.8f);
      EXPECT_LE(after, 1.5f);
      if (grips) {
        EXPECT_GT(after, before);
      } else {
        // Compared exactly: parts that bring no grip must not shift the figure even slightly.
        EXPECT_EQ(after, before);
      }
      before = after;
    }
  }
}

TEST_F(FleetCatalogueContent, PaintsStartAtTheDefaultAndEarnMoreFameAsTheyGo) {
  for (const Json* car : fleet().sortedCars()) {
    SCOPED_TRACE((*car)["car_key"].get<std::string>());
    const Json paints = fleet().sortedPaintsOnCar(*car);
    ASSERT_GE(paints.size(), 2u);
    EXPECT_EQ(paints[0]["paint_key"], "default");
    for (size_t i = 0; i < paints.size(); ++i) {
      EXPECT_TRUE(in_bundle(paints[i]["texture"])) << paints[i]["paint_key"];
      if (i > 0) {
        // Strictly greater, so two neighbouring paints with the same multiplier fail.
        EXPECT_GT(paints[i]["xp_multiplier"].get<float>(), paints[i - 1]["xp_multiplier"].get<float>());
      }
    }
  }
}

TEST_F(FleetCatalogueContent, EveryCarClassAndPaintTheCareerNamesExists) {
  BundleCareer bundle;
  TDCareer& career = bundle.career();
  for (const auto& [eventKey, event] : career.events().items()) {
    const std::string carClass = event["car_class_allowed"];
    SCOPED_TRACE(eventKey);
    EXPECT_FALSE(fleet().sortedCarsForBaseTier(carClass).empty()) << carClass;
    for (const Json* stage : career.sortedStagesForEventKey(eventKey)) {
      for (const Json& challenge : (*stage)["challenges"]) {
        // A time_car challenge names a car in str_param, which has to belong to the class the
        // event admits, or no entrant could drive it.
        if (challenge["type"] == "time_car") {
          EXPECT_EQ(fleet().car(challenge["str_param"])["class"], carClass) << challenge["str_param"];
        }
        if (challenge["type"] == "time_rating") {
          // Starts high so that the first car replaces it. If a class had no cars it would stay at
          // 1 << 30 and the check below would fail. With ratings 300 and 350, an int_param of 320
          // passes and 290 fails, as no car is rated that low.
          int lowest = 1 << 30;
          for (const Json* car : fleet().sortedCarsForBaseTier(carClass))
            lowest = std::min(lowest, (*car)["rating"].get<int>());
          EXPECT_GE(challenge["int_param"].get<int>(), lowest) << "some car may take it on";
        }
      }
    }
  }
  for (const auto& [opponentKey, opponent] : career.opponents().items()) {
    // The key is a class and the value the car driven in it. The model has to be of that class,
    // and the paint must be one that this model has, not one from another car.
    for (const auto& [carClass, car] : opponent["cars"].items()) {
      SCOPED_TRACE(opponentKey + " " + carClass);
      const Json& model = fleet().car(car["model"]);
      EXPECT_EQ(model["class"], carClass);
      EXPECT_TRUE(model["model"]["paint"].contains(car["paint"].get<std::string>()));
    }
  }
}
