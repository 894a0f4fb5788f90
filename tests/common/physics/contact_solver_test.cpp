#include "common/physics/contact_solver.h"

#include <gtest/gtest.h>

#include "common/physics/contact_manifold.h"
#include "common/physics/convex_shapes.h"
#include "common/physics/rigid_body.h"

namespace {

// A unit-mass box falling at 1 m/s onto a static object, touching it at one point right under its
// centre, so that every row's inverse effective mass is exactly 1.
class ContactSolverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RigidBodyInfo info;
    info.mass = 1.0f;
    info.collision_shape = &box;
    box.calculate_local_inertia(1.0f, info.local_inertia);
    body.setup(info);
    body.linear_velocity = {0.0f, 0.0f, -1.0f, 0.0f};
    ground.collision_shape = &box;
    manifold.body0 = &body;
    manifold.body1 = &ground;
    manifold.point_count = 1;
    ManifoldPoint& p = manifold.points[0];
    p.normal_on_b = {0.0f, 0.0f, 1.0f, 0.0f};
    p.world_point_a = {0.0f, 0.0f, -0.5f, 0.0f};
    p.world_point_b = {0.0f, 0.0f, -0.5f, 0.0f};
    p.combined_friction = 0.5f;
  }
  void setup_with_distance(float distance) {
    manifold.points[0].distance = distance;
    ContactManifold* list[] = {&manifold};
    RigidBody* bodies[] = {&body};
    phys_solver_setup(&solver, bodies, 1, list, 1);
  }
  void TearDown() override { phys_solver_finish(&solver); }

  BoxShape box{{0.5f, 0.5f, 0.5f, 0.0f}};
  RigidBody body;
  CollisionObject ground;
  ContactManifold manifold;
  ContactSolver solver;
};

}  // namespace

TEST_F(ContactSolverTest, DistanceChoosesTheRowBranch) {
  struct Case {
    float distance;
    float rhs;
    float rhs_penetration;
  };
  // Approach speed 1 gives velocity error 1. Touching: no position term; shallow: erp 0.2 in rhs;
  // deep: erp 0.8 in the split-impulse term only; separated: the gap is subtracted.
  const Case cases[] = {
      {0.0f, 1.0f, 0.0f},
      {-0.01f, 1.0f + 0.01f * 59.999996f * 0.2f, 0.0f},
      {-0.05f, 1.0f, 0.05f * 59.999996f * 0.8f},
      {0.05f, 1.0f - 0.05f * 59.999996f, 0.0f},
  };
  for (const Case& c : cases) {
    setup_with_distance(c.distance);
    ASSERT_EQ(solver.contact_rows.size(), 1) << c.distance;
    ASSERT_EQ(solver.friction_rows.size(), 1) << c.distance;
    const SolverRow& row = solver.contact_rows[0];
    EXPECT_FLOAT_EQ(row.inverse_effective_mass, 1.0f);
    EXPECT_NEAR(row.rhs, c.rhs, 1e-5f) << c.distance;
    EXPECT_NEAR(row.rhs_penetration, c.rhs_penetration, 1e-5f) << c.distance;
    EXPECT_EQ(row.partner_index, 0);
    EXPECT_EQ(solver.friction_rows[0].partner_index, 0);
    phys_solver_finish(&solver);
  }
  setup_with_distance(0.11f);
  EXPECT_TRUE(solver.contact_rows.empty());
  // One shared fixed body for the static object, after the batch body.
  EXPECT_EQ(solver.bodies.size(), 2);
  EXPECT_EQ(solver.fixed_body_index, 1);
}

TEST_F(ContactSolverTest, FrictionWaitsForANormalImpulse) {
  body.linear_velocity = {2.0f, 0.0f, 0.0f, 0.0f};
  // A separated point: the contact row never pushes, so the friction row is never solved.
  setup_with_distance(0.05f);
  phys_solver_iteration(&solver, 0);
  EXPECT_EQ(solver.contact_rows[0].applied_impulse, 0.0f);
  EXPECT_EQ(solver.friction_rows[0].applied_impulse, 0.0f);
  phys_solver_finish(&solver);

  // Pressing into the ground: friction acts, bounded by μ × the normal impulse, against the slide.
  body.linear_velocity = {2.0f, 0.0f, -1.0f, 0.0f};
  setup_with_distance(0.0f);
  phys_solver_iterate(&solver);
  float normal = solver.contact_rows[0].applied_impulse;
  float lateral = solver.friction_rows[0].applied_impulse;
  EXPECT_GT(normal, 0.0f);
  EXPECT_NEAR(std::fabs(lateral), 0.5f * normal, 1e-5f);
  EXPECT_FLOAT_EQ(solver.friction_rows[0].direction_a.x, 1.0f);
  phys_solver_finish(&solver);
  EXPECT_EQ(manifold.points[0].applied_impulse, normal);
  EXPECT_EQ(manifold.points[0].applied_lateral_impulse, lateral);
  EXPECT_LT(body.linear_velocity.x, 2.0f);
}

TEST_F(ContactSolverTest, PersistingPointStartsAtEightyFivePercent) {
  manifold.points[0].applied_impulse = 2.0f;
  setup_with_distance(0.0f);
  EXPECT_FLOAT_EQ(solver.contact_rows[0].applied_impulse, 1.7f);
  EXPECT_FLOAT_EQ(solver.bodies[0].delta_linear_velocity.z, 1.7f);
  EXPECT_EQ(solver.friction_rows[0].applied_impulse, 0.0f);
  phys_solver_finish(&solver);
  manifold.points[0].applied_impulse = 0.0f;
  setup_with_distance(0.0f);
  EXPECT_EQ(solver.contact_rows[0].applied_impulse, 0.0f);
}

TEST_F(ContactSolverTest, DeepOverlapIsPushedOutWithoutVelocity) {
  body.linear_velocity = Vector3{};
  setup_with_distance(-0.05f);
  phys_solver_iterate(&solver);
  phys_solver_finish(&solver);
  // The split impulse moved the body up, but the body keeps no upward velocity from it.
  EXPECT_GT(body.world_transform.origin.z, 0.0f);
  EXPECT_NEAR(body.linear_velocity.z, 0.0f, 1e-6f);
  EXPECT_EQ(body.companion_id, -1);
}

TEST_F(ContactSolverTest, DeepOffCentrePointLiftsTheBodyAndTurnsItATenthAsMuch) {
  // A deep point x off the centre of the unit box (inverse inertia 6) is pushed out by the split
  // impulse P = 0.8 × depth / dt / (1 + 6 x²): the box rises by P · dt and turns about y by a tenth of
  // its turn velocity, 0.1 · 6 x · P · dt, without keeping any velocity.
  struct Case {
    float x, depth;
  };
  const Case cases[] = {{0.0f, 0.05f}, {0.25f, 0.05f}, {0.5f, 0.05f}, {0.25f, 0.2f}, {0.5f, 0.2f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "x " << c.x << " depth " << c.depth);
    body.set_world_transform(Transform{});
    body.linear_velocity = Vector3{};
    manifold.points[0].world_point_a = {c.x, 0.0f, -0.5f, 0.0f};
    manifold.points[0].world_point_b = {c.x, 0.0f, -0.5f + c.depth, 0.0f};
    setup_with_distance(-c.depth);
    phys_solver_iterate(&solver);
    phys_solver_finish(&solver);
    const float push = 0.8f * c.depth * 59.999996f / (1.0f + 6.0f * c.x * c.x);
    const float turn = 0.1f * 6.0f * c.x * push * kPhysStep;
    EXPECT_NEAR(body.world_transform.origin.z, push * kPhysStep, 1e-5f);
    // The x axis tips up by the turn: its z component is sin(turn).
    EXPECT_NEAR(body.world_transform.basis.rows[2].x, std::sin(turn), 1e-5f);
    EXPECT_NEAR(body.world_transform.basis.rows[0].z, -std::sin(turn), 1e-5f);
    EXPECT_NEAR(phys_length(body.linear_velocity), 0.0f, 1e-6f);
    EXPECT_NEAR(phys_length(body.angular_velocity), 0.0f, 1e-6f);
  }
}
