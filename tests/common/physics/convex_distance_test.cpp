/*
 * Checks the GJK distance query and its penetration fallback, first on hand-computed box pairs and
 * then on random shapes. The random tests use independent references: a segment distance for
 * capsules, a separating-axis test for boxes, and symmetry under swapping or shifting both shapes.
 * Distances follow one convention throughout: the query works on shapes shrunk by a margin of 0.02
 * and takes one margin off the gap for the pair, so shrunk shapes that just touch report −0.02.
 * The last test expects the program to stop when a support function starts another query.
 */
#include "common/physics/convex_distance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "tests/common/physics/narrowphase_support.h"

namespace {

using ConvexDistance = NarrowphaseTest;
using ConvexDistanceDeathTest = NarrowphaseTest;

// Used to feed the query broken transforms, which must yield no contact.
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInfinity = std::numeric_limits<float>::infinity();

// The distance of two segments (Ericson's clamped closest points), in double precision.
double segment_distance(const Vector3& p1, const Vector3& q1, const Vector3& p2, const Vector3& q2) {
  // Double precision keeps the reference's own rounding far below the tolerances it is used to
  // judge. Both segments need a length above zero, since the code divides by a and e.
  double d1[3] = {q1.x - p1.x, q1.y - p1.y, q1.z - p1.z};
  double d2[3] = {q2.x - p2.x, q2.y - p2.y, q2.z - p2.z};
  double r[3] = {p1.x - p2.x, p1.y - p2.y, p1.z - p2.z};
  auto dot = [](const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
  double a = dot(d1, d1), e = dot(d2, d2), f = dot(d2, r), c = dot(d1, r), b = dot(d1, d2);
  double denominator = a * e - b * b;
  // The denominator vanishes for parallel segments. Any s then serves as a start, so 0 is taken
  // and t is fitted to it.
  double s = denominator > 1e-12 ? std::clamp((b * f - c * e) / denominator, 0.0, 1.0) : 0.0;
  // Gives the point on the second line nearest to the chosen s. It is not clamped yet, because
  // clamping t means s has to be found again.
  double t = (b * s + f) / e;
  // Example: a segment from (0,0,0) to (1,0,0) and one from (2,1,0) to (2,3,0). Here s clamps from
  // 2 to 1 and t comes out as −0.5, so t becomes 0, s is recomputed as 1, and the gap (−1,−1,0)
  // has length √2.
  if (t < 0.0) {
    t = 0.0;
    s = std::clamp(-c / a, 0.0, 1.0);
  } else if (t > 1.0) {
    t = 1.0;
    s = std::clamp((b - c) / a, 0.0, 1.0);
  }
  double gap[3];
  for (int i = 0; i < 3; ++i) gap[i] = (p1[i] + d1[i] * s) - (p2[i] + d2[i] * t);
  return std::sqrt(dot(gap, gap));
}

// The greatest separation of two margin-less boxes over their 15 candidate axes: positive exactly
// when they are apart.
float box_separation(const BoxShape& a, const Transform& ta, const BoxShape& b, const Transform& tb) {
  Vector3 ua[3], ub[3];
  for (int i = 0; i < 3; ++i) {
    // The columns of the basis are the box's own axes in world space, hence the walk over rows
    // with a fixed index.
    ua[i] = {ta.basis.rows[0][i], ta.basis.rows[1][i], ta.basis.rows[2][i]};
    ub[i] = {tb.basis.rows[0][i], tb.basis.rows[1][i], tb.basis.rows[2][i]};
  }
  Vector3 axes[15];
  int count = 0;
  for (int i = 0; i < 3; ++i) axes[count++] = ua[i];
  for (int i = 0; i < 3; ++i) axes[count++] = ub[i];
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      Vector3 n = phys_cross(ua[i], ub[j]);
      // Parallel edges give a cross product near zero that cannot be normalised. Skipping it loses
      // nothing, since the face normals cover that case. The limit applies to the squared length.
      if (phys_length2(n) > 1e-6f) axes[count++] = phys_normalized(n);
    }
  }
  float best = -1e30f;
  for (int k = 0; k < count; ++k) {
    const Vector3& n = axes[k];
    // Sums how far both boxes extend from their centres along the axis.
    float reach = 0.0f;
    for (int i = 0; i < 3; ++i) {
      reach += a.half_extents[i] * std::fabs(phys_dot(ua[i], n)) +
               b.half_extents[i] * std::fabs(phys_dot(ub[i], n));
    }
    // Centre distance less the reach. For two boxes of half extent 0.98 whose centres are 2.01
    // apart along x, the x axis gives 2.01 − 1.96 = 0.05. A single axis with a positive value
    // proves the boxes apart, so the largest one decides.
    best = std::max(best, std::fabs(phys_dot(tb.origin - ta.origin, n)) - reach);
  }
  return best;
}

// A shape whose support operations start a query of their own while the outer one runs: in the
// GJK loop (single supports) or in the penetration solver's sampling (batched supports).
class ReentrantShape : public ConvexShape {
 public:
  // The flag picks the support form that misbehaves, so each guard can be tripped by itself.
  explicit ReentrantShape(bool from_batched_support)
      : ConvexShape(kShapeRayPoint), from_batched_support_(from_batched_support) {}
  void get_aabb(const Transform&, Vector3&, Vector3&) const override {}
  void calculate_local_inertia(float, Vector3&) const override {}
  Vector3 local_support_without_margin(const Vector3&) const override {
    if (!from_batched_support_) start_overlapping_query();
    return {};
  }
  // Starts the nested query once per batch, before any vertex is written.
  void batched_support_without_margin(const Vector3*, Vector3* vertices, int count) const override {
    if (from_batched_support_) start_overlapping_query();
    for (int i = 0; i < count; ++i) vertices[i] = {};
  }

 private:
  static void start_overlapping_query() {
    BoxShape box({1.0f, 1.0f, 1.0f});
    // These boxes overlap deeply, so the nested query needs the penetration solver too and can
    // reach that solver's guard.
    gjk_contacts(box, Transform{}, box, make_transform({0.5f, 0.0f, 0.0f}));
  }

  bool from_batched_support_;
};

}  // namespace

TEST_F(ConvexDistance, WorkedValues) {
  BoxShape box({1.0f, 1.0f, 1.0f});  // margin-less faces at ±0.98
  struct Case {
    const char* name;
    Vector3 origin_b;
    float maximum_distance_squared;
    int contacts;
  };
  // The faces sit at 0.98 and 2.01 − 0.98 = 1.03. The gap of 0.05 less one margin gives 0.03, and
  // that is the value held against the maximum: its square 0.0009 passes 0.001 but not 0.0008. The
  // raw gap, squared 0.0025, would fail both.
  const Case cases[] = {
      {"faces 0.05 apart, reported within the maximum distance", {2.01f, 0.0f, 0.0f}, 0.001f, 1},
      {"faces 0.05 apart, farther than the maximum distance", {2.01f, 0.0f, 0.0f}, 0.0008f, 0},
      {"far apart", {10.0f, 3.0f, 0.0f}, 1.0f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ContactRecorder found =
        gjk_contacts(box, Transform{}, box, make_transform(c.origin_b), c.maximum_distance_squared);
    ASSERT_EQ(found.count, c.contacts);
    if (c.contacts == 0) continue;
    const ContactRecorder::Contact& contact = found.contacts[0];
    EXPECT_TRUE(near3(contact.normal, {-1.0f, 0.0f, 0.0f}, 1e-5f));
    EXPECT_NEAR(contact.distance, 0.03f, 1e-5f);
    // 0.02 in front of B's margin-less face (at 1.03), towards A.
    EXPECT_NEAR(contact.point.x, 1.01f, 1e-5f);
    // Parallel faces have no single closest point, so y and z are merely required to lie on the
    // face.
    EXPECT_LE(std::fabs(contact.point.y), 0.98f);
    EXPECT_LE(std::fabs(contact.point.z), 0.98f);
  }
}

TEST_F(ConvexDistance, CoincidingCentresGoThroughThePenetrationFallback) {
  BoxShape a({1.0f, 1.0f, 1.0f});
  BoxShape b({0.5f, 0.5f, 0.5f});
  GjkPairDetector detector(&a, &b, true);
  ClosestPointInput input;
  // Same centre but turned, so the difference of the centres offers no direction to separate
  // along.
  input.transform_b = make_transform({0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 0.0f}, 0.3f);
  ContactRecorder found;
  detector.get_closest_points(input, found);
  ASSERT_EQ(found.count, 1);
  EXPECT_NE(detector.degenerate_code, 0);
  // Pushing B out takes at least 0.98 + 0.48 in any direction, so −1 is a loose bound.
  EXPECT_LT(found.contacts[0].distance, -1.0f);
  // The normal is a sampled direction or a preferred one (the boxes' face normals in world axes).
  const Vector3& normal = found.contacts[0].normal;
  float nearest = 1e9f;
  for (int i = 0; i < kPenetrationSampleCount; ++i) {
    nearest = std::min(nearest, phys_length(normal - phys_penetration_sample_directions()[i]));
  }
  for (int i = 0; i < 6; ++i) {
    Vector3 face;
    b.preferred_direction(i, face);
    // The face normal is tried turned by B's rotation and, on the next line, unturned. The
    // unturned one stands for A, which is at the identity and has the same six local normals.
    nearest = std::min(nearest, phys_length(normal - phys_transform_direction(input.transform_b, face)));
    nearest = std::min(nearest, phys_length(normal - face));
  }
  EXPECT_LT(nearest, 1e-5f);
  EXPECT_FLOAT_EQ(detector.cached_separating_distance, found.contacts[0].distance);
}

TEST_F(ConvexDistance, FaceToFaceBoxesFindTheFaceNormalAmongPreferredDirections) {
  BoxShape box({1.0f, 1.0f, 1.0f});
  Transform ta = make_transform({0.3f, -0.2f, 0.5f}, {1.0f, 2.0f, 3.0f}, 0.5f);
  Vector3 face_normal = phys_transform_direction(ta, {1.0f, 0.0f, 0.0f});
  // B against A's +x face: the margin-less boxes overlap by 0.06.
  Transform tb = ta;
  // The half extents of 0.98 sum to 1.96, so centres 1.9 apart overlap by 0.06. With the pair's
  // margin the reported distance is −0.08.
  tb.origin += face_normal * 1.9f;
  ContactRecorder found = gjk_contacts(box, ta, box, tb);
  ASSERT_EQ(found.count, 1);
  EXPECT_TRUE(near3(found.contacts[0].normal, -face_normal, 1e-4f));
  EXPECT_NEAR(found.contacts[0].distance, -0.08f, 1e-3f);
  // No sampled direction is that close: the box's own face normals made the difference.
  for (int i = 0; i < kPenetrationSampleCount; ++i) {
    // The sum is the difference between the sample and the wanted normal, −face_normal. If a
    // sample came within 0.05, the test could no longer tell whether the preferred directions were
    // used.
    EXPECT_GT(phys_length(face_normal + phys_penetration_sample_directions()[i]), 0.05f);
  }
}

TEST_F(ConvexDistance, NonFiniteTransformReportsNothing) {
  BoxShape box({1.0f, 1.0f, 1.0f});
  Transform nan_origin = make_transform({kNaN, 0.0f, 0.0f});
  Transform infinite_basis = make_transform({0.5f, 0.0f, 0.0f});
  // One infinite basis entry is enough; the origin stays finite here, so checking origins alone
  // would miss it.
  infinite_basis.basis.rows[1].z = kInfinity;
  const Transform bad[] = {nan_origin, infinite_basis};
  for (const Transform& t : bad) {
    // Tried in both argument orders, so that the check covers A's transform and B's.
    EXPECT_EQ(gjk_contacts(box, t, box, Transform{}).count, 0);
    EXPECT_EQ(gjk_contacts(box, Transform{}, box, t).count, 0);
  }
}

TEST_F(ConvexDistance, CapsulePairsGiveTheSegmentDistanceMinusTheRadii) {
  RandomShapes random(11);
  int separated = 0;
  for (int round = 0; round < 300; ++round) {
    auto a = random.capsule();
    auto b = random.capsule();
    Transform ta = random.pose(3.0f), tb = random.pose(3.0f);
    auto end = [](const CapsuleShape& c, const Transform& t, float sign) {
      return phys_transform_point(t, {0.0f, 0.0f, sign * c.half_height()});
    };
    double segments = segment_distance(end(*a, ta, -1), end(*a, ta, 1), end(*b, tb, -1), end(*b, tb, 1));
    ContactRecorder found = gjk_contacts(*a, ta, *b, tb);
    ASSERT_EQ(found.count, 1) << "round " << round;
    // Here the capsules meet. The segment formula describes separated pairs, so the sign alone is
    // checked.
    if (segments < a->radius() + b->radius()) {
      EXPECT_LT(found.contacts[0].distance, 0.0f) << "round " << round;
      continue;
    }
    ++separated;
    // The radii hold a margin each; the pair counts one margin. GJK approaches from outside and stops
    // once a support point repeats within 0.01, which on round ends leaves it a few millimetres long.
    double expected = segments - a->radius() - b->radius() + kCollisionMargin;
    // The band is lopsided on purpose: stopping early leaves the distance too long, not too short.
    // With radii of 0.5 and segments 2 apart the expected value is 2 − 1 + 0.02 = 1.02.
    EXPECT_GE(found.contacts[0].distance, expected - 1e-4) << "round " << round;
    EXPECT_LE(found.contacts[0].distance, expected + 5e-3) << "round " << round;
  }
  // Guards the test itself: too few separated pairs would leave the formula hardly tested.
  EXPECT_GT(separated, 100);
}

TEST_F(ConvexDistance, SwappingTheShapesNegatesTheNormal) {
  RandomShapes random(23);
  for (int round = 0; round < 500; ++round) {
    // Steps through the 25 ordered pairs of kinds, so 500 rounds meet each pair 20 times. Round 7,
    // for example, pairs kind 2 with kind 1.
    int kind_a = round % 5, kind_b = (round / 5) % 5;
    auto a = random.shape(kind_a);
    auto b = random.shape(kind_b);
    Transform ta = random.pose(2.5f), tb = random.pose(2.5f);
    ContactRecorder ab = gjk_contacts(*a, ta, *b, tb);
    ContactRecorder ba = gjk_contacts(*b, tb, *a, ta);
    ASSERT_EQ(ab.count, 1) << "round " << round;
    ASSERT_EQ(ba.count, 1) << "round " << round;
    // Polytopes converge exactly. On capsules and cylinders the search ends once a support point
    // repeats within 0.01, which leaves a few degrees of normal and millimetres of distance open.
    bool round_shape = kind_a == 1 || kind_a == 2 || kind_b == 1 || kind_b == 2;
    float distance_tolerance = round_shape ? 5e-3f : 1e-5f;
    float normal_tolerance = round_shape ? 0.15f : 1e-4f;
    EXPECT_NEAR(ab.contacts[0].distance, ba.contacts[0].distance, distance_tolerance) << "round " << round;
    EXPECT_TRUE(near3(ab.contacts[0].normal, -ba.contacts[0].normal, normal_tolerance)) << "round " << round;
  }
}

TEST_F(ConvexDistance, MovingBothShapesFarFromTheOriginKeepsTheResult) {
  RandomShapes random(37);
  // At coordinates near 600 neighbouring floats are about 0.00006 apart, so the tolerance of 0.001
  // leaves room for a handful of roundings but not for a loss that grows with the distance from
  // the origin.
  const Vector3 shift = {600.0f, -500.0f, 600.0f};  // about 1000 m
  for (int round = 0; round < 500; ++round) {
    auto a = random.shape(round);
    auto b = random.shape(round / 5);
    Transform ta = random.pose(2.5f), tb = random.pose(2.5f);
    ContactRecorder near_origin = gjk_contacts(*a, ta, *b, tb);
    ta.origin += shift;
    tb.origin += shift;
    ContactRecorder far_away = gjk_contacts(*a, ta, *b, tb);
    ASSERT_EQ(near_origin.count, 1) << "round " << round;
    ASSERT_EQ(far_away.count, 1) << "round " << round;
    EXPECT_NEAR(near_origin.contacts[0].distance, far_away.contacts[0].distance, 1e-3f) << "round " << round;
    // The contact point is in world space, so the shift is taken off before comparing; the
    // distance needs no such step.
    EXPECT_TRUE(near3(far_away.contacts[0].point - shift, near_origin.contacts[0].point, 1e-3f))
        << "round " << round;
  }
}

TEST_F(ConvexDistance, OverlapVerdictAgreesWithASeparatingAxisTest) {
  RandomShapes random(41);
  int overlapping = 0, apart = 0;
  for (int round = 0; round < 600; ++round) {
    auto a = random.box();
    auto b = random.box();
    Transform ta = random.pose(2.0f), tb = random.pose(2.0f);
    float separation = box_separation(*a, ta, *b, tb);
    if (std::fabs(separation) < 1e-3f) continue;  // touching: either verdict is right
    ContactRecorder found = gjk_contacts(*a, ta, *b, tb);
    ASSERT_EQ(found.count, 1) << "round " << round;
    // The pair adds one margin, so margin-less boxes touch at distance −0.02.
    bool gjk_overlap = found.contacts[0].distance < -kCollisionMargin;
    // A separation of 0.05 gives a distance of 0.03 and counts as apart; −0.01 gives −0.03 and
    // counts as overlapping.
    EXPECT_EQ(gjk_overlap, separation < 0.0f) << "round " << round << " separation " << separation;
    (separation < 0.0f ? overlapping : apart)++;
  }
  // Both verdicts must occur often, or a query that gave one answer for everything could pass.
  EXPECT_GT(overlapping, 100);
  EXPECT_GT(apart, 100);
}

TEST_F(ConvexDistanceDeathTest, QueryStartedInsideAnotherStops) {
  BoxShape box({1.0f, 1.0f, 1.0f});
  ReentrantShape in_gjk(false);
  // The shapes are apart, so the nested call comes from the GJK loop. The statement runs in a
  // child process, so the stopped query leaves no state behind in this one.
  EXPECT_DEATH(gjk_contacts(in_gjk, Transform{}, box, make_transform({3.0f, 0.0f, 0.0f})),
               "convex distance query started inside another query");
  // The point shape sits inside the box, so the outer query samples penetration directions.
  ReentrantShape in_sampling(true);
  // The message differs from the one above, which shows that the penetration solver's own guard
  // stopped this call.
  EXPECT_DEATH(gjk_contacts(in_sampling, Transform{}, box, Transform{}),
               "penetration depth query started inside another query");
}
