// Whole-world scenarios through the headless harness: gravity added each step as the race does.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "common/physics/collision_dispatcher.h"
#include "common/physics/dynamics_world.h"
#include "tests/support/physics_scenario.h"

namespace {

constexpr float kGravity = -20.0f;

// The point transform of the result turns a point about the world x axis and then adds the origin.
// For a positive angle the +y side rises.
Transform tilted_about_x(float angle, const Vector3& origin) {
  Transform t;
  t.basis = phys_quaternion_to_basis(phys_quaternion_from_axis_angle({1.0f, 0.0f, 0.0f}, angle));
  t.origin = origin;
  return t;
}

// Two triangles: a square of the given half size, tilted about x.
void add_square(PhysicsScenario& scenario, float half, float tilt, float friction) {
  Transform t = tilted_about_x(tilt, Vector3{});
  std::vector<Vector3> corners;
  for (Vector3 c :
       {Vector3{-half, -half, 0}, Vector3{half, -half, 0}, Vector3{half, half, 0}, Vector3{-half, half, 0}}) {
    corners.push_back(phys_transform_point(t, c));
  }
  // Both triangles use the diagonal from corner 0 to corner 2 and wind the same way, so their
  // normals agree.
  scenario.add_mesh(corners, {0, 1, 2, 0, 2, 3}, friction);
}

}  // namespace

TEST(DynamicsScenario, FreeFallFollowsTheStepFormulaAndDampingItsFactor) {
  PhysicsScenario scenario;
  const float z0 = 100.0f;
  RigidBody* falling = scenario.add_box(kUnitBox, 1.0f, at(0, 0, z0));
  // The last argument is the damping of 0.3, which leaves the 0.7 that the factor below is built
  // from. The mass of 3 must not change the fall.
  RigidBody* damped = scenario.add_box(kUnitBox, 3.0f, at(10, 0, z0), 0.5f, 0.3f);
  const double dt = kPhysStep;
  const float factor = std::pow(0.7f, kPhysStep);
  float damped_vz = 0.0f;
  for (int n = 1; n <= 120; ++n) {
    scenario.step();
    double v = n * kGravity * dt;
    // The velocity is updated before the position, so the drop is the sum of the velocities 1 to
    // n, which gives n(n + 1)/2 rather than n²/2. At step 120 the speed is -40 and z is about
    // 59.67, where the continuous formula would give 60.
    double z = z0 + kGravity * dt * dt * n * (n + 1) / 2.0;
    ASSERT_NEAR(falling->linear_velocity.z, v, 1e-5 * std::fabs(v)) << n;
    ASSERT_NEAR(falling->world_transform.origin.z, z, 1e-6 * z0) << n;
    // Damping scales the velocity by (1 − d)^(1/60) before the step's gravity impulse is added.
    damped_vz = damped_vz * factor + kGravity * kPhysStep;
    ASSERT_NEAR(damped->linear_velocity.z, damped_vz, 1e-5f * std::fabs(damped_vz)) << n;
  }
  EXPECT_EQ(falling->world_transform.origin.x, 0.0f);
}

// Two boxes fly at each other without gravity, so total momentum must hold on each step, and
// kinetic energy may fall but not rise.
TEST(DynamicsScenario, ImpactsKeepMomentumAndNeverGainEnergy) {
  struct Case {
    const char* name;
    float offset_y;  // off-centre hits turn the boxes
  };
  for (Case c : {Case{"head-on", 0.0f}, Case{"off-centre", 0.6f}}) {
    PhysicsScenario scenario(kZeroGravity);
    RigidBody* a = scenario.add_box(kUnitBox, 1.0f, at(-2, 0, 0));
    // The faces start 3 apart and close at 8, so they meet after about 23 of the 120 steps. An
    // offset of 0.6 in y still leaves 0.4 of the faces overlapping.
    RigidBody* b = scenario.add_box(kUnitBox, 2.0f, at(2, c.offset_y, 0.1f));
    a->linear_velocity = {5.0f, 0.0f, 0.0f, 0.0f};
    b->linear_velocity = {-3.0f, 0.0f, 0.0f, 0.0f};
    Vector3 p0 = scenario.momentum();
    // The net momentum is only 5 - 6 = -1 in x and zero in y and z, so the tolerance is taken from
    // the summed magnitudes instead.
    double scale = 5.0 + 6.0;  // sum of |m·v|
    double energy = scenario.kinetic_energy();
    bool touched = false;
    for (int n = 0; n < 120; ++n) {
      scenario.step();
      Vector3 p = scenario.momentum();
      ASSERT_NEAR(p.x, p0.x, 1e-5 * scale) << c.name << " step " << n;
      ASSERT_NEAR(p.y, p0.y, 1e-5 * scale) << c.name << " step " << n;
      ASSERT_NEAR(p.z, p0.z, 1e-5 * scale) << c.name << " step " << n;
      double now = scenario.kinetic_energy();
      ASSERT_LE(now, energy * (1.0 + 1e-5)) << c.name << " step " << n;
      // Each step is compared with the one before it, so energy lost in the impact cannot come
      // back later unnoticed.
      energy = now;
      touched = touched || !phys_dispatcher->manifolds.empty();
    }
    EXPECT_TRUE(touched) << c.name;
    // The centres no longer close in on each other.
    Vector3 apart = a->world_transform.origin - b->world_transform.origin;
    // The rate at which the distance shrinks, positive while closing. At the start apart is about
    // (-4, 0, 0) and the relative velocity (8, 0, 0), which gives +8.
    float approach = -phys_dot(apart, a->linear_velocity - b->linear_velocity) / phys_length(apart);
    EXPECT_LT(approach, 0.05f) << c.name;
  }
}

TEST(DynamicsScenario, BoxSettlesWithoutBounceThenSleeps) {
  struct Case {
    const char* name;
    bool mesh;
  };
  for (Case c : {Case{"plane", false}, Case{"two-triangle mesh", true}}) {
    PhysicsScenario scenario;
    if (c.mesh) {
      add_square(scenario, 5.0f, 0.0f, 0.5f);
    } else {
      scenario.add_plane();
    }
    // The box drops 0.1 onto the ground. At this x and y its footprint crosses the diagonal of the
    // square, so on the mesh it has to rest on both triangles at once.
    RigidBody* box = scenario.add_box(kUnitBox, 1.0f, at(0.2f, -0.3f, 0.6f));
    bool touched = false;
    for (int n = 0; n < 90; ++n) {
      scenario.step();
      float gap = box->world_transform.origin.z - 0.5f;
      // Latches at the first near contact. From then on the gap may shrink into a slight overlap
      // but may not grow past 0.005 again.
      touched = touched || gap < 0.005f;
      // Once down it is eased out of the overlap but never leaves the ground.
      if (touched) {
        ASSERT_LE(gap, 0.005f) << c.name << ": bounced at step " << n;
      }
    }
    float gap = box->world_transform.origin.z - 0.5f;
    EXPECT_GE(gap, -0.02f) << c.name;
    EXPECT_LE(gap, 0.005f) << c.name;
    // This entry is the cosine of the box's tilt, so 1 means that it lies flat.
    EXPECT_NEAR(box->world_transform.basis.rows[2].z, 1.0f, 1e-4f) << c.name;
    scenario.step(120);
    EXPECT_EQ(box->activation_state, kActivationSleeping) << c.name;
  }
}

TEST(DynamicsScenario, ThreeStackedBoxesStandForTenSeconds) {
  PhysicsScenario scenario;
  scenario.add_plane();
  std::vector<RigidBody*> stack;
  // The centres sit at 0.5, 1.5 and 2.5, so the faces touch exactly and the stack starts with
  // neither a gap nor an overlap.
  for (int i = 0; i < 3; ++i) stack.push_back(scenario.add_box(kUnitBox, 1.0f, at(0, 0, 0.5f + 1.0f * i)));
  scenario.step(600);
  for (int i = 0; i < 3; ++i) {
    const Transform& t = stack[i]->world_transform;
    EXPECT_NEAR(t.origin.x, 0.0f, 0.02f) << i;
    EXPECT_NEAR(t.origin.y, 0.0f, 0.02f) << i;
    EXPECT_NEAR(t.origin.z, 0.5f + 1.0f * i, 0.03f) << i;
    EXPECT_GT(t.basis.rows[2].z, 0.999f) << i;
  }
}

TEST(DynamicsScenario, SlopeFrictionDecidesSlidingOrHolding) {
  // A unit box on a 30° slope (tan 0.577) of friction 1, so the contact's friction is the box's. Below
  // tan 30° it slides with g (sin 30° − μ cos 30°); above it, it holds. It never sleeps, so that a slow
  // slide is not put to rest.
  struct Case {
    const char* name;
    bool mesh;  // a two-triangle mesh, else a static box
    float friction;
  };
  const Case cases[] = {
      {"box slope, slippery", false, 0.25f},           {"box slope, just below tan 30°", false, 0.55f},
      {"box slope, just above tan 30°", false, 0.62f}, {"box slope, rough", false, 1.0f},
      {"mesh slope, slippery", true, 0.25f},           {"mesh slope, rough", true, 1.0f},
  };
  const float slope = 0.5235988f;
  // A positive turn about x raises the +y side, so downhill points to -y and -z. It has unit
  // length, so a dot product with it gives the speed or distance along the slope.
  const Vector3 downhill = {0.0f, -std::cos(slope), -std::sin(slope), 0.0f};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PhysicsScenario scenario;
    if (c.mesh) {
      add_square(scenario, 40.0f, slope, 1.0f);
    } else {
      Transform ground = tilted_about_x(slope, Vector3{});
      // Sinks the box by its half thickness along its own normal, which puts the top face through
      // the origin, on the same plane as the mesh slope.
      ground.origin = phys_transform_point(ground, {0.0f, 0.0f, -0.5f});
      scenario.add_static_box({20.0f, 60.0f, 0.5f, 0.0f}, ground, 1.0f);
    }
    Transform placed = tilted_about_x(slope, Vector3{});
    // Lifted by half its size along the slope's normal, so the lower face starts exactly on the
    // surface.
    placed.origin = phys_transform_point(placed, {0.0f, 0.0f, 0.5f});
    RigidBody* box = scenario.add_box(kUnitBox, 1.0f, placed, c.friction);
    box->linear_sleeping_threshold = 0.0f;
    box->angular_sleeping_threshold = 0.0f;
    const Vector3 start = box->world_transform.origin;
    // The first second is left out of the measured acceleration, so that the build-up of the
    // contact does not distort it.
    scenario.step(60);
    const Vector3 settled = box->world_transform.origin;
    const float v0 = phys_dot(box->linear_velocity, downhill);
    scenario.step(120);
    // The 120 steps last two seconds, hence the division by 2.
    const float acceleration = (phys_dot(box->linear_velocity, downhill) - v0) / 2.0f;
    // With friction 0.25 this is about 5.67 and with 0.55 about 0.47, so the box slides. With 0.62
    // it is about -0.74, so friction can hold the box and the other branch applies.
    const float kinetic = -kGravity * (std::sin(slope) - c.friction * std::cos(slope));
    if (kinetic > 0.0f) {
      EXPECT_NEAR(acceleration, kinetic, 0.1f * kinetic);
      // The distance after all 180 steps is a·t²/2 with t = 3, less a tenth. At 5.67 the box
      // slides about 25.5, which keeps it on both kinds of slope.
      EXPECT_GT(phys_dot(box->world_transform.origin - start, downhill), 0.5f * kinetic * 9.0f * 0.9f);
    } else {
      // It may shift while its contact points build up; then it stands.
      EXPECT_LT(phys_length(settled - start), c.mesh ? 0.1f : 0.005f);
      EXPECT_LT(phys_length(box->world_transform.origin - settled), 0.005f);
    }
    EXPECT_NEAR(box->world_transform.basis.rows[2].z, std::cos(slope), 0.01f) << "tipped over";
  }
}

// A box at rest is put to sleep first and then struck from the side by a second box, which must
// both wake it and push it.
TEST(DynamicsScenario, SleepingBoxWakesWhenHit) {
  PhysicsScenario scenario;
  scenario.add_plane();
  RigidBody* sleeper = scenario.add_box(kUnitBox, 1.0f, at(0, 0, 0.5f));
  scenario.step(60);
  ASSERT_EQ(sleeper->activation_state, kActivationSleeping);
  Transform rested = sleeper->world_transform;
  // Added only once the sleeper is at rest. The faces are 2 apart, so at speed 8 the hit would
  // come after about 15 steps without friction, well inside the loop's 60.
  RigidBody* hammer = scenario.add_box(kUnitBox, 1.0f, at(-3, 0, 0.5f));
  hammer->linear_velocity = {8.0f, 0.0f, 0.0f, 0.0f};
  bool woke = false;
  for (int n = 0; n < 60 && !woke; ++n) {
    scenario.step();
    woke = sleeper->activation_state != kActivationSleeping;
  }
  EXPECT_TRUE(woke);
  // The loop ends on the step that wakes the box, so a few more are needed before the push shows
  // as a displacement.
  scenario.step(10);
  EXPECT_GT(sleeper->world_transform.origin.x, rested.origin.x + 0.05f);
}
