/*
 * Checks two triangle tests: whether a segment meets a triangle's boundary, and whether two
 * triangles overlap. Segment cases are repeated with the ends swapped and with the opposite
 * winding, and neither may change the answer. The triangle test does depend on argument order, so
 * its cases run one way round.
 */
#include "common/geometry/triangle.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(GeomTestSegmentsCross, SegmentAgainstTriangleBoundary) {
  const Vec2 a{0, 0}, b{4, 0}, c{0, 4};
  struct Case {
    const char* what;
    Vec2 p, q;
    bool cross;
  };
  // The slanted edge lies on x + y = 4. Only the boundary counts, so a segment wholly inside gives
  // false, while touching a corner or running along an edge gives true. The segment from (-1, 5)
  // to (5, -1) lies on that slanted line and passes through both of its corners.
  const Case cases[] = {
      {"wholly inside", {0.5f, 0.5f}, {1, 1.5f}, false},
      {"apart", {5, 5}, {6, 6}, false},
      {"apart, below one edge", {5, -1}, {6, -2}, false},
      {"apart, its line through the triangle", {-3, 1}, {-1, 1}, false},
      {"one end on an edge", {1, 0}, {1, 1}, true},
      {"one end inside, one outside", {1, 1}, {5, 1}, true},
      {"through, both ends outside", {-1, 1}, {5, 1}, true},
      {"through two corners", {-1, 5}, {5, -1}, true},
      {"touching a corner from outside", {4, 0}, {5, 1}, true},
      {"along an edge", {1, 0}, {3, 0}, true},
      {"not a number", {kNaN, 0}, {1, 1}, false},
  };
  for (const Case& t : cases) {
    EXPECT_EQ(geom_test_segments_cross(t.p, t.q, a, b, c), t.cross) << t.what;
    EXPECT_EQ(geom_test_segments_cross(t.q, t.p, a, b, c), t.cross) << t.what << ", reversed";
    // the triangle's winding does not matter
    EXPECT_EQ(geom_test_segments_cross(t.p, t.q, a, c, b), t.cross) << t.what << ", clockwise";
  }
}

TEST(GeomTestTrianglesOverlap, OneSidedOverlap) {
  struct Case {
    const char* what;
    Vec2 first[3], second[3];
    bool overlap;
  };
  // In the crossing case neither triangle has a corner in the other, so only the edges can reveal
  // the overlap. In the case with overlapping boxes, the nearest corner (3, 3) has x + y = 6,
  // beyond the first triangle's edge at 4.
  const Case cases[] = {
      {"a corner inside", {{0, 0}, {4, 0}, {0, 4}}, {{1, 1}, {10, 10}, {10, 1}}, true},
      {"sharing the first corner", {{0, 0}, {4, 0}, {0, 4}}, {{0, 0}, {-5, -1}, {-1, -5}}, true},
      {"edges crossing, no corner inside",
       {{0, 0}, {4, 0}, {2, 3.5f}},
       {{0, 2.3f}, {4, 2.3f}, {2, -1.2f}},
       true},
      {"apart", {{0, 0}, {4, 0}, {0, 4}}, {{5, 5}, {6, 5}, {5, 6}}, false},
      {"apart, boxes overlapping", {{0, 0}, {4, 0}, {0, 4}}, {{3, 3}, {6, 3}, {3, 6}}, false},
      // the second inside the first is found by its corners ...
      {"second inside first", {{0, 0}, {10, 0}, {0, 10}}, {{1, 1}, {1.5f, 1}, {1, 1.5f}}, true},
      // ... the first inside the second is not: the test is one-sided
      {"first inside second", {{1, 1}, {1.5f, 1}, {1, 1.5f}}, {{0, 0}, {10, 0}, {0, 10}}, false},
  };
  for (const Case& t : cases) EXPECT_EQ(geom_test_triangles_overlap(t.first, t.second), t.overlap) << t.what;
}

}  // namespace
