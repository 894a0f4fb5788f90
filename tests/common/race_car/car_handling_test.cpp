// The car model driving its chassis through the race's exchange: drifts through a corner, coasting
// across two surfaces, and a chassis heavier than the mass the model pushes.

#include <gtest/gtest.h>

#include <cmath>

#include "common/physics/rigid_body.h"
#include "tests/support/physics_scenario.h"

namespace {

constexpr float kKmhPerSpeed = 216.0f;
constexpr float kDegreesPerRadian = 57.29578f;

// A car settled on the plane, heading along +y at the speed, in 4th gear.
TestCar* add_moving_car(PhysicsScenario& scenario, const TestCarDesc& desc, float kmh) {
  scenario.add_plane();
  TestCar* car = scenario.add_test_car(desc, {0.0f, 0.0f, test_car_resting_height(desc), 0.0f}, 0.0f);
  scenario.step(10);
  const float speed = kmh / kKmhPerSpeed;
  car->chassis->linear_velocity = {0.0f, speed * 60.0f, 0.0f, 0.0f};
  car->model.speed = speed;
  car->model.velocity[1] = speed;
  car->model.gearbox.gear = 4;
  car->model.gearbox.rpm = car->model.gearbox.ratio[4] * kmh;
  return car;
}

struct Range {
  float low, high;
};

void expect_in(float value, Range range, const char* what) {
  EXPECT_GE(value, range.low) << what;
  EXPECT_LE(value, range.high) << what;
}

}  // namespace

TEST(CarHandling, DriftHeldThroughACorner) {
  // Full left lock held into a corner, on the gas or on the brake, then straight on the gas. The slide
  // factor grows while the car is thrown in and shrinks once the steering is let go; the ranges are the
  // model's handling with a margin of about a tenth.
  struct Case {
    const char* name;
    const char* surface;
    float kmh;
    bool brake;          // braking into the corner, else on the gas through it
    int corner;          // steps of full lock
    Range slip;          // degrees, at the corner's end
    Range kmh_out;       // at the corner's end
    float heading_out;   // radians turned by the corner's end, within 1 %
    Range straightened;  // steps after the corner until the slip is under 1°
  };
  const Case cases[] = {
      {"gas, asphalt", "asphalt", 100.0f, false, 90, {12.5f, 16.5f}, {95.0f, 99.5f}, 2.288f, {29, 39}},
      {"gas, gravel", "gravel", 100.0f, false, 90, {19.0f, 25.0f}, {94.5f, 99.0f}, 2.289f, {48, 62}},
      {"brake, asphalt", "asphalt", 130.0f, true, 60, {17.0f, 22.0f}, {56.0f, 61.0f}, 1.463f, {26, 34}},
      {"brake, gravel", "gravel", 130.0f, true, 60, {24.0f, 31.0f}, {56.0f, 61.0f}, 1.461f, {52, 66}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestCarDesc desc;
    PhysicsScenario scenario;
    TestCar* car = add_moving_car(scenario, desc, c.kmh);
    CarStepInput input = test_car_running_input(c.surface);
    int straightened = -1;
    for (int n = 0; n < c.corner + 120; ++n) {
      const bool cornering = n < c.corner;
      input.left = cornering;
      input.brake = cornering && c.brake;
      input.gas = !input.brake;
      scenario.drive(car, input);
      scenario.step();
      const CarDynamics& model = car->model;
      if (n == c.corner - 1) {
        expect_in(model.slip_angle * kDegreesPerRadian, c.slip, "slip angle");
        expect_in(model.speed * kKmhPerSpeed, c.kmh_out, "km/h");
        EXPECT_NEAR(model.heading, c.heading_out, 0.01f * c.heading_out);
      }
      if (!cornering && straightened < 0 && model.slip_angle * kDegreesPerRadian < 1.0f)
        straightened = n - c.corner;
    }
    expect_in(static_cast<float>(straightened), c.straightened, "steps to straighten");
    EXPECT_EQ(car->vehicle->wheels_in_contact, 4);
  }
}

TEST(CarHandling, CoastingLosesTheRollingOfEachSurface) {
  // Rolling without pedals from 100 km/h, half a second on each surface: each step keeps the surface's
  // rolling share of the speed, less at most its drag coefficient.
  struct Surface {
    const char* name;
    float rolling, drag;
  };
  struct Case {
    Surface first, second;
  };
  const Surface asphalt = {"asphalt", 0.995f, 0.0003f};
  const Surface gravel = {"gravel", 0.989f, 0.0009f};
  const Surface ice = {"ice", 0.995f, 0.0003f};
  const Surface grass = {"grass", 0.97f, 0.009f};
  const Case cases[] = {{asphalt, gravel}, {gravel, asphalt}, {ice, grass}};
  constexpr int kSteps = 30;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.first.name << " then " << c.second.name);
    TestCarDesc desc;
    PhysicsScenario scenario;
    TestCar* car = add_moving_car(scenario, desc, 100.0f);
    for (const Surface& surface : {c.first, c.second}) {
      SCOPED_TRACE(surface.name);
      const CarStepInput input = test_car_running_input(surface.name);
      const float before = car->model.speed;
      for (int n = 0; n < kSteps; ++n) {
        scenario.drive(car, input);
        scenario.step();
      }
      const float kept = car->model.speed / before;
      EXPECT_LE(kept, std::pow(surface.rolling, kSteps) * 1.0001f);
      EXPECT_GE(kept, std::pow(surface.rolling * (1.0f - surface.drag), kSteps) * 0.9999f);
    }
    EXPECT_EQ(car->vehicle->wheels_in_contact, 4);
  }
}

TEST(CarHandling, AHeavierChassisTakesAProportionallySmallerPush) {
  // The model's velocity change is an impulse for the car data's mass: a body heavier than that takes
  // a smaller share of it, a lighter one a larger share.
  for (float body_mass : {1000.0f, 2000.0f, 500.0f}) {
    SCOPED_TRACE(body_mass);
    TestCarDesc desc;
    desc.mass = body_mass;
    desc.chassis_mass = 1000.0f;
    desc.max_force = 12.0f * body_mass;  // as the default car: twelve times its weight in kg
    PhysicsScenario scenario;
    TestCar* car = add_moving_car(scenario, desc, 60.0f);
    CarStepInput input = test_car_running_input("gravel");
    input.gas = true;
    const float share = 1000.0f / body_mass;
    for (int n = 0; n < 120; ++n) {
      input.left = n < 60;
      const Vector3 before = car->chassis->linear_velocity;
      scenario.drive(car, input);
      ASSERT_EQ(car->vehicle->wheels_in_contact, 4) << n;
      const Vector3 change = car->chassis->linear_velocity - before;
      ASSERT_NEAR(change.x, car->model.velocity_change[0] * 60.0f * share, 1e-4f) << n;
      ASSERT_NEAR(change.y, car->model.velocity_change[1] * 60.0f * share, 1e-4f) << n;
      scenario.step();
    }
  }
}
