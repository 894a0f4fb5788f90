/*
 * Checks the vector, matrix, quaternion and transform helpers by identities rather than stored
 * results: a mapping is undone by its inverse, or one result is reached by two routes. A single
 * skewed, shifted pose feeds the transform and transpose tests. Tolerances absorb float rounding;
 * only component access and its untouched values are compared exactly.
 */
#include "common/physics/linear_math.h"

#include <gtest/gtest.h>

#include <cmath>

#include "common/physics/collision_shape.h"
#include "tests/common/physics/vector_checks.h"

namespace {

// The axis and origin have unequal, nonzero components, so a swapped axis or a transposed basis
// changes the results.
Transform sample_transform() {
  Transform t;
  t.basis = phys_quaternion_to_basis(phys_quaternion_from_axis_angle({1.0f, 2.0f, 3.0f}, 0.7f));
  t.origin = {4.0f, -5.0f, 6.0f};
  return t;
}

}  // namespace

TEST(LinearMath, TransformMapsPointsAndBack) {
  Transform t = sample_transform();
  Vector3 p = {0.5f, -1.5f, 2.0f};
  Vector3 q = phys_transform_point(t, p);
  expect_vec(phys_inverse_transform_point(t, q), p, 1e-5f);
  expect_vec(phys_transform_point(phys_inverse(t), q), p, 1e-5f);
  expect_vec(phys_transform_point(t * phys_inverse(t), p), p, 1e-5f);
  // Directions ignore the origin.
  expect_vec(phys_transform_direction(t, p), q - t.origin, 1e-5f);
}

TEST(LinearMath, TransposeTimesTakesWorldDirectionsIntoLocalAxes) {
  Matrix3x3 m = sample_transform().basis;
  Vector3 v = {1.0f, 2.0f, -3.0f};
  expect_vec(phys_transpose_times(m, v), phys_transpose(m) * v, 1e-6f);
  // Multiplying back restores v only because a rotation's transpose is its inverse; a scaled basis
  // would fail here.
  expect_vec(m * phys_transpose_times(m, v), v, 1e-5f);
}

TEST(LinearMath, QuaternionRotationAgreesWithItsBasis) {
  Quaternion a = phys_quaternion_from_axis_angle({0.0f, 0.0f, 1.0f}, 1.5707964f);
  // A quarter turn about z takes x to y.
  expect_vec(phys_quaternion_rotate(a, {1.0f, 0.0f, 0.0f}), {0.0f, 1.0f, 0.0f}, 1e-6f);
  Quaternion b = phys_quaternion_from_axis_angle({1.0f, 1.0f, 0.0f}, -0.4f);
  Vector3 v = {0.3f, -2.0f, 1.0f};
  // In a * b the right factor turns the vector first, hence b is the inner rotation.
  expect_vec(phys_quaternion_to_basis(a * b) * v, phys_quaternion_rotate(a, phys_quaternion_rotate(b, v)),
             1e-5f);
  // The basis does not depend on the quaternion's length.
  Quaternion scaled = {a.x * 3.0f, a.y * 3.0f, a.z * 3.0f, a.w * 3.0f};
  expect_vec(phys_quaternion_to_basis(scaled) * v, phys_quaternion_to_basis(a) * v, 1e-5f);
  EXPECT_NEAR(phys_length2(phys_normalized(scaled)), 1.0f, 1e-6f);
}

TEST(LinearMath, ComponentAccessByAxis) {
  Vector3 v = {1.0f, 2.0f, 3.0f};
  v[2] = 7.0f;
  EXPECT_EQ(v[0], 1.0f);
  EXPECT_EQ(v[1], 2.0f);
  EXPECT_EQ(v.z, 7.0f);
}

TEST(PhysPlaneSpace, GivesAUnitTangent) {
  struct Case {
    Vector3 normal;
    Vector3 tangent;
  };
  const float s = std::sqrt(0.5f);
  // For {0, 0.6, 0.8} the tangent is {0, -z, y} = {0, -0.8, 0.6}. For {0, s, s} it is {-y, x, 0} =
  // {-s, 0, 0}, scaled to length 1.
  const Case cases[] = {
      // mostly along z: built from y and z
      {{0.0f, 0.0f, 1.0f}, {0.0f, -1.0f, 0.0f}},
      {{0.0f, 0.6f, 0.8f}, {0.0f, -0.8f, 0.6f}},
      // otherwise from x and y
      {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}},
      {{0.0f, s, s}, {-1.0f, 0.0f, 0.0f}},  // |z| at the bound itself
  };
  for (const Case& c : cases) {
    Vector3 t = phys_plane_space(c.normal);
    expect_vec(t, c.tangent, 1e-6f);
    EXPECT_NEAR(phys_dot(t, c.normal), 0.0f, 1e-6f);
  }
}
