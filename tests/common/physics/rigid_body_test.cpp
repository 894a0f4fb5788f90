#include "common/physics/rigid_body.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "common/physics/convex_shapes.h"
#include "tests/support/log_capture.h"

namespace {

// The angle of the rotation that takes basis a to basis b.
float turned_angle(const Matrix3x3& a, const Matrix3x3& b) {
  Matrix3x3 relative = b * phys_transpose(a);
  float trace = relative.rows[0].x + relative.rows[1].y + relative.rows[2].z;
  return std::acos(std::fmin(1.0f, std::fmax(-1.0f, 0.5f * (trace - 1.0f))));
}

Transform rotated(const Vector3& axis, float angle) {
  Transform t;
  t.basis = phys_quaternion_to_basis(phys_quaternion_from_axis_angle(axis, angle));
  return t;
}

}  // namespace

TEST(PhysIntegrate, TurnAngleIsCappedInsideTheHalfAngleOnly) {
  struct Case {
    float speed;
    float expected;
  };
  // 47 rad/s is below a quarter turn per step; at 100 the half angle uses 47.12389 while ω keeps its
  // length, so the normalised rotation turns by about 1.4422 instead of 1.6667.
  for (Case c : {Case{47.0f, 0.78333f}, Case{100.0f, 1.4422f}}) {
    Vector3 omega = {0.0f, 0.0f, c.speed};
    Transform start;
    Transform end = phys_integrate_transform(start, Vector3{}, omega);
    EXPECT_NEAR(turned_angle(start.basis, end.basis), c.expected, 2e-3f) << c.speed;
  }
  // The origin moves by v·dt.
  Transform moved = phys_integrate_transform(Transform{}, {6.0f, 0.0f, -3.0f}, Vector3{});
  EXPECT_FLOAT_EQ(moved.origin.x, 6.0f * kPhysStep);
  EXPECT_FLOAT_EQ(moved.origin.z, -3.0f * kPhysStep);
}

TEST(PhysIntegrate, SlowRotationsUseTheTaylorFormContinuously) {
  // Just below and just above the switch the two forms agree, and a tiny rate turns by ω·dt.
  Vector3 axis = {0.6f, 0.0f, 0.8f};
  Transform below = phys_integrate_transform(Transform{}, Vector3{}, axis * 0.00099f);
  Transform above = phys_integrate_transform(Transform{}, Vector3{}, axis * 0.00101f);
  float angle_below = turned_angle(Matrix3x3(phys_identity_basis()), below.basis);
  float angle_above = turned_angle(Matrix3x3(phys_identity_basis()), above.basis);
  EXPECT_NEAR(phys_basis_to_quaternion(below).z, 0.8f * 0.00099f * kPhysStep * 0.5f, 1e-10f);
  EXPECT_NEAR(phys_basis_to_quaternion(above).z, 0.8f * 0.00101f * kPhysStep * 0.5f, 1e-10f);
  EXPECT_LE(angle_below, angle_above + 1e-6f);
}

TEST(PhysIntegrate, LongSpinsKeepTheBasisARotation) {
  Transform t;
  Vector3 omega = {3.0f, -2.0f, 5.0f};
  for (int i = 0; i < 5000; ++i) t = phys_integrate_transform(t, Vector3{}, omega);
  Quaternion q = phys_basis_to_quaternion(t);
  EXPECT_NEAR(phys_length2(q), 1.0f, 1e-5f);
  for (int r = 0; r < 3; ++r) {
    EXPECT_NEAR(phys_length(t.basis.rows[r]), 1.0f, 1e-5f);
    EXPECT_NEAR(phys_dot(t.basis.rows[r], t.basis.rows[(r + 1) % 3]), 0.0f, 1e-5f);
  }
}

TEST(PhysBasisToQuaternion, EveryBranchRoundTrips) {
  // A small angle takes the trace branch; half turns about x, y and z take each diagonal branch.
  const Vector3 axes[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}};
  for (const Vector3& axis : axes) {
    for (float angle : {0.3f, 3.0f}) {
      Transform t = rotated(axis, angle);
      Quaternion q = phys_basis_to_quaternion(t);
      EXPECT_NEAR(phys_length2(q), 1.0f, 1e-5f);
      Matrix3x3 back = phys_quaternion_to_basis(q);
      for (int r = 0; r < 3; ++r) {
        EXPECT_NEAR(back.rows[r].x, t.basis.rows[r].x, 1e-5f);
        EXPECT_NEAR(back.rows[r].y, t.basis.rows[r].y, 1e-5f);
        EXPECT_NEAR(back.rows[r].z, t.basis.rows[r].z, 1e-5f);
      }
    }
  }
}

TEST(RigidBodySetup, FillsTheBodyAndRefusesBadMasses) {
  BoxShape box({0.5f, 1.0f, 1.5f});
  RigidBodyInfo info;
  info.mass = 2.0f;
  info.collision_shape = &box;
  info.local_inertia = {4.0f, 0.0f, 0.5f};
  info.linear_damping = 1.5f;
  info.angular_damping = {-1.0f, 0.25f, 2.0f};
  RigidBody body;
  ASSERT_TRUE(body.setup(info));
  EXPECT_EQ(body.internal_type, kCollisionObjectRigidBody);
  EXPECT_FALSE(body.is_static());
  EXPECT_FLOAT_EQ(body.inverse_mass, 0.5f);
  // A zero inertia component stays locked.
  EXPECT_FLOAT_EQ(body.local_inverse_inertia.x, 0.25f);
  EXPECT_FLOAT_EQ(body.local_inverse_inertia.y, 0.0f);
  EXPECT_FLOAT_EQ(body.local_inverse_inertia.z, 2.0f);
  EXPECT_FLOAT_EQ(body.linear_damping, 1.0f);
  EXPECT_FLOAT_EQ(body.angular_damping.x, 0.0f);
  EXPECT_FLOAT_EQ(body.angular_damping.z, 1.0f);

  // The world inverse inertia follows the basis: a quarter turn about z swaps x and y.
  body.set_world_transform(rotated({0, 0, 1}, 1.5707964f));
  EXPECT_NEAR(body.world_inverse_inertia.rows[0].x, 0.0f, 1e-6f);
  EXPECT_NEAR(body.world_inverse_inertia.rows[1].y, 0.25f, 1e-6f);

  for (float mass :
       {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    LogCapture log;
    RigidBody bad;
    info.mass = mass;
    EXPECT_FALSE(bad.setup(info)) << mass;
    EXPECT_EQ(bad.inverse_mass, 0.0f);
    EXPECT_TRUE(log.contains("refused")) << mass;
  }
}
