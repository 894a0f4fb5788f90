#include "common/physics/max_dot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();

// The reference: the first point with the strictly greatest product.
int scalar_max_dot(const std::vector<Vector3>& points, const Vector3& d, float* best) {
  int index = -1;
  *best = -std::numeric_limits<float>::infinity();
  for (int i = 0; i < static_cast<int>(points.size()); ++i) {
    float dot = phys_dot(points[i], d);
    if (dot > *best) {
      *best = dot;
      index = i;
    }
  }
  return index;
}

}  // namespace

TEST(PhysMaxDot, MatchesAScalarLoopOnRandomClouds) {
  std::mt19937 rng(17);
  std::uniform_real_distribution<float> coordinate(-10.0f, 10.0f);
  for (int round = 0; round < 300; ++round) {
    int count = 1 + round % 37;  // every remainder of the 8- and 4-point passes
    std::vector<Vector3> points(count);
    for (Vector3& p : points) p = {coordinate(rng), coordinate(rng), coordinate(rng), coordinate(rng)};
    Vector3 d = {coordinate(rng), coordinate(rng), coordinate(rng), 1e30f};  // w must not count
    float best, expected_best;
    int index = phys_max_dot(points.data(), d, count, &best);
    int expected = scalar_max_dot(points, d, &expected_best);
    ASSERT_EQ(index, expected) << "round " << round;
    EXPECT_EQ(best, expected_best);
  }
}

TEST(PhysMaxDot, NanNeverWins) {
  std::vector<Vector3> points = {{1.0f, 0.0f, 0.0f}, {kNaN, 0.0f, 0.0f}, {2.0f, 0.0f, 0.0f},
                                 {kNaN, 5.0f, 0.0f}, {0.5f, 0.0f, 0.0f}, {kNaN, 0.0f, 0.0f}};
  float best;
  EXPECT_EQ(phys_max_dot(points.data(), {1.0f, 0.0f, 0.0f}, 6, &best), 2);
  EXPECT_EQ(best, 2.0f);
  // A NaN first in its lane does not block a later number in that lane.
  std::vector<Vector3> lane = {
      {kNaN, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {3.0f, 0.0f, 0.0f}};
  EXPECT_EQ(phys_max_dot(lane.data(), {1.0f, 0.0f, 0.0f}, 5, &best), 4);
}

TEST(PhysMaxDot, TieInOneLaneKeepsTheEarlierIndex) {
  std::vector<Vector3> points(8, Vector3{0.0f, 0.0f, 0.0f});
  points[1] = {0.0f, 4.0f, 0.0f};
  points[5] = {1.0f, 4.0f, 0.0f};
  float best;
  EXPECT_EQ(phys_max_dot(points.data(), {0.0f, 1.0f, 0.0f}, 8, &best), 1);
  EXPECT_EQ(best, 4.0f);
}

TEST(PhysMaxDot, EqualProductsInOtherLanesGoByTheLaneOrder) {
  // Products 1, 2, 2, 1: lane 2 beats lane 0 (2 > 1), lane 1 keeps its 2 against lane 3, and lane 1
  // does not beat lane 0's equal 2: point 2 wins, not the first point with the greatest product.
  std::vector<Vector3> points = {
      {1.0f, 0.0f, 0.0f}, {2.0f, 0.0f, 0.0f}, {2.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}};
  float best;
  EXPECT_EQ(phys_max_dot(points.data(), {1.0f, 0.0f, 0.0f}, 4, &best), 2);
  EXPECT_EQ(best, 2.0f);
}

TEST(PhysMaxDot, NoWinnerGivesMinusOne) {
  float best = 0.0f;
  EXPECT_EQ(phys_max_dot(nullptr, {1.0f, 0.0f, 0.0f}, 0, &best), -1);
  EXPECT_EQ(best, -std::numeric_limits<float>::infinity());
  std::vector<Vector3> points(5, Vector3{1.0f, 1.0f, 1.0f});
  EXPECT_EQ(phys_max_dot(points.data(), {kNaN, 0.0f, 0.0f}, 5, &best), -1);
}

TEST(PhysLinearSupportScan, FirstStrictMaximumAndNanIgnoringBest) {
  std::vector<Vector3> points = {{kNaN, 0.0f, 0.0f}, {2.0f, 0.0f, 0.0f}, {2.0f, 1.0f, 0.0f}};
  float best;
  EXPECT_EQ(phys_linear_support_scan(points.data(), {1.0f, 0.0f, 0.0f}, 3, &best), 1);
  EXPECT_EQ(best, 2.0f);
  EXPECT_EQ(phys_linear_support_scan(points.data(), {1.0f, 0.0f, 0.0f}, 0, &best), -1);
  EXPECT_EQ(best, -std::numeric_limits<float>::max());
}
