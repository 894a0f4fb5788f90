// A car's performance record over the fixture fleet: upgrades compounding through single-precision
// fused multiply-adds, skip and add keys, the caps and the garage's figures, and the subset sum.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <string>

#include "app/player/td_fleet.h"
#include "tests/support/catalogue_bundle.h"

namespace {

float value(const Json& record, const char* key) { return record.at(key).get<float>(); }

class CarPerformanceTest : public ::testing::Test {
 protected:
  CatalogueBundle bundle_;
  TDFleet fleet_;
};

}  // namespace

TEST_F(CarPerformanceTest, WithoutUpgradesTheCatalogueValuesAndRatingStand) {
  const Json record = fleet_.performanceOfCar("T1C1", Json());
  EXPECT_EQ(record.size(), 23u);
  EXPECT_EQ(record["rating"], 50);
  EXPECT_EQ(record["car_class"], "A");
  EXPECT_EQ(record["fspring"]["pitch_limit"], 0.1);
  const std::pair<const char*, float> rows[] = {
      {"speed_max", 1.2f}, {"speed_max_undamaged", 1.2f}, {"power_coeficient", 0.0001f}, {"grip", 0.5f},
      {"decel", 0.01f},    {"endurance", 3.0f},           {"performance_info", 1.0f},
  };
  for (const auto& [key, expected] : rows) EXPECT_EQ(value(record, key), expected) << key;
  // The full condition of the race's curves changes nothing.
  EXPECT_EQ(fleet_.performanceOfCar("T1C1", Json(), true), record);
}

TEST_F(CarPerformanceTest, UpgradesCompoundThroughFusedMultiplyAdds) {
  // 1.2 x (1 + 0.1 x 0.5) with one rounding: a separate product and sum would give 1.25999999 and
  // 1.32299995.
  const struct {
    Json upgrades;
    float speed_max;
    int rating;
  } rows[] = {
      {Json::array({"U_SPEED"}), 1.26000011f, 60},
      {Json::array({"U_SPEED", "U_SPEED"}), 1.32300007f, 70},
      {Json::array({"U_SPEED", "NO_SUCH_PART"}), 1.26000011f, 60},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.upgrades.dump());
    const Json record = fleet_.performanceOfCar("T1C1", row.upgrades);
    EXPECT_EQ(value(record, "speed_max"), row.speed_max);
    EXPECT_EQ(value(record, "speed_max_undamaged"), 1.2f);
    EXPECT_EQ(record["rating"], row.rating);
  }
}

TEST_F(CarPerformanceTest, SkipAndAddKeys) {
  const Json mounted = Json::array({"U_SPEED", "U_GRIP"});
  const Json base = fleet_.performanceOfCar("T1C1", Json::array({"U_GRIP"}));
  const Json skipped = fleet_.performanceOfCar("T1C1", mounted, false, std::nullopt, "U_SPEED");
  EXPECT_EQ(skipped, base);

  // The add key counts once more even when listed, and the skip key does not apply to it.
  const Json twice = fleet_.performanceOfCar("T1C1", Json::array({"U_SPEED", "U_GRIP", "U_SPEED"}));
  EXPECT_EQ(fleet_.performanceOfCar("T1C1", mounted, false, "U_SPEED"), twice);
  EXPECT_EQ(fleet_.performanceOfCar("T1C1", Json::array({"U_GRIP"}), false, "U_SPEED", "U_SPEED"),
            fleet_.performanceOfCar("T1C1", Json::array({"U_GRIP", "U_SPEED"})));
  EXPECT_EQ(fleet_.performanceOfCar("T1C1", mounted, false, "NO_SUCH_PART"),
            fleet_.performanceOfCar("T1C1", mounted));
}

TEST_F(CarPerformanceTest, AtTheCapsEveryBarIsFullAndTheFiguresAreTheGaragesLimits) {
  const Json record = fleet_.performanceOfCar("R1", Json());
  EXPECT_EQ(record["car_class"], "R");
  const std::pair<const char*, double> rows[] = {
      // capped values, the undamaged speed as it was
      {"speed_max", 2.0833333f},
      {"speed_max_undamaged", 3.0f},
      {"power_coeficient", 0.000125f},
      {"decel", 0.015f},
      {"endurance", 6.0f},
      // full bars
      {"power_coeficient_normalized", 1.0},
      {"decel_normalized", 1.0},
      {"endurance_normalized", 1.0},
      {"grip_normalized", 1.0},
      // the garage's figures
      {"speed_max_human", 449.9999828338623},
      {"power_coeficient_human", 4.5},
      {"decel_human", 19.0},
      {"endurance_human", 600.0},
      {"endurance_divider", 7.0},
  };
  for (const auto& [key, expected] : rows) EXPECT_EQ(record[key].get<double>(), expected) << key;
  // 2.0833333 x 0.48 rounds to one unit in the last place below 1 in single precision.
  EXPECT_FLOAT_EQ(value(record, "speed_max_normalized"), 1.0f);
}

TEST_F(CarPerformanceTest, SteeringMultipliersAreClampedAndZeroMeansOne) {
  const struct {
    const char* car;
    float change, speed;
  } rows[] = {
      {"T1C2", 1.0f, 0.0f},  // 0 and -0.2
      {"T1C1", 0.4f, 1.0f},  // 0.4 and 1.7
      {"R1", 1.0f, 1.0f},    // absent
  };
  for (const auto& row : rows) {
    const Json record = fleet_.performanceOfCar(row.car, Json());
    EXPECT_EQ(value(record, "steer_change_multiplier"), row.change) << row.car;
    EXPECT_EQ(value(record, "steer_speed_multiplier"), row.speed) << row.car;
  }
}

TEST_F(CarPerformanceTest, TheGripFigureRisesWithGripAndStaysAtTheFullBarBeyondItsFormulasRange) {
  // 13 / (11 - 10 x grip) g grows without bound toward grip 1.1 (where it divides by 0 in single
  // precision) and turns negative beyond: there the figure keeps the full bar's 13 g.
  const struct {
    const char* car;
    Json upgrades;
    float grip_human;
  } rows[] = {
      {"T1C1", Json::array(), 0.601851881f},               // grip 0.5
      {"T1C1", Json::array({"U_GRIP"}), 0.656565666f},     // 0.55
      {"R1", Json::array(), 13.0f},                        // 1.09: 36.1 g, over the full bar
      {"T1C2", Json::array(), 13.0f},                      // 1.1
      {"T1C2", Json::array({"U_GRIP"}), 13.0f},            // 1.32
      {"T1C2", Json::array({"U_GRIP", "U_GRIP"}), 13.0f},  // 1.584
  };
  float before = 0.0f;
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.car) + " " + row.upgrades.dump());
    const Json record = fleet_.performanceOfCar(row.car, row.upgrades);
    EXPECT_FLOAT_EQ(value(record, "grip_human"), row.grip_human);
    EXPECT_GE(value(record, "grip_human"), before);
    EXPECT_FLOAT_EQ(value(record, "grip_normalized"), std::min(row.grip_human / 13.0f, 1.0f));
    before = value(record, "grip_human");
  }
}

TEST_F(CarPerformanceTest, ZeroDenominatorsGiveZeroFiguresNotInfinities) {
  const Json unknown = fleet_.performanceOfCar("no such car", Json::array({"U_SPEED"}));
  EXPECT_EQ(unknown["rating"], 10);
  EXPECT_EQ(unknown["car_class"], "A");
  EXPECT_TRUE(unknown["fspring"].is_null());
  for (const auto& [key, figure] : unknown.items()) {
    if (!figure.is_number()) continue;
    SCOPED_TRACE(key);
    EXPECT_TRUE(std::isfinite(figure.get<double>()));
  }
  for (const char* key : {"speed_max", "power_coeficient_human", "decel_human", "endurance_human"}) {
    EXPECT_EQ(unknown[key].get<double>(), 0.0) << key;
  }
  EXPECT_EQ(value(unknown, "endurance_divider"), 1.0f);
}

TEST(Knapsack, FindsTheFullestSelectionThatFits) {
  const struct {
    int count;
    int capacity;
    std::vector<int> values;
    std::vector<int> sack;
    std::vector<int> chosen;
  } rows[] = {
      {3, 7, {5, 4, 3}, {}, {1, 2}},
      // a tie takes the later item
      {2, 5, {5, 5}, {}, {1}},
      // nothing fits; no items
      {3, 2, {5, 4, 3}, {}, {}},
      {0, 7, {5, 4, 3}, {}, {}},
      // a count beyond the values reads only the values
      {5, 9, {5, 4}, {}, {0, 1}},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(TDFleet::knapsack(row.count, row.capacity, row.values, row.sack), row.chosen)
        << row.count << " items, capacity " << row.capacity;
  }
}

TEST_F(CarPerformanceTest, TheUpgradeSuggestionAnswersNone) {
  EXPECT_TRUE(fleet_.suggestUpgradesMountedForCar("T1C1", 60, Json::array({"U_SPEED", "U_GRIP"})).is_null());
}
