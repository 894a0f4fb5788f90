/*
 * Runs the convex hull builder over small point sets and compares the corners it writes, in order,
 * with hand-worked hulls. A hull of two or more distinct points repeats its first corner at the
 * end, so a triangle gives four entries. The second test hands over a vector already in use, to
 * see its contents replaced and its allocator kept.
 */
#include "common/geometry/hull.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(GeomBuildConvexHull, CounterClockwiseFromTheLeftmostPointAndClosed) {
  struct Case {
    const char* what;
    std::vector<Vec2> points;
    std::vector<Vec2> hull;
  };
  const Case cases[] = {
      {"square and its centre",
       {{2, 2}, {1, 1}, {0, 2}, {2, 0}, {0, 0}},
       {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}}},
      {"collinear points on the edges dropped",
       {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {0, 2}, {0, 1}},
       {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}}},
      // the lowest of the leftmost points starts the hull
      {"triangle with a vertical left edge", {{0, 3}, {4, 1}, {0, -1}}, {{0, -1}, {4, 1}, {0, 3}, {0, -1}}},
      {"repeated points", {{1, 1}, {3, 1}, {1, 1}, {2, 4}, {3, 1}}, {{1, 1}, {3, 1}, {2, 4}, {1, 1}}},
      {"all on one line", {{2, 2}, {0, 0}, {1, 1}}, {{0, 0}, {2, 2}, {0, 0}}},
      {"two points", {{5, 1}, {3, 2}}, {{3, 2}, {5, 1}, {3, 2}}},
      {"one point", {{5, 1}}, {{5, 1}}},
      {"no points", {}, {}},
  };
  for (const Case& c : cases) {
    // The call sorts its input in place, so it gets a copy of the constant case.
    std::vector<Vec2> points = c.points;
    MicroVector<Vec2> out;
    geom_build_convex_hull(points.data(), static_cast<uint32_t>(points.size()), out);
    // Stops here on a wrong size, as the loop below indexes both lists by out.size.
    ASSERT_EQ(out.size, c.hull.size()) << c.what;
    for (uint32_t i = 0; i < out.size; ++i) {
      EXPECT_EQ(out[i].x, c.hull[i].x) << c.what << ", entry " << i;
      EXPECT_EQ(out[i].y, c.hull[i].y) << c.what << ", entry " << i;
    }
    // Room for twice the input is expected even when the hull is short: the five repeated points
    // leave 4 entries but need a capacity of 10.
    EXPECT_GE(out.capacity, 2 * points.size()) << c.what;
    // the input is left sorted by x, then y
    for (size_t i = 1; i < points.size(); ++i) {
      EXPECT_TRUE(points[i - 1].x < points[i].x ||
                  (points[i - 1].x == points[i].x && points[i - 1].y <= points[i].y))
          << c.what;
    }
  }
}

TEST(GeomBuildConvexHull, ReusesTheCallersVectorAndAllocator) {
  MicroVector<Vec2> out(scratch_allocator);
  // These stale points must be gone afterwards: 4 entries are the triangle and its closing corner,
  // not 3 + 4.
  for (int i = 0; i < 3; ++i) out.append({9, 9});
  Vec2 points[] = {{0, 0}, {1, 0}, {0, 1}};
  geom_build_convex_hull(points, 3, out);
  EXPECT_EQ(out.allocator, scratch_allocator);
  ASSERT_EQ(out.size, 4u);
  EXPECT_EQ(out[0].x, 0);
  EXPECT_EQ(out[3].y, 0);
}

}  // namespace
