/*
 * Checks the convex shapes by worked values for supports, bounds, edges, preferred directions and
 * inertias, then by properties over random shapes. Much of it pins down where the 0.02 collision
 * margin is counted: boxes and cylinders shrink their core and get the margin back in their
 * bounds, while triangles, capsules and point clouds end up with bounds larger than the given
 * size. The random test ties the separate support functions together, since the virtual, batched
 * and by-type forms must agree.
 */
#include "common/physics/convex_shapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "tests/common/physics/vector_checks.h"

namespace {

void expect_identity_aabb(const CollisionShape& shape, const Vector3& expected_min,
                          const Vector3& expected_max) {
  Vector3 aabb_min, aabb_max;
  shape.get_aabb(phys_identity_transform(), aabb_min, aabb_max);
  expect_vec(aabb_min, expected_min);
  expect_vec(aabb_max, expected_max);
}

// Bits 0, 1 and 2 of k set the signs of x, y and z, a set bit meaning negative: k = 5 gives (−0.5,
// 0.5, −0.5).
std::vector<Vector3> unit_cube_corners() {
  std::vector<Vector3> corners;
  for (int k = 0; k < 8; ++k)
    corners.push_back({k & 1 ? -0.5f : 0.5f, k & 2 ? -0.5f : 0.5f, k & 4 ? -0.5f : 0.5f});
  return corners;
}

}  // namespace

TEST(BoxShape, WorkedValues) {
  BoxShape box({1.0f, 1.0f, 1.0f});
  EXPECT_FLOAT_EQ(box.half_extents.x, 0.98f);
  EXPECT_EQ(box.shape_type, kShapeBox);
  EXPECT_EQ(box.user_pointer, nullptr);
  EXPECT_EQ(box.user_index, -1);
  EXPECT_TRUE(box.is_convex());
  // The distance from the centre to the full corner (1, 1, 1), so it includes the margin.
  EXPECT_FLOAT_EQ(box.angular_motion_disc, std::sqrt(3.0f));
  expect_identity_aabb(box, {-1.0f, -1.0f, -1.0f}, {1.0f, 1.0f, 1.0f});
  expect_vec(box.local_support({1.0f, -1.0f, 0.0f}), {1.0f, -1.0f, 1.0f});
  // A negative zero counts as positive for the virtual support, as negative for the narrowphase's.
  expect_vec(box.local_support_without_margin({0.0f, 0.0f, -0.0f}), {0.98f, 0.98f, 0.98f});
  // With a zero component both corners reach equally far along the direction, so the two functions
  // differ in the vertex they pick, not in the support distance.
  expect_vec(phys_support_by_type(&box, {0.0f, 0.0f, -0.0f}), {0.98f, 0.98f, -0.98f});
}

TEST(BoxShape, WorldBoxUnderARotation) {
  BoxShape box({1.0f, 2.0f, 3.0f});
  Transform t;
  t.basis = phys_quaternion_to_basis(phys_quaternion_from_axis_angle({0.0f, 0.0f, 1.0f}, 1.5707964f));
  t.origin = {10.0f, 0.0f, 0.0f};
  Vector3 aabb_min, aabb_max;
  box.get_aabb(t, aabb_min, aabb_max);
  // A quarter turn about z swaps the x and y extents.
  expect_vec(aabb_min, {8.0f, -1.0f, -3.0f}, 1e-5f);
  // The tolerance is needed because the float angle is not exactly a quarter turn, which leaves
  // tiny off-axis terms in the basis.
  expect_vec(aabb_max, {12.0f, 1.0f, 3.0f}, 1e-5f);
}

TEST(BoxShape, IsInsideCountsTheBoundAsInside) {
  BoxShape box({1.0f, 1.0f, 1.0f});
  // Overwrites the shrunk extents so the faces lie at exactly 1. Then 1 + 0.5 equals 1.5 without
  // rounding, and the test really hits the bound.
  box.half_extents = {1.0f, 1.0f, 1.0f};
  EXPECT_TRUE(box.is_inside({1.5f, 0.0f, 0.0f}, 0.5f));
  EXPECT_FALSE(box.is_inside({1.5f, 0.0f, 0.0f}, 0.25f));
  EXPECT_TRUE(box.is_inside({0.0f, -1.5f, 0.0f}, 0.5f));
  EXPECT_FALSE(box.is_inside({0.0f, 0.0f, -1.6f}, 0.5f));
}

TEST(BoxShape, EdgesAndPreferredDirections) {
  BoxShape box({1.0f, 2.0f, 3.0f});
  Vector3 a, b;
  box.get_edge(0, a, b);
  // Corners come back at the full size given to the constructor, not at the stored half extents,
  // which are 0.02 smaller.
  expect_vec(a, {1.0f, 2.0f, 3.0f});
  expect_vec(b, {-1.0f, 2.0f, 3.0f});
  box.get_edge(11, a, b);
  expect_vec(a, {1.0f, -2.0f, -3.0f});
  expect_vec(b, {-1.0f, -2.0f, -3.0f});
  // Every edge joins two corners that differ on exactly one axis.
  for (int i = 0; i < 12; ++i) {
    box.get_edge(i, a, b);
    int differing = (a.x != b.x) + (a.y != b.y) + (a.z != b.z);
    EXPECT_EQ(differing, 1) << "edge " << i;
  }
  // One past the last edge: both ends fall on the same corner, so the edge has no length.
  box.get_edge(12, a, b);
  expect_vec(a, {1.0f, 2.0f, 3.0f});
  expect_vec(b, {1.0f, 2.0f, 3.0f});

  ASSERT_EQ(box.preferred_direction_count(), 6);
  const Vector3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (int i = 0; i < 6; ++i) {
    Vector3 n;
    box.preferred_direction(i, n);
    expect_vec(n, normals[i]);
  }
  // A marker value: an index past the last direction must leave the output alone.
  Vector3 untouched = {7.0f, 8.0f, 9.0f};
  box.preferred_direction(6, untouched);
  expect_vec(untouched, {7.0f, 8.0f, 9.0f});
}

TEST(TriangleShape, WorkedValues) {
  TriangleShape triangle({0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
  EXPECT_EQ(triangle.shape_type, kShapeTriangle);
  ASSERT_EQ(triangle.preferred_direction_count(), 2);
  Vector3 n;
  triangle.preferred_direction(0, n);
  // The winding sets the sign: (1,0,0) × (0,1,0) is +z, and the second direction is its opposite.
  expect_vec(n, {0.0f, 0.0f, 1.0f});
  triangle.preferred_direction(1, n);
  expect_vec(n, {0.0f, 0.0f, -1.0f});
  // The second and third corners tie at a dot product of 1, and the earlier one is expected.
  expect_vec(triangle.local_support_without_margin({1.0f, 1.0f, 0.0f}), {1.0f, 0.0f, 0.0f});
  // The margin counts twice: once in the support, once in the box.
  expect_identity_aabb(triangle, {-0.04f, -0.04f, -0.04f}, {1.04f, 1.04f, 0.04f});
  // Starts at ones so the test proves that zeros are written, not merely left in place.
  Vector3 inertia = {1.0f, 1.0f, 1.0f};
  triangle.calculate_local_inertia(5.0f, inertia);
  expect_vec(inertia, {0.0f, 0.0f, 0.0f});
}

TEST(CapsuleShape, WorkedValues) {
  CapsuleShape capsule(0.5f, 1.0f);
  EXPECT_EQ(capsule.shape_type, kShapeCapsule);
  // The end sphere's centre is at z = 1 and the core radius is 0.5 − 0.02, hence 1.48.
  expect_vec(capsule.local_support_without_margin({0.0f, 0.0f, 1.0f}), {0.0f, 0.0f, 1.48f});
  // The top end wins the tie; a zero direction becomes +x.
  expect_vec(capsule.local_support_without_margin({1.0f, 0.0f, 0.0f}), {0.48f, 0.0f, 1.0f});
  expect_vec(capsule.local_support_without_margin({0.0f, 0.0f, 0.0f}), {0.48f, 0.0f, 1.0f});
  // A direction of length 3 gives the same reach as a unit one, so the direction's length must not
  // scale the radius.
  expect_vec(capsule.local_support_without_margin({0.0f, 0.0f, -3.0f}), {0.0f, 0.0f, -1.48f});
  // The core radius of 0.48 grows by two margins, to 0.52.
  expect_identity_aabb(capsule, {-0.52f, -0.52f, -1.52f}, {0.52f, 0.52f, 1.52f});
}

TEST(CylinderShape, WorkedValues) {
  CylinderShape cylinder({0.5f, 0.5f, 1.0f});
  EXPECT_EQ(cylinder.shape_type, kShapeCylinder);
  expect_vec(cylinder.half_extents, {0.48f, 0.48f, 0.98f});
  // A direction along the axis has no radial part, so the rim point on +x is taken.
  expect_vec(cylinder.local_support_without_margin({0.0f, 0.0f, -1.0f}), {0.48f, 0.0f, -0.98f});
  // The radial part is brought to the core radius whatever its length: −2 becomes −0.48.
  expect_vec(cylinder.local_support_without_margin({0.0f, -2.0f, 1.0f}), {0.0f, -0.48f, 0.98f});
  // The bounds equal the constructor's sizes, so the margin is counted once here, unlike for the
  // capsule.
  expect_identity_aabb(cylinder, {-0.5f, -0.5f, -1.0f}, {0.5f, 0.5f, 1.0f});
}

TEST(ConvexPointShape, CubeCornersGiveTheirBoxes) {
  std::vector<Vector3> corners = unit_cube_corners();
  ConvexPointShape cloud(corners.data(), 8, sizeof(Vector3));
  EXPECT_EQ(cloud.shape_type, kShapeConvexPoints);
  expect_vec(cloud.local_aabb_min, {-0.52f, -0.52f, -0.52f});
  expect_vec(cloud.local_aabb_max, {0.52f, 0.52f, 0.52f});
  // Two growths of 0.02 add up: the stored local box reaches 0.52 and get_aabb adds another margin
  // to make 0.54.
  expect_identity_aabb(cloud, {-0.54f, -0.54f, -0.54f}, {0.54f, 0.54f, 0.54f});
  EXPECT_FLOAT_EQ(cloud.angular_motion_disc, 0.54f * std::sqrt(3.0f));
}

TEST(ConvexPointShape, ReadsPointsThroughTheStrideAndKeepsBestDotsInW) {
  // Three floats per point with a 12-byte stride: a cloud of three uses the linear scan.
  const float packed[9] = {0.0f, 0.0f, 0.0f, 2.0f, 1.0f, 0.0f, -1.0f, 3.0f, 0.5f};
  // Tightly packed floats with no fourth component: reading them in steps of a whole Vector3 would
  // mix up the coordinates.
  ConvexPointShape cloud(packed, 3, 12);
  ASSERT_EQ(cloud.points.size(), 3);
  expect_vec(cloud.points[2], {-1.0f, 3.0f, 0.5f});
  const Vector3 directions[2] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}};
  Vector3 vertices[2];
  // The dots along x are 0, 2 and −1, and along y 0, 1 and 3, so the winners are points 1 and 2
  // with 2 and 3 left in w.
  cloud.batched_support_without_margin(directions, vertices, 2);
  expect_vec(vertices[0], {2.0f, 1.0f, 0.0f});
  EXPECT_EQ(vertices[0].w, 2.0f);
  expect_vec(vertices[1], {-1.0f, 3.0f, 0.5f});
  EXPECT_EQ(vertices[1].w, 3.0f);
  // The single form leaves w at zero, so code that wants the best dot must use the batched form.
  EXPECT_EQ(cloud.local_support_without_margin(directions[1]).w, 0.0f);
}

TEST(ConvexPointShape, WithoutPointsAnswersAFiniteSupport) {
  // No points and a null pointer are accepted together.
  ConvexPointShape empty(nullptr, 0, 16);
  EXPECT_EQ(empty.points.size(), 0);
  expect_vec(empty.local_aabb_min, {1.0f, 1.0f, 1.0f});
  EXPECT_EQ(empty.angular_motion_disc, 0.0f);
  Vector3 s = empty.local_support_without_margin({1.0f, 2.0f, 3.0f});
  // Which point comes back is left open; it just has to be finite, so that an empty cloud cannot
  // put NaN into later arithmetic.
  EXPECT_TRUE(std::isfinite(s.x) && std::isfinite(s.y) && std::isfinite(s.z));
  Vector3 s2 = phys_support_by_type(&empty, {1.0f, 2.0f, 3.0f});
  EXPECT_TRUE(std::isfinite(s2.x) && std::isfinite(s2.y) && std::isfinite(s2.z));
}

TEST(ConvexShapes, LocalInertias) {
  struct Case {
    const char* name;
    std::unique_ptr<ConvexShape> shape;
    float mass;
    Vector3 expected;
  };
  std::vector<Vector3> corners = unit_cube_corners();
  // Box by hand: sides 2, 4 and 6 with mass 12 give 16 + 36 = 52, 4 + 36 = 40 and 4 + 16 = 20.
  // Cloud: a side of 1.12 gives 2 × 1.2544 = 2.5088. Capsule: sides 1.04 and 3.04 with mass 6 give
  // 0.5 × (1.0816 + 9.2416) = 5.1616.
  Case cases[] = {
      // m / 12 × (l.y² + l.z²) with the full side lengths
      {"box", std::make_unique<BoxShape>(Vector3{1.0f, 2.0f, 3.0f}), 12.0f, {52.0f, 40.0f, 20.0f}},
      // sides of the grown box (1.08) plus another 0.04
      {"cube cloud",
       std::make_unique<ConvexPointShape>(corners.data(), 8, 16),
       12.0f,
       {2.5088f, 2.5088f, 2.5088f}},
      // l.x = 2r + 0.04, l.z = 2(r + a) + 0.04
      {"capsule", std::make_unique<CapsuleShape>(0.5f, 1.0f), 6.0f, {5.1616f, 5.1616f, 1.0816f}},
      // m (R²/4 + A²/3) and m R²/2
      {"cylinder", std::make_unique<CylinderShape>(Vector3{0.5f, 0.5f, 1.0f}), 12.0f, {4.75f, 4.75f, 1.5f}},
      {"triangle",
       std::make_unique<TriangleShape>(Vector3{}, Vector3{1, 0, 0}, Vector3{0, 1, 0}),
       3.0f,
       {0, 0, 0}},
  };
  // Taken by reference, because a case owns its shape through a unique_ptr and cannot be copied.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Vector3 inertia;
    c.shape->calculate_local_inertia(c.mass, inertia);
    expect_vec(inertia, c.expected, 1e-4f);
  }
}

TEST(ConvexShapesDeathTest, OperationsAShapeLacksStopTheProgram) {
  CapsuleShape capsule(0.5f, 1.0f);
  Vector3 v, w;
  // An operation the shape lacks ends the program instead of returning with the output unset. The
  // message carries the type number, which helps to find the caller.
  EXPECT_DEATH(capsule.preferred_direction(0, v), "shape type 5 has no preferred_direction");
  BoxShape box({1.0f, 1.0f, 1.0f});
  EXPECT_DEATH(box.get_aabb_by_support(phys_identity_transform(), v, w),
               "shape type 0 has no get_aabb_by_support");
}

namespace {

// Random shapes with points known to lie in each (corners, or samples of the surface).
struct RandomShape {
  std::unique_ptr<ConvexShape> shape;
  // These lie in the shape without its margin, so the margin-less support must reach at least as
  // far as each of them.
  std::vector<Vector3> members;
};

// Takes the generator by reference, so the caller's later draws continue the same sequence. Adding
// or reordering draws here changes the shapes and directions that follow.
std::vector<RandomShape> random_shapes(std::mt19937& rng) {
  std::uniform_real_distribution<float> size(0.1f, 3.0f);
  std::uniform_real_distribution<float> coordinate(-3.0f, 3.0f);
  std::uniform_real_distribution<float> angle(0.0f, 6.2831855f);
  std::vector<RandomShape> shapes;
  for (int round = 0; round < 20; ++round) {
    Vector3 extent = {size(rng), size(rng), size(rng)};
    RandomShape box{std::make_unique<BoxShape>(extent), {}};
    // Read back from the shape because the constructor takes the margin off; corners built from
    // extent would lie outside the core. The reference stays valid when the unique_ptr is moved,
    // since the box itself does not move.
    const Vector3& h = static_cast<BoxShape*>(box.shape.get())->half_extents;
    for (int k = 0; k < 8; ++k)
      box.members.push_back({k & 1 ? -h.x : h.x, k & 2 ? -h.y : h.y, k & 4 ? -h.z : h.z});
    shapes.push_back(std::move(box));

    Vector3 t[3];
    for (Vector3& v : t) v = {coordinate(rng), coordinate(rng), coordinate(rng)};
    shapes.push_back({std::make_unique<TriangleShape>(t[0], t[1], t[2]), {t[0], t[1], t[2]}});

    // Sizes run from 1 to 12 points, so single points, pairs and larger clouds are all covered.
    std::vector<Vector3> cloud(1 + round % 12);
    for (Vector3& p : cloud) p = {coordinate(rng), coordinate(rng), coordinate(rng)};
    shapes.push_back(
        {std::make_unique<ConvexPointShape>(cloud.data(), static_cast<int>(cloud.size()), 16), cloud});

    float radius = size(rng) + 0.05f, half_height = size(rng);
    RandomShape capsule{std::make_unique<CapsuleShape>(radius, half_height), {}};
    for (int i = 0; i < 32; ++i) {
      Vector3 u = phys_normalized(Vector3{coordinate(rng), coordinate(rng), coordinate(rng)});
      // Points on the spheres around the two end centres, alternating between them, at the core
      // radius. Those that fall on the inner half of a sphere still lie in the capsule.
      capsule.members.push_back(Vector3{0.0f, 0.0f, i % 2 ? half_height : -half_height} +
                                u * (radius - 0.02f));
    }
    shapes.push_back(std::move(capsule));

    // Passes extent.x twice to make the cross-section a circle, matching the rim points below,
    // which use one radius.
    RandomShape cylinder{std::make_unique<CylinderShape>(Vector3{extent.x, extent.x, extent.z}), {}};
    const Vector3& c = static_cast<CylinderShape*>(cylinder.shape.get())->half_extents;
    for (int i = 0; i < 32; ++i) {
      float a = angle(rng);
      cylinder.members.push_back({c.x * std::cos(a), c.x * std::sin(a), i % 2 ? c.z : -c.z});
    }
    shapes.push_back(std::move(cylinder));
  }
  return shapes;
}

}  // namespace

TEST(ConvexShapes, SupportPropertiesOverRandomShapesAndDirections) {
  // A fixed seed makes a failure repeatable.
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> coordinate(-1.0f, 1.0f);
  for (const RandomShape& s : random_shapes(rng)) {
    SCOPED_TRACE(::testing::Message() << "shape type " << s.shape->shape_type);
    Vector3 aabb_min, aabb_max;
    s.shape->get_aabb(phys_identity_transform(), aabb_min, aabb_max);
    for (int i = 0; i < 50; ++i) {
      Vector3 d = phys_normalized(Vector3{coordinate(rng), coordinate(rng), coordinate(rng)});
      Vector3 support = s.shape->local_support_without_margin(d);
      float reach = phys_dot(support, d);
      // The defining property of a support point: no point of the shape lies farther along d. The
      // small allowance covers rounding.
      for (const Vector3& v : s.members) ASSERT_GE(reach + 1e-5f, phys_dot(v, d));

      Vector3 outer = s.shape->local_support(d);
      for (int axis = 0; axis < 3; ++axis) {
        // The support with margin must stay within the bounds on every axis, or the broad bounds
        // would miss part of the shape.
        ASSERT_GE(outer[axis], aabb_min[axis] - 1e-5f);
        ASSERT_LE(outer[axis], aabb_max[axis] + 1e-5f);
      }

      // No tolerance: the by-type function must return the very same vertex. The signed-zero
      // difference seen for boxes does not show here, as random directions practically never have
      // a zero component.
      expect_vec(phys_support_by_type(s.shape.get(), d), support, 0.0f);
      Vector3 batched;
      // A batch of one is enough to compare the two forms; the separate cloud test covers several
      // directions at once.
      s.shape->batched_support_without_margin(&d, &batched, 1);
      expect_vec(batched, support, 1e-5f);
    }
  }
}
