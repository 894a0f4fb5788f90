#include "common/physics/box_box_detector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "tests/common/physics/narrowphase_support.h"
#include "tests/support/angles.h"

namespace {

ContactRecorder box_contacts(const BoxShape& a, const Transform& ta, const BoxShape& b, const Transform& tb) {
  BoxBoxDetector detector(&a, &b);
  ClosestPointInput input;
  input.transform_a = ta;
  input.transform_b = tb;
  ContactRecorder recorder;
  detector.get_closest_points(input, recorder);
  return recorder;
}

// Whether the world point lies inside the box (with its margin) grown by the tolerance.
bool inside_box(const BoxShape& box, const Transform& t, const Vector3& point, float tolerance) {
  return box.is_inside(phys_inverse_transform_point(t, point), kCollisionMargin + tolerance);
}

// A crossing of A's top edge (A turned about x) and B's bottom edge (B turned about y), both tilted by
// the angle, with B placed so that the edges overlap by 0.1. The faces next to the edges then overlap
// by about 0.1 + angle², so an edge axis is only chosen once angle² exceeds 0.05 × 0.1.
struct TiltedPair {
  Transform ta, tb;
};
TiltedPair tilted_pair(float angle) {
  float height = 2.0f * (std::sin(angle) + std::cos(angle)) - 0.1f;
  return {make_transform({}, {1.0f, 0.0f, 0.0f}, angle),
          make_transform({0.0f, 0.0f, height}, {0.0f, 1.0f, 0.0f}, angle)};
}

}  // namespace

TEST(BoxBoxDetector, WorkedValues) {
  BoxShape box({1.0f, 1.0f, 1.0f});  // stored half extents 0.98
  struct Case {
    const char* name;
    Vector3 origin_b;
    std::vector<Vector3> points;
  };
  const Case cases[] = {
      {"overlapping by 0.1: the clipped face of B, in order",
       {1.9f, 0.0f, 0.0f},
       {{0.9f, 1.0f, 1.0f}, {0.9f, 1.0f, -1.0f}, {0.9f, -1.0f, -1.0f}, {0.9f, -1.0f, 1.0f}}},
      {"apart by 0.1", {2.1f, 0.0f, 0.0f}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ContactRecorder found = box_contacts(box, Transform{}, box, make_transform(c.origin_b));
    ASSERT_EQ(found.count, static_cast<int>(c.points.size()));
    for (int i = 0; i < found.count; ++i) {
      EXPECT_TRUE(near3(found.contacts[i].point, c.points[i], 1e-5f)) << "point " << i;
      EXPECT_TRUE(near3(found.contacts[i].normal, {-1.0f, 0.0f, 0.0f}, 1e-6f));
      EXPECT_NEAR(found.contacts[i].distance, -0.1f, 1e-5f);
    }
  }
}

TEST(BoxBoxDetector, CrossingEdgesGiveOnePointOnTheEdgeOfB) {
  BoxShape box({1.0f, 1.0f, 1.0f});
  TiltedPair pair = tilted_pair(45.0f * kDegree);
  ContactRecorder found = box_contacts(box, pair.ta, box, pair.tb);
  ASSERT_EQ(found.count, 1);
  const ContactRecorder::Contact& contact = found.contacts[0];
  EXPECT_TRUE(near3(contact.normal, {0.0f, 0.0f, -1.0f}, 1e-5f));
  // The edge test widens every axis term by 1e-5, which deepens the contact by 4e-5 here.
  EXPECT_NEAR(contact.distance, -0.1f, 1e-4f);
  // B's lowest edge runs along y through the point below its centre.
  EXPECT_TRUE(near3(contact.point, {0.0f, 0.0f, pair.tb.origin.z - std::sqrt(2.0f)}, 1e-5f));
  Vector3 local = phys_inverse_transform_point(pair.tb, contact.point);
  EXPECT_NEAR(std::fabs(local.x), 1.0f, 1e-5f);
  EXPECT_NEAR(std::fabs(local.z), 1.0f, 1e-5f);
}

TEST(BoxBoxDetector, FaceAxisWinsUnlessAnEdgeAxisIsBetterByTheFactor) {
  BoxShape box({1.0f, 1.0f, 1.0f});
  struct Case {
    float angle_degrees;
    bool edge_wins;
  };
  // The edge axis separates less than the face axes in every row; the factor 1.05 decides.
  const Case cases[] = {{2.0f, false}, {3.0f, false}, {6.0f, true}, {10.0f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle_degrees);
    TiltedPair pair = tilted_pair(c.angle_degrees * kDegree);
    ContactRecorder found = box_contacts(box, pair.ta, box, pair.tb);
    ASSERT_GE(found.count, 1);
    bool edge_normal = near3(found.contacts[0].normal, {0.0f, 0.0f, -1.0f}, 1e-6f);
    EXPECT_EQ(edge_normal, c.edge_wins);
    if (c.edge_wins) {
      EXPECT_EQ(found.count, 1);
    }
  }
}

TEST(BoxBoxDetector, EveryPointLiesInsideBothBoxesGrownByTheDepth) {
  RandomShapes random(5);
  int pairs_in_contact = 0;
  for (int round = 0; round < 1000; ++round) {
    auto a = random.box();
    auto b = random.box();
    Transform ta = random.pose(1.5f), tb = random.pose(1.5f);
    ContactRecorder found = box_contacts(*a, ta, *b, tb);
    ASSERT_LE(found.count, 4);
    if (found.count > 0) ++pairs_in_contact;
    for (int i = 0; i < found.count; ++i) {
      const ContactRecorder::Contact& contact = found.contacts[i];
      EXPECT_LE(contact.distance, 0.0f);
      EXPECT_NEAR(phys_length(contact.normal), 1.0f, 1e-5f);
      float depth = -contact.distance + 1e-4f;
      EXPECT_TRUE(inside_box(*a, ta, contact.point, depth)) << "round " << round << " point " << i;
      EXPECT_TRUE(inside_box(*b, tb, contact.point, depth)) << "round " << round << " point " << i;
    }
  }
  EXPECT_GT(pairs_in_contact, 200);
}

TEST(BoxBoxDetector, NonFiniteTransformReportsNothing) {
  BoxShape box({1.0f, 1.0f, 1.0f});
  Transform bad = make_transform({0.5f, 0.0f, 0.0f});
  bad.basis.rows[0].y = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(box_contacts(box, bad, box, Transform{}).count, 0);
  EXPECT_EQ(box_contacts(box, Transform{}, box, bad).count, 0);
}
