// Jumps and landings of a driven car on the ground plane and on triangle-mesh decks: the car comes down
// on its wheels, its suspension rays start above the ground again, and it drives on.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "common/physics/rigid_body.h"
#include "common/race_car/car_chassis_exchange.h"
#include "tests/support/angles.h"
#include "tests/support/physics_scenario.h"

namespace {

// A road-like strip of 4 × 2-unit cells, two triangles each, over x in ±10, rising evenly from height
// z0 at y0 to z1 at y1.
void add_strip(PhysicsScenario& scenario, float y0, float z0, float y1, float z1) {
  const int columns = 5;
  const int rows = static_cast<int>(std::ceil((y1 - y0) / 2.0f));
  std::vector<Vector3> vertices;
  for (int r = 0; r <= rows; ++r) {
    float f = static_cast<float>(r) / static_cast<float>(rows);
    for (int c = 0; c <= columns; ++c)
      vertices.push_back({-10.0f + 4.0f * c, y0 + (y1 - y0) * f, z0 + (z1 - z0) * f, 0.0f});
  }
  std::vector<uint16_t> indices;
  auto at = [&](int r, int c) { return static_cast<uint16_t>(r * (columns + 1) + c); };
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      indices.insert(indices.end(), {at(r, c), at(r, c + 1), at(r + 1, c + 1)});
      indices.insert(indices.end(), {at(r, c), at(r + 1, c + 1), at(r + 1, c)});
    }
  }
  scenario.add_mesh(vertices, indices);
}

// The lowest suspension hard point above the ground level.
float lowest_hard_point(const TestCar& car, float ground) {
  float lowest = 1e9f;
  for (const WheelInfo& wheel : car.vehicle->wheels)
    lowest = std::fmin(lowest, wheel.hard_point_ws.z - ground);
  return lowest;
}

// A car heading along +y with its chassis `above` its resting height over the ground level, moving at
// the speeds in m/s, in the chassis and in the car model alike.
TestCar* add_moving_car(PhysicsScenario& scenario, float ground, float above, float forward, float sink) {
  const TestCarDesc desc;
  TestCar* car =
      scenario.add_test_car(desc, {0.0f, 0.0f, ground + test_car_resting_height(desc) + above, 0.0f}, 0.0f);
  car->chassis->linear_velocity = {0.0f, forward, -sink, 0.0f};
  car->model.speed = forward / 60.0f;
  car->model.velocity[1] = forward / 60.0f;
  return car;
}

void drive_for(PhysicsScenario& scenario, TestCar* car, int steps) {
  CarStepInput input = test_car_running_input();
  input.gas = true;
  for (int n = 0; n < steps; ++n) {
    scenario.drive(car, input);
    scenario.step();
  }
}

// After a landing: on its four wheels on the ground at that height, level, heading still along +y,
// and then driving on along it.
void expect_drives_on(PhysicsScenario& scenario, TestCar* car, float ground) {
  const TestCarDesc& desc = car->desc;
  const Transform& pose = car->chassis->world_transform;
  EXPECT_EQ(car->vehicle->wheels_in_contact, 4);
  EXPECT_GT(pose.basis.rows[2].z, 0.99f) << "not upright";
  EXPECT_GT(lowest_hard_point(*car, ground), desc.wheel_radius) << "rays start too low";
  EXPECT_NEAR(pose.origin.z - ground, test_car_resting_height(desc), 0.1f);
  EXPECT_LT(std::fabs(race_heading_of(*car->chassis)), 5.0f * kDegree);
  float y = pose.origin.y;
  drive_for(scenario, car, 120);
  EXPECT_EQ(car->vehicle->wheels_in_contact, 4);
  EXPECT_GT(pose.origin.y - y, 2.0f);
  EXPECT_GT(car->model.speed, 0.0f);
  EXPECT_NEAR(pose.origin.z - ground, test_car_resting_height(desc), 0.1f);
}

}  // namespace

TEST(CarLanding, ComesDownOnItsWheelsAndDrivesOn) {
  constexpr float kDeckHeight = 6.0f;
  struct Case {
    const char* name;
    bool deck;      // a mesh deck over the plane, else the plane alone
    float drop;     // chassis height above its resting height at release
    float forward;  // m/s along the heading at release
    float sink;     // m/s downward at release
  };
  const Case cases[] = {
      {"0.9 m onto the plane", false, 0.9f, 0.0f, 0.0f},
      {"0.9 m onto the plane at speed", false, 0.9f, 20.0f, 0.0f},
      {"1.5 m onto the plane", false, 1.5f, 0.0f, 0.0f},
      {"2 m onto the plane at speed", false, 2.0f, 20.0f, 0.0f},
      {"5 m onto the plane at speed", false, 5.0f, 25.0f, 0.0f},
      {"0.9 m onto the deck", true, 0.9f, 0.0f, 0.0f},
      {"2 m onto the deck at speed", true, 2.0f, 20.0f, 0.0f},
      {"fast landing on the deck", true, 1.0f, 20.0f, 12.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PhysicsScenario scenario;
    scenario.add_plane();
    const float ground = c.deck ? kDeckHeight : 0.0f;
    if (c.deck) add_strip(scenario, -20.0f, kDeckHeight, 400.0f, kDeckHeight);
    TestCar* car = add_moving_car(scenario, ground, c.drop, c.forward, c.sink);
    drive_for(scenario, car, 180);
    expect_drives_on(scenario, car, ground);
  }
}

TEST(CarLanding, JumpsOffARampOrADeckAndLandsOnItsWheels) {
  struct Case {
    const char* name;
    float takeoff_height;  // a deck from y −20 to 30 at this height, or a ramp up to it
    bool ramp;             // the plane from y −20 to 10, then a ramp up to the take-off at y 30
    float landing_height;  // after a gap of 10: a deck at this height, or the plane when 0
    float forward;         // m/s
  };
  const Case cases[] = {
      {"off a deck onto the plane", 3.0f, false, 0.0f, 25.0f},
      {"off a deck onto a lower deck", 4.0f, false, 1.5f, 25.0f},
      {"over a ramp onto the plane", 2.0f, true, 0.0f, 28.0f},
      {"over a ramp onto a deck", 2.0f, true, 1.0f, 28.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PhysicsScenario scenario;
    scenario.add_plane();
    if (c.ramp) {
      add_strip(scenario, 10.0f, 0.0f, 30.0f, c.takeoff_height);
    } else {
      add_strip(scenario, -20.0f, c.takeoff_height, 30.0f, c.takeoff_height);
    }
    if (c.landing_height > 0.0f) add_strip(scenario, 40.0f, c.landing_height, 400.0f, c.landing_height);
    TestCar* car = add_moving_car(scenario, c.ramp ? 0.0f : c.takeoff_height, 0.0f, c.forward, 0.0f);
    bool flew = false;
    for (int n = 0; n < 240; ++n) {
      drive_for(scenario, car, 1);
      flew = flew || car->vehicle->wheels_in_contact == 0;
    }
    EXPECT_TRUE(flew);
    EXPECT_GT(car->chassis->world_transform.origin.y, 45.0f);
    expect_drives_on(scenario, car, c.landing_height);
  }
}
