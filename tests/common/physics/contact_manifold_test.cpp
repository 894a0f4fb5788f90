/*
 * Exercises the small cache of up to four contact points that a pair of bodies keeps between
 * steps: adding, matching, replacing, refreshing and removing points. The tests build points with
 * contact_at, feed them through phys_manifold_add_point by way of manifold_with, then check slots,
 * distances and stored impulses. Slot numbers matter, because impulses must follow their point or
 * be cleared. The refresh test also installs a global callback that logs into g_processed, so that
 * log is cleared before each refresh and the callback is reset at the end.
 */
#include "common/physics/contact_manifold.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/common/physics/narrowphase_support.h"

namespace {

// Serves two limits in these tests: how near a new point must be to count as a cached one, and how
// far a cached point may separate or slide before it is dropped.
constexpr float kThreshold = 0.05f;

// Made-up addresses, not objects: the tests just compare them, so nothing on the tested paths may
// read through them.
CollisionObject* const kBody0 = reinterpret_cast<CollisionObject*>(0x1000);
CollisionObject* const kBody1 = reinterpret_cast<CollisionObject*>(0x2000);

// A contact at the local point (both bodies at the identity), normal +z, with the given distance.
ManifoldPoint contact_at(const Vector3& local, float distance) {
  ManifoldPoint point;
  // Distance is measured from B to A along the normal, so −0.01 puts A's point 0.01 below B's,
  // which is an overlap.
  point.local_point_a = local + Vector3{0.0f, 0.0f, distance};
  point.local_point_b = local;
  point.world_point_a = point.local_point_a;
  point.world_point_b = local;
  point.normal_on_b = {0.0f, 0.0f, 1.0f};
  point.distance = distance;
  point.lateral_friction_direction = phys_plane_space(point.normal_on_b);
  return point;
}

ContactManifold manifold_with(const std::vector<ManifoldPoint>& points) {
  ContactManifold manifold;
  phys_manifold_init(&manifold, kBody0, kBody1, kThreshold);
  // Slots match the list order only for up to four points farther apart than kThreshold; nearer
  // ones would merge and a fifth would replace one.
  for (const ManifoldPoint& p : points) phys_manifold_add_point(&manifold, p);
  return manifold;
}

// The four corners of a square on the ground, all 0.01 deep.
std::vector<ManifoldPoint> square() {
  // The order runs round the square, so corners 0 and 2 are opposite, as are 1 and 3. The expected
  // slots below rely on it.
  return {contact_at({1, 1, 0}, -0.01f), contact_at({-1, 1, 0}, -0.01f), contact_at({-1, -1, 0}, -0.01f),
          contact_at({1, -1, 0}, -0.01f)};
}

// The point is kept by address, so a test can tell which slot was reported; it must be compared
// while that manifold still holds the point.
struct ProcessedCall {
  ManifoldPoint* point;
  CollisionObject* body0;
  CollisionObject* body1;
};
// At file scope because the callback has no context argument to carry a log.
std::vector<ProcessedCall> g_processed;

bool record_processed(ManifoldPoint& point, CollisionObject* body0, CollisionObject* body1) {
  g_processed.push_back({&point, body0, body1});
  return true;
}

}  // namespace

TEST(ContactManifold, FifthPointReplacesByAreaButNeverTheDeepest) {
  struct Case {
    const char* name;
    int deepest_cached;  // −1: all cached points are equally deep
    Vector3 new_point;
    float new_distance;
    int replaced;
  };
  // The expected slot is not simply the one whose loss leaves the largest outline. Near corner 0,
  // dropping corner 0 would leave an area of 4.2 and dropping corner 2 leaves 2.2, yet slot 2 is
  // expected.
  const Case cases[] = {
      {"beside the square's right side", -1, {3, 0, 0}, -0.01f, 3},
      {"the same, with point 3 the deepest", 3, {3, 0, 0}, -0.01f, 0},
      {"near corner 0", -1, {1.1f, 1.1f, 0}, -0.01f, 2},
      {"near corner 0, with point 2 the deepest", 2, {1.1f, 1.1f, 0}, -0.01f, 0},
      {"the new point is the deepest: none is protected", 3, {3, 0, 0}, -0.9f, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<ManifoldPoint> cached = square();
    // Changes the depth alone and leaves the positions, so a different slot can come only from
    // protecting the deepest point. In the last case −0.9 is deeper than −0.5, and slot 3 is
    // replaced as in the first.
    if (c.deepest_cached >= 0) cached[c.deepest_cached].distance = -0.5f;
    ContactManifold manifold = manifold_with(cached);
    ASSERT_EQ(manifold.point_count, 4);
    // A leftover impulse in the doomed slot shows whether the newcomer wrongly inherits it.
    manifold.points[c.replaced].applied_impulse = 7.0f;
    ManifoldPoint fifth = contact_at(c.new_point, c.new_distance);
    EXPECT_EQ(phys_manifold_replace_index(&manifold, fifth), c.replaced);
    EXPECT_EQ(phys_manifold_add_point(&manifold, fifth), c.replaced);
    EXPECT_EQ(manifold.point_count, 4);
    EXPECT_EQ(manifold.points[c.replaced].distance, c.new_distance);
    EXPECT_EQ(manifold.points[c.replaced].applied_impulse, 0.0f);
  }
}

TEST(ContactManifold, NearestMatchKeepsTheAppliedImpulses) {
  ContactManifold manifold = manifold_with({contact_at({0, 0, 0}, -0.01f), contact_at({1, 0, 0}, -0.01f)});
  manifold.points[1].applied_impulse = 3.0f;
  manifold.points[1].applied_lateral_impulse = 0.5f;

  // Within the threshold of point 1: it is updated in place.
  ManifoldPoint moved = contact_at({1.02f, 0.01f, 0}, -0.03f);
  // Differs from the cached 3.0, so the check below tells which of the two impulses survives the
  // update.
  moved.applied_impulse = 9.0f;
  EXPECT_EQ(phys_manifold_find_nearest(&manifold, moved), 1);
  EXPECT_EQ(phys_manifold_add_point(&manifold, moved), 1);
  EXPECT_EQ(manifold.point_count, 2);
  EXPECT_EQ(manifold.points[1].distance, -0.03f);
  EXPECT_TRUE(near3(manifold.points[1].local_point_b, {1.02f, 0.01f, 0}, 0.0f));
  EXPECT_EQ(manifold.points[1].applied_impulse, 3.0f);
  EXPECT_EQ(manifold.points[1].applied_lateral_impulse, 0.5f);

  // Just beyond the threshold: a new point, which starts without impulses.
  ManifoldPoint apart = contact_at({1.02f + kThreshold + 0.001f, 0.01f, 0}, -0.03f);
  apart.applied_impulse = 9.0f;
  // The gap is taken from where point 1 is now, x = 1.02, not from its first place: 0.051 against
  // a threshold of 0.05.
  EXPECT_EQ(phys_manifold_find_nearest(&manifold, apart), -1);
  EXPECT_EQ(phys_manifold_add_point(&manifold, apart), 2);
  EXPECT_EQ(manifold.point_count, 3);
  EXPECT_EQ(manifold.points[2].applied_impulse, 0.0f);
}

TEST(ContactManifold, RefreshDropsSeparatedAndSlidPointsAndReportsSurvivors) {
  ContactManifold manifold = manifold_with(
      {contact_at({0, 0, 0}, -0.01f), contact_at({1, 0, 0}, -0.01f), contact_at({0, 1, 0}, -0.01f)});
  g_processed.clear();
  phys_contact_processed_callback = record_processed;

  // Body 0 barely moves: every point stays and is reported, last first.
  phys_manifold_refresh(&manifold, make_transform({0.0f, 0.0f, 0.02f}), Transform{});
  EXPECT_EQ(manifold.point_count, 3);
  ASSERT_EQ(g_processed.size(), 3u);
  // Going from the last slot down suits removal by swapping: a point moved into a freed slot has
  // already been visited.
  EXPECT_EQ(g_processed[0].point, &manifold.points[2]);
  EXPECT_EQ(g_processed[2].point, &manifold.points[0]);
  EXPECT_EQ(g_processed[0].body0, kBody0);
  EXPECT_EQ(g_processed[0].body1, kBody1);
  EXPECT_NEAR(manifold.points[0].distance, 0.01f, 1e-6f);

  // Lifted beyond the threshold: all separate.
  g_processed.clear();
  // The distance becomes −0.01 + 0.1 = 0.09, beyond 0.05; the earlier lift of 0.02 gave 0.01.
  phys_manifold_refresh(&manifold, make_transform({0.0f, 0.0f, 0.1f}), Transform{});
  EXPECT_EQ(manifold.point_count, 0);
  EXPECT_TRUE(g_processed.empty());

  // Slid sideways beyond the threshold while still touching: gone as well.
  manifold = manifold_with({contact_at({0, 0, 0}, -0.01f), contact_at({1, 0, 0}, -0.01f)});
  g_processed.clear();
  // The distance stays −0.01; the sideways drift of 0.06 is what exceeds the threshold.
  phys_manifold_refresh(&manifold, make_transform({0.06f, 0.0f, 0.0f}), Transform{});
  EXPECT_EQ(manifold.point_count, 0);
  EXPECT_TRUE(g_processed.empty());

  // A turn of body 0 lifts only the far point.
  manifold = manifold_with({contact_at({0, 0, 0}, -0.01f), contact_at({1, 0, 0}, -0.01f)});
  g_processed.clear();
  // A turn of 0.1 about −y raises the point at x = 1 by sin(0.1) ≈ 0.0998, to a distance near
  // 0.09, while the point at the origin hardly moves.
  phys_manifold_refresh(&manifold, make_transform({}, {0.0f, -1.0f, 0.0f}, 0.1f), Transform{});
  ASSERT_EQ(manifold.point_count, 1);
  EXPECT_TRUE(near3(manifold.points[0].local_point_b, {0, 0, 0}, 0.0f));
  EXPECT_EQ(g_processed.size(), 1u);
  // The callback is global, so it would otherwise go on logging for later tests.
  phys_contact_processed_callback = nullptr;
}

TEST(ContactManifold, RemovingAPointMovesTheLastIntoItsSlot) {
  ContactManifold manifold = manifold_with(
      {contact_at({0, 0, 0}, -0.01f), contact_at({1, 0, 0}, -0.02f), contact_at({0, 1, 0}, -0.03f)});
  // Distinct values per slot make it visible that the impulses travel with their point: slot 2
  // holds 3 and 12.
  for (int i = 0; i < 3; ++i) {
    manifold.points[i].applied_impulse = 1.0f + i;
    manifold.points[i].applied_lateral_impulse = 10.0f + i;
  }
  phys_manifold_remove_point(&manifold, 1);
  EXPECT_EQ(manifold.point_count, 2);
  EXPECT_EQ(manifold.points[1].distance, -0.03f);
  EXPECT_EQ(manifold.points[1].applied_impulse, 3.0f);
  EXPECT_EQ(manifold.points[1].applied_lateral_impulse, 12.0f);
  // Slot 2 is now past point_count, yet its impulses must be zero as well.
  EXPECT_EQ(manifold.points[2].applied_impulse, 0.0f);
  EXPECT_EQ(manifold.points[2].applied_lateral_impulse, 0.0f);
}
