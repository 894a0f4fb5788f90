/*
 * Checks the time of impact of two convex shapes that move in straight lines without turning. Each
 * case gives start and end positions, the cast helper turns them into transforms and runs the
 * query with a new simplex solver, and the test compares the hit flag, the fraction of the path
 * and the normal. Misses, starts in overlap and non-finite input all return false and differ in
 * what they leave in the result.
 */
#include "common/physics/convex_cast.h"

#include <gtest/gtest.h>

#include <limits>

#include "tests/common/physics/narrowphase_support.h"

namespace {

// A point without margin, as the ray test casts.
class PointShape : public ConvexShape {
 public:
  // Borrows the ray-point type, so code that branches on the type treats it as one.
  PointShape() : ConvexShape(kShapeRayPoint) {}
  void get_aabb(const Transform&, Vector3&, Vector3&) const override {}
  void calculate_local_inertia(float, Vector3&) const override {}
  // The same point answers any direction, so the cast reduces to a ray against the other shape.
  Vector3 local_support(const Vector3&) const override { return {}; }
  Vector3 local_support_without_margin(const Vector3&) const override { return {}; }
};

// An empty vector is the origin, so {} for both ends of a body means it rests there.
struct Motion {
  Vector3 from_a, to_a, from_b, to_b;
};

bool cast(const ConvexShape& a, const ConvexShape& b, const Motion& m, CastResult& result) {
  SimplexSolver solver;  // the caller's own, as the ray test brings one
  // Holds bare pointers, so the solver and both shapes must outlive the query.
  ConvexCast convex_cast = {&solver, &a, &b};
  return phys_convex_cast_time_of_impact(convex_cast, make_transform(m.from_a), make_transform(m.to_a),
                                         make_transform(m.from_b), make_transform(m.to_b), result);
}

}  // namespace

TEST(ConvexCast, TimeOfImpact) {
  PointShape point;
  BoxShape unit_box({1.0f, 1.0f, 1.0f});
  BoxShape half_box({0.5f, 0.5f, 0.5f});
  struct Case {
    const char* name;
    const ConvexShape* a;
    const ConvexShape* b;
    Motion motion;
    bool hit;
    float fraction;
    Vector3 normal;
  };
  // Fractions follow from the gap. The point travels 9 of 20 to the face at z = 1: 0.45. The
  // sliding box stops with centres 1 apart, after 4 of 10: 0.4. With both moving the centres are 5
  // − 12t apart, which is 1 at t = 1/3. Normals point from B towards A.
  const Case cases[] = {
      {"a point falling onto the box's top face",
       &point,
       &unit_box,
       Motion{{0, 0, 10}, {0, 0, -10}, {}, {}},
       true,
       0.45f,
       {0, 0, 1}},
      {"a box sliding into a resting box",
       &half_box,
       &half_box,
       Motion{{-5, 0, 0}, {5, 0, 0}, {}, {}},
       true,
       0.4f,
       {-1, 0, 0}},
      {"two boxes moving towards each other",
       &half_box,
       &half_box,
       Motion{{-5, 0, 0}, {5, 0, 0}, {0, 0, 0}, {-2, 0, 0}},
       true,
       1.0f / 3.0f,
       {-1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CastResult result;
    EXPECT_EQ(cast(*c.a, *c.b, c.motion, result), c.hit);
    // On the 20-unit path this tolerance allows 0.01 units of error.
    EXPECT_NEAR(result.fraction, c.fraction, 0.0005f);
    EXPECT_TRUE(near3(result.normal, c.normal, 1e-3f));
  }
}

TEST(ConvexCast, NoHit) {
  PointShape point;
  BoxShape box({1.0f, 1.0f, 1.0f});
  struct Case {
    const char* name;
    Motion motion;
    // −1 means the fraction is not checked for that case.
    float fraction;  // 0 for a start in overlap
  };
  const Case cases[] = {
      {"moving away", {{0, 0, 2}, {0, 0, 10}, {}, {}}, -1.0f},
      {"passing beside the box", {{3, 0, 10}, {3, 0, -10}, {}, {}}, -1.0f},
      {"stopping short of the box", {{0, 0, 10}, {0, 0, 5}, {}, {}}, -1.0f},
      {"starting inside the box", {{0, 0, 0.5f}, {0, 0, -10}, {}, {}}, 0.0f},
      {"starting on the box's supporting corner", {{1, 1, -1}, {1, 1, -10}, {}, {}}, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CastResult result;
    // A start in overlap also returns false; what marks it is the fraction of 0 together with a
    // zero normal.
    EXPECT_FALSE(cast(point, box, c.motion, result));
    if (c.fraction == 0.0f) {
      EXPECT_EQ(result.fraction, 0.0f);
      EXPECT_TRUE(near3(result.normal, {}, 0.0f));
    }
  }
}

TEST(ConvexCast, NonFiniteTransformGivesNoHit) {
  PointShape point;
  BoxShape box({1.0f, 1.0f, 1.0f});
  CastResult result;
  // A marker value: bad input must leave the caller's result as it was.
  result.fraction = 0.75f;
  EXPECT_FALSE(
      cast(point, box, {{0, 0, 10}, {0, 0, std::numeric_limits<float>::quiet_NaN()}, {}, {}}, result));
  EXPECT_EQ(result.fraction, 0.75f);
}
