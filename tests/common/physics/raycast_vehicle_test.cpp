/*
 * Checks a car whose wheels are rays with springs. Each test describes a car, puts it into a
 * PhysicsScenario with a plane, a ramp or a wall, and then takes one of two paths: it steps the
 * whole world to see how the car moves and settles, or it sets position and velocity by hand and
 * calls update_vehicle directly to read contact, spring length, force and spin before the rest of
 * a step acts. Expected values are mostly worked out from the car's description, so they follow
 * its defaults.
 */
#include "common/physics/raycast_vehicle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/support/physics_scenario.h"

namespace {

// Has to equal the gravity of the scenario's world. Divided by four wheels it gives the 5 in the
// name of the compression test.
constexpr float kGravity = 20.0f;

// Heights in these tests are those of the chassis origin, which is level with the wheels' hard
// points. At wheel_radius + rest_length the wheels therefore just touch a plane at z 0 with their
// springs uncompressed.
Vector3 above_origin(float z) { return {0.0f, 0.0f, z, 0.0f}; }

}  // namespace

TEST(RaycastVehicle, StaticCompressionIsFiveOverStiffnessForEveryMass) {
  for (float mass : {300.0f, 1000.0f, 1800.0f}) {
    TestCarDesc desc;
    desc.mass = mass;
    // Spring force grows with mass, so mass cancels out of the balance, but only below the force
    // limit. The heaviest car needs 1800 · 20 / 4 = 9000 per wheel, which the limit must allow.
    ASSERT_LE(5.0f * mass, desc.max_force);
    PhysicsScenario scenario;
    scenario.add_plane();
    TestCar* car = scenario.add_test_car(desc, above_origin(desc.wheel_radius + desc.rest_length), 0.3f);
    scenario.step(240);
    EXPECT_EQ(car->vehicle->wheels_in_contact, 4) << mass;
    for (const WheelInfo& wheel : car->vehicle->wheels) {
      // Each wheel carries a quarter of m·g: (rest − length) · k · m = m · g / 4.
      EXPECT_NEAR(desc.rest_length - wheel.suspension_length, kGravity / 4.0f / desc.stiffness, 2e-4f)
          << mass;
      EXPECT_NEAR(wheel.suspension_force, mass * kGravity / 4.0f, mass * 1e-3f) << mass;
    }
    EXPECT_NEAR(car->chassis->world_transform.origin.z, test_car_resting_height(desc), 1e-3f) << mass;
  }
}

TEST(RaycastVehicle, SettlingOscillationDecays) {
  TestCarDesc desc;
  PhysicsScenario scenario;
  scenario.add_plane();
  // Dropped from the uncompressed height: the springs overshoot, then settle.
  TestCar* car = scenario.add_test_car(desc, above_origin(desc.wheel_radius + desc.rest_length), 0.0f);
  float target = test_car_resting_height(desc);
  float first_second = 0.0f, second_second = 0.0f, third_second = 0.0f;
  for (int n = 0; n < 180; ++n) {
    scenario.step();
    float deviation = std::fabs(car->chassis->world_transform.origin.z - target);
    // One peak for each second of 60 steps: n 59 still counts for the first, n 60 for the second.
    float& peak = n < 60 ? first_second : n < 120 ? second_second : third_second;
    peak = std::fmax(peak, deviation);
    ASSERT_EQ(car->vehicle->wheels_in_contact, 4) << n;
  }
  EXPECT_GT(first_second, 0.05f);
  EXPECT_LT(second_second, 0.5f * first_second);
  EXPECT_LT(third_second, 0.5f * second_second);
}

TEST(RaycastVehicle, MissingRayLeavesTheRestLengthAndTheSpinDecays) {
  TestCarDesc desc;
  PhysicsScenario scenario;
  scenario.add_plane();
  TestCar* car = scenario.add_test_car(desc, above_origin(20.0f), 0.0f);
  // Set by hand as if the wheel had been rolling. The step adds it to rotation and then shrinks
  // it, hence 1 and 0.99 below.
  car->vehicle->wheels[0].delta_rotation = 1.0f;
  scenario.step();
  const WheelInfo& wheel = car->vehicle->wheels[0];
  EXPECT_FALSE(wheel.in_contact);
  EXPECT_EQ(wheel.suspension_length, desc.rest_length);
  EXPECT_EQ(wheel.suspension_force, 0.0f);
  EXPECT_EQ(wheel.clipped_inv_contact_dot, 1.0f);
  EXPECT_FLOAT_EQ(wheel.contact_normal.z, 1.0f);
  EXPECT_FLOAT_EQ(wheel.rotation, 1.0f);
  EXPECT_FLOAT_EQ(wheel.delta_rotation, 0.99f);
  EXPECT_EQ(car->vehicle->wheels_in_contact, 0);
  // The wheel hangs at its rest length below the hard point.
  EXPECT_NEAR(wheel.world_transform.origin.z, car->chassis->world_transform.origin.z - desc.rest_length,
              1e-4f);
}

TEST(RaycastVehicle, SpringNeverPulls) {
  TestCarDesc desc;
  PhysicsScenario scenario;
  scenario.add_plane();
  TestCar* car =
      scenario.add_test_car(desc, above_origin(desc.wheel_radius + desc.rest_length - 0.01f), 0.0f);
  // Lifting fast: the damping outweighs the small compression, which would pull the chassis down.
  car->chassis->linear_velocity = {0.0f, 0.0f, 3.0f, 0.0f};
  car->vehicle->update_vehicle(scenario.world);
  for (const WheelInfo& wheel : car->vehicle->wheels) {
    EXPECT_TRUE(wheel.in_contact);
    EXPECT_GT(wheel.suspension_relative_velocity, 0.0f);
    EXPECT_EQ(wheel.suspension_force, 0.0f);
  }
  // The speed stays exactly 3 because a zero force adds no impulse; gravity isn't part of
  // update_vehicle.
  EXPECT_EQ(car->chassis->linear_velocity.z, 3.0f);
}

TEST(RaycastVehicle, TravelLimitsTheSpringEvenAtTheRayStart) {
  TestCarDesc desc;
  PhysicsScenario scenario;
  scenario.add_plane();
  // Hard points almost on the ground.
  TestCar* car = scenario.add_test_car(desc, above_origin(0.01f), 0.0f);
  car->vehicle->update_vehicle(scenario.world);
  for (const WheelInfo& wheel : car->vehicle->wheels) {
    EXPECT_TRUE(wheel.in_contact);
    // The ground is only 0.01 below the hard points, so the length stops at rest_length minus the
    // travel, which is given in centimetres.
    EXPECT_FLOAT_EQ(wheel.suspension_length, desc.rest_length - desc.travel_cm * 0.01f);
    EXPECT_LE(wheel.suspension_force, desc.max_force);
  }
}

TEST(RaycastVehicle, VerticalOnlyPushesStraightUpOnASlope) {
  for (bool vertical_only : {true, false}) {
    TestCarDesc desc;
    PhysicsScenario scenario;
    // A 20° ramp rising along +y.
    float s = std::sin(0.35f), c = std::cos(0.35f);
    scenario.add_mesh(
        {{-20, -20 * c, -20 * s}, {20, -20 * c, -20 * s}, {20, 20 * c, 20 * s}, {-20, 20 * c, 20 * s}},
        {0, 1, 2, 0, 2, 3});
    TestCar* car =
        scenario.add_test_car(desc, above_origin(desc.wheel_radius + desc.rest_length - 0.1f), 0.0f);
    // Switches between pushing along the world's up axis and along the contact normal, here (0,
    // −s, c).
    car->vehicle->vertical_only = vertical_only;
    car->vehicle->update_vehicle(scenario.world);
    ASSERT_EQ(car->vehicle->wheels[0].in_contact, true);
    const Vector3& v = car->chassis->linear_velocity;
    EXPECT_GT(v.z, 0.0f);
    if (vertical_only) {
      EXPECT_EQ(v.x, 0.0f);
      EXPECT_EQ(v.y, 0.0f);
    } else {
      // Along the ramp's normal, which leans toward −y.
      EXPECT_LT(v.y, -0.01f);
    }
  }
}

TEST(RaycastVehicle, TriggerInFrontOfTheGroundCountsAsAMiss) {
  TestCarDesc desc;
  PhysicsScenario scenario;
  scenario.add_plane();
  Transform gate;
  gate.origin = {0.0f, 0.0f, 0.35f, 0.0f};
  CollisionObject* trigger = scenario.add_static_box({5.0f, 5.0f, 0.05f, 0.0f}, gate);
  // The ray's nearest hit decides the outcome. At resting height the wheels would otherwise reach
  // the plane, but the trigger above it is hit first, and as it has no contact response the spring
  // gets no support.
  trigger->collision_flags |= kCollisionFlagNoContactResponse;
  TestCar* car = scenario.add_test_car(desc, above_origin(test_car_resting_height(desc)), 0.0f);
  car->vehicle->update_vehicle(scenario.world);
  for (const WheelInfo& wheel : car->vehicle->wheels) {
    EXPECT_FALSE(wheel.in_contact);
    EXPECT_EQ(wheel.suspension_length, desc.rest_length);
    EXPECT_EQ(wheel.suspension_force, 0.0f);
  }
}

TEST(RaycastVehicle, WheelsSpinWithTheGroundSpeed) {
  TestCarDesc desc;
  PhysicsScenario scenario;
  scenario.add_plane();
  TestCar* car = scenario.add_test_car(desc, above_origin(test_car_resting_height(desc)), 0.0f);
  car->chassis->linear_velocity = {0.0f, 6.0f, 0.0f, 0.0f};
  car->vehicle->update_vehicle(scenario.world);
  const WheelInfo& wheel = car->vehicle->wheels[0];
  // At 6 units per second one 1/60 step covers 0.1, and dividing by the radius gives the angle.
  // The rotation takes the full turn; the 0.99 decay only affects what is kept for the next
  // update.
  EXPECT_NEAR(wheel.rotation, 6.0f / 60.0f / desc.wheel_radius, 1e-5f);
  EXPECT_NEAR(wheel.delta_rotation, 0.99f * 6.0f / 60.0f / desc.wheel_radius, 1e-5f);
  // The drawn wheel is placed before the rays, so it shows the spring of the previous update.
  car->vehicle->update_vehicle(scenario.world);
  EXPECT_NEAR(wheel.world_transform.origin.z, wheel.hard_point_ws.z - wheel.suspension_length, 1e-5f);
}

TEST(RaycastVehicle, SteepHitGetsTheLargestSpringFactorAndNoDamping) {
  TestCarDesc desc;
  PhysicsScenario scenario;
  // An 85° wall, its normal nearly horizontal, crossing the front wheels' rays 0.3 below the hard points.
  float s = std::sin(1.4835299f), c = std::cos(1.4835299f);
  // Places the wall so that it lies 0.3 below z 0 at the front wheels: its slope is s / c, so a
  // shift of 0.3 · c / s along y lowers it by 0.3 there.
  float y0 = desc.wheel_front_y + 0.3f * c / s;
  scenario.add_mesh({{-20, y0 - 20 * c, -20 * s},
                     {20, y0 - 20 * c, -20 * s},
                     {20, y0 + 20 * c, 20 * s},
                     {-20, y0 + 20 * c, 20 * s}},
                    {0, 1, 2, 0, 2, 3});
  TestCar* car = scenario.add_test_car(desc, above_origin(0.0f), 0.0f);
  car->chassis->linear_velocity = {0.0f, 0.0f, -2.0f, 0.0f};
  car->vehicle->update_vehicle(scenario.world);
  const WheelInfo& wheel = car->vehicle->wheels[0];
  ASSERT_TRUE(wheel.in_contact);
  // The dot is −cos 85° ≈ −0.087. Its inverse would be about 11.5 in size, so the factor is held
  // at 10, the value reached at −0.1, and the spring speed is set to 0 although the car is falling
  // at 2.
  EXPECT_GE(phys_dot(wheel.contact_normal, wheel.direction_ws), -0.1f);
  EXPECT_EQ(wheel.clipped_inv_contact_dot, 10.0f);
  EXPECT_EQ(wheel.suspension_relative_velocity, 0.0f);
}

TEST(RaycastVehicle, TiltedCarRocksBackToLevel) {
  // Released 4° off level on its springs: the wheels on the low side push harder and turn it back.
  struct Case {
    const char* name;
    Vector3 axis;
  };
  const Case cases[] = {
      {"rolled", {0.0f, 1.0f, 0.0f, 0.0f}},
      {"pitched", {1.0f, 0.0f, 0.0f, 0.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestCarDesc desc;
    PhysicsScenario scenario;
    scenario.add_plane();
    TestCar* car = scenario.add_test_car(desc, above_origin(test_car_resting_height(desc)), 0.0f);
    Transform tilted = car->chassis->world_transform;
    tilted.basis = phys_quaternion_to_basis(phys_quaternion_from_axis_angle(c.axis, 0.07f));
    // Goes through the setter and not straight to the basis, since the body's world inverse
    // inertia has to follow the turn.
    car->chassis->set_world_transform(tilted);
    // The tilt as the chassis up axis leaning away from the world's.
    auto tilt = [&] {
      const Matrix3x3& b = car->chassis->world_transform.basis;
      // The z entries of the first two rows are the horizontal part of the up axis, so the result
      // is the sine of the tilt: about 0.0699 at release.
      return std::hypot(b.rows[0].z, b.rows[1].z);
    };
    float first_half = 0.0f, second_half = 0.0f;
    for (int n = 0; n < 60; ++n) {
      scenario.step();
      (n < 30 ? first_half : second_half) = std::fmax(n < 30 ? first_half : second_half, tilt());
      ASSERT_EQ(car->vehicle->wheels_in_contact, 4) << n;
    }
    EXPECT_LT(first_half, 0.07f);
    EXPECT_LT(second_half, 0.25f * 0.07f);
    scenario.step(60);
    EXPECT_LT(tilt(), 0.002f);
  }
}

TEST(RaycastVehicle, DampingActsInTheDirectionTheSpringMoves) {
  // Released 10 cm above its resting height, the car sinks (the springs compress), then rises back.
  struct Case {
    const char* name;
    float compression, relaxation;
    float deepest_below, deepest_below_max;  // the lowest point under the resting height, bounds
  };
  const Case cases[] = {
      // Lightly damped going down, it swings far under; heavily damped coming up, it creeps back.
      {"soft compression, stiff relaxation", 0.5f, 6.0f, 0.05f, 0.1f},
      // Heavily damped going down, it settles onto its resting height from above.
      {"stiff compression, soft relaxation", 6.0f, 0.5f, 0.0f, 0.005f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestCarDesc desc;
    desc.damping_compression = c.compression;
    desc.damping_relaxation = c.relaxation;
    PhysicsScenario scenario;
    scenario.add_plane();
    const float rest = test_car_resting_height(desc);
    TestCar* car = scenario.add_test_car(desc, above_origin(rest + 0.1f), 0.0f);
    float deepest = 0.0f;
    // Stays 0 if the car never dips below its resting height. The height it came down from would
    // then still be in above_after_deepest, so the overshoot check is skipped.
    int deepest_step = 0;
    float above_after_deepest = 0.0f;
    for (int n = 0; n < 120; ++n) {
      scenario.step();
      const float below = rest - car->chassis->world_transform.origin.z;
      if (below > deepest) {
        deepest = below;
        deepest_step = n;
        // A new lowest point starts the search for an overshoot again, so the height before the
        // dip doesn't count.
        above_after_deepest = 0.0f;
      }
      above_after_deepest = std::fmax(above_after_deepest, -below);
    }
    EXPECT_GE(deepest, c.deepest_below);
    EXPECT_LE(deepest, c.deepest_below_max);
    // Neither overshoots back above its resting height.
    if (deepest_step > 0) {
      EXPECT_LT(above_after_deepest, 0.005f);
    }
    EXPECT_NEAR(car->chassis->world_transform.origin.z, rest, 1e-3f);
  }
}
