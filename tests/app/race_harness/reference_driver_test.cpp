// The reference driver's decisions on a race state made by hand: a straight road that ends in a
// hairpin, and a car put where each decision is due.
#include "app/race_harness/reference_driver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "common/race/race_state.h"
#include "common/race_car/car_placement.h"
#include "common/race_car/race_car.h"
#include "common/road/road.h"
#include "common/road/road_json.h"
#include "tools/trackwriter/track_source.h"

namespace {

// Along +x from x = 40 to 340 (swerving right at the end), then a hairpin back; start at x = 50,
// finish on the way back.
constexpr const char* kTrack = R"({
  "theme": "theme1", "area": [1, 1],
  "roads": [{"points": [[40, 200], [140, 200], [240, 200], [340, 200], [360, 230], [340, 260], [240, 260]],
             "width": 10, "surface": {"road": "gravel", "border": "border_grass", "side": "meadow"},
             "start": 0.1, "checkpoints": [1.5], "finish": 5.5}]})";

// The starter car's driving values.
constexpr const char* kPerformance = R"({"speed_max": 1.0, "speed_max_undamaged": 1.0,
  "power_coeficient": 7.2e-05, "grip": 0.95, "decel": 0.0052, "steer_change_multiplier": 0.95,
  "steer_speed_multiplier": 0.95})";

constexpr float kAlongX = -1.5707964f;  // the heading whose forward direction is +x

class ReferenceDriverTest : public testing::Test {
 protected:
  ReferenceDriverTest() {
    const Json document = track_source_to_document(Json::parse(kTrack));
    EXPECT_TRUE(road_load_main_json(document["road"][0], &road_));
    race_.roads.append(&road_);
    race_.cars[0] = &car_;
    race_.state_code = RACE_RUNNING;
    race_car_init_from_performance(&car_.dynamics, kAlongX, Json::parse(kPerformance), 1.0f);
    put(50, 200, kAlongX, 0.0f);
  }
  ~ReferenceDriverTest() override {
    race_.roads.destroy();
    road_destroy(&road_);
  }

  // The car at (x, y) with the heading and the speed (metres per step), its wheel straight.
  void put(float x, float y, float heading, float speed) {
    car_.current_position = Vector3{x, y, 0.5f, 0.0f};
    car_.current_rotation = Quaternion{0.0f, 0.0f, std::sin(heading / 2), std::cos(heading / 2)};
    car_.dynamics.heading = heading;
    car_.dynamics.speed = speed;
    car_.dynamics.velocity[0] = -std::sin(heading) * speed;
    car_.dynamics.velocity[1] = std::cos(heading) * speed;
    car_.dynamics.steering = 0.0f;
    car_.dynamics.steering_active = false;
    car_.dynamics.slide = 1.0f;
  }

  Road road_;
  RaceCar car_{};
  RaceState race_;
  ReferenceDriver driver_;
};

}  // namespace

TEST_F(ReferenceDriverTest, HoldsTheCarBeforeTheStartAndBrakesOnceFinished) {
  race_.state_code = RACE_COUNTDOWN;
  DriverCommand command = driver_.drive(race_);
  EXPECT_EQ(command.throttle, 0.0f);
  EXPECT_EQ(command.steering, 0.0f);
  race_.state_code = RACE_FINISHED;
  command = driver_.drive(race_);
  EXPECT_EQ(command.throttle, 0.0f);
  EXPECT_EQ(command.brake, 1.0f);
}

TEST_F(ReferenceDriverTest, GivesFullGasOnTheCentreLineOfAStraight) {
  const DriverCommand command = driver_.drive(race_);
  EXPECT_EQ(command.throttle, 1.0f);
  EXPECT_EQ(command.brake, 0.0f);
  EXPECT_EQ(command.steering, 0.0f);
  EXPECT_FALSE(command.reverse);
}

TEST_F(ReferenceDriverTest, SteersBackToTheCentreLineAndGasesOnlyWhileTheCarsCourseKeepsToItsHeading) {
  driver_.drive(race_);
  put(80, 204, kAlongX, 0.3f);  // 4 m left of the centre line
  DriverCommand command = driver_.drive(race_);
  EXPECT_GT(command.steering, 0.0f);  // to the right
  EXPECT_EQ(command.throttle, 1.0f);
  // Sliding 0.2 rad off its heading: the careful style lets the gas go while it turns, a style that
  // lets the car slide more keeps it.
  car_.dynamics.slip_angle = 0.2f;
  command = driver_.drive(race_);
  EXPECT_GT(command.steering, 0.0f);
  EXPECT_EQ(command.throttle, 0.0f);
  ReferenceDriver sliding(0, {.bend_yaw_share = 0.5f, .gas_slip = 0.3f});
  sliding.drive(race_);
  EXPECT_EQ(sliding.drive(race_).throttle, 1.0f);
}

TEST_F(ReferenceDriverTest, LetsOffForTheHairpinAheadAndBrakesWhenFarTooFast) {
  // Driven along the straight at 194 km/h: full gas far from the hairpin, none 40 m before it.
  DriverCommand far, near;
  for (float x = 60; x <= 300; x += 20) {
    put(x, 200, kAlongX, 0.9f);
    (x < 200 ? far : near) = driver_.drive(race_);
  }
  EXPECT_EQ(far.throttle, 1.0f);
  EXPECT_EQ(near.throttle, 0.0f);
  // Faster than the car's top speed with the wheel straight: the brake.
  driver_ = ReferenceDriver();
  for (float x = 60; x <= 160; x += 20) {
    put(x, 200, kAlongX, 1.2f);
    far = driver_.drive(race_);
  }
  EXPECT_EQ(far.throttle, 0.0f);
  EXPECT_GT(far.brake, 0.0f);
}

TEST_F(ReferenceDriverTest, AStyleThatTakesTheBendsHarderLetsOffLaterForTheHairpin) {
  // The last point along the straight at 130 km/h where each style still gives gas.
  auto last_gas = [&](ReferenceDriverStyle style) {
    ReferenceDriver driver(0, style);
    float last = 0;
    for (float x = 60; x <= 330; x += 5) {
      put(x, 200, kAlongX, 0.6f);
      if (driver.drive(race_).throttle > 0) last = x;
    }
    return last;
  };
  EXPECT_LT(last_gas({}), last_gas({.bend_yaw_share = 1.0f, .gas_slip = 0.1f}));
}

TEST_F(ReferenceDriverTest, BacksOffWhenStuckThenTriesAgainBesideTheCentreLine) {
  put(100, 200, kAlongX, 0.0f);
  DriverCommand command;
  int forward_steps = 0;
  for (; forward_steps < 200; ++forward_steps) {
    command = driver_.drive(race_);
    if (command.reverse) break;
  }
  EXPECT_GT(forward_steps, 60);  // a second without headway is not yet stuck
  ASSERT_TRUE(command.reverse);
  EXPECT_EQ(command.throttle, 0.0f);
  EXPECT_EQ(command.brake, 1.0f);
  // Still backing while the car has not gone far.
  put(98, 200, kAlongX, -0.05f);
  EXPECT_TRUE(driver_.drive(race_).reverse);
  // Backed off far enough: forward again, aiming to one side of the centre line.
  put(92, 200, kAlongX, 0.0f);
  command = driver_.drive(race_);
  EXPECT_FALSE(command.reverse);
  EXPECT_NE(command.steering, 0.0f);
}

TEST(DriverControllerInput, CarriesTheCommandOnAnAnalogControllerAndReversesOnTheBrake) {
  DriverCommand command;
  command.steering = -0.5f;
  command.throttle = 0.7f;
  RaceControllerInput input = driver_controller_input(command);
  EXPECT_TRUE(input.analog);
  EXPECT_EQ(input.steering, -0.5f);
  EXPECT_EQ(input.gas, 0.7f);
  EXPECT_EQ(input.brake, 0.0f);
  command.reverse = true;
  input = driver_controller_input(command);
  EXPECT_EQ(input.gas, 0.0f);
  EXPECT_EQ(input.brake, 1.0f);
}
