/*
 * Checks two operations on open or closed lines of points: dropping points that lie close to the
 * chord, and shifting a line sideways. Tables of small lines are built by polyline and compared by
 * expect_points within 1e-4. Further tests pin down which allocator a result uses and how the
 * simplification refuses input too long for its 16-bit indices, with LogCapture collecting the
 * messages.
 */
#include "common/geometry/polyline.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "tests/support/log_capture.h"

namespace {

MicroVector<Vec2> polyline(std::initializer_list<Vec2> points, Allocator* allocator = &heap_allocator) {
  MicroVector<Vec2> v(allocator);
  for (const Vec2& p : points) v.append(p);
  return v;
}

// A wrong size ends only this helper, since ASSERT returns from the function it stands in; the
// caller goes on with its next case.
void expect_points(const MicroVector<Vec2>& actual, const std::vector<Vec2>& expected, const char* what) {
  ASSERT_EQ(actual.size, expected.size()) << what;
  for (uint32_t i = 0; i < actual.size; ++i) {
    EXPECT_NEAR(actual[i].x, expected[i].x, 1e-4f) << what << ", point " << i;
    EXPECT_NEAR(actual[i].y, expected[i].y, 1e-4f) << what << ", point " << i;
  }
}

TEST(GeomSimplifyPolyline, KeepsPointsFartherThanTheTolerance) {
  struct Case {
    const char* what;
    std::initializer_list<Vec2> points;
    float tolerance;
    std::vector<Vec2> kept;
  };
  // A point must lie farther than the tolerance to stay, so a distance of exactly 1 is dropped. In
  // the zigzag, point 3 is 5 from the chord and splits the line; points 2 and 4 are then 1.71 from
  // the new chords and stay, while points 1 and 5 are exactly 1 from theirs and go.
  const Case cases[] = {
      {"middle point far from the chord", {{0, 0}, {5, 2}, {10, 0}}, 1, {{0, 0}, {5, 2}, {10, 0}}},
      {"middle point near the chord", {{0, 0}, {5, 0.5f}, {10, 0}}, 1, {{0, 0}, {10, 0}}},
      {"middle point at the tolerance", {{0, 0}, {5, 1}, {10, 0}}, 1, {{0, 0}, {10, 0}}},
      // the last distinct corner ends the searched range and is not kept itself
      {"closed square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}, 0.5f, {{0, 0}, {1, 0}, {1, 1}, {0, 0}}},
      // found in the order 3, 2, 4; returned in input order
      {"zigzag",
       {{0, 0}, {1, 1}, {2, 0}, {3, 5}, {4, 0}, {5, 1}, {6, 0}},
       1,
       {{0, 0}, {2, 0}, {3, 5}, {4, 0}, {6, 0}}},
      {"every point equal", {{2, 2}, {2, 2}, {2, 2}, {2, 2}}, 0, {{2, 2}, {2, 2}}},
      {"two points", {{0, 0}, {3, 3}}, 0, {{0, 0}, {3, 3}}},
      {"no points", {}, 0, {}},
  };
  for (const Case& c : cases) {
    MicroVector<Vec2> points = polyline(c.points);
    expect_points(geom_simplify_polyline(points, c.tolerance), c.kept, c.what);
  }
}

// Lines of no points or two come back with the input's allocator, while a line that is really
// searched comes back on the heap, whatever its input used.
TEST(GeomSimplifyPolyline, AllocatorOfTheResult) {
  MicroVector<Vec2> short_line = polyline({{0, 0}, {1, 1}}, scratch_allocator);
  EXPECT_EQ(geom_simplify_polyline(short_line, 1).allocator, scratch_allocator);
  MicroVector<Vec2> empty(scratch_allocator);
  EXPECT_EQ(geom_simplify_polyline(empty, 1).allocator, scratch_allocator);
  MicroVector<Vec2> line = polyline({{0, 0}, {1, 5}, {2, 0}}, scratch_allocator);
  EXPECT_EQ(geom_simplify_polyline(line, 1).allocator, &heap_allocator);
}

TEST(GeomSimplifyPolyline, RefusesMorePointsThanItsIndicesHold) {
  // A slightly jagged line: every other point lies off the chord.
  auto jagged = [](uint32_t n) {
    MicroVector<Vec2> points;
    for (uint32_t i = 0; i < n; ++i) points.append({static_cast<float>(i), (i % 2) * 0.001f});
    return points;
  };
  {
    // Each block has its own capture, so a message from one cannot satisfy or spoil the check in
    // another.
    LogCapture capture;
    MicroVector<Vec2> most = jagged(kGeomSimplifyMaxPoints);
    MicroVector<Vec2> kept = geom_simplify_polyline(most, 1);
    // The last index, 65534, is even, so that point has y 0. The odd points are only 0.001 off the
    // chord, far below the tolerance of 1, and just the two ends remain.
    expect_points(kept, {{0, 0}, {kGeomSimplifyMaxPoints - 1.0f, 0}}, "largest simplification");
    EXPECT_TRUE(capture.lines().empty());
  }
  {
    LogCapture capture;
    MicroVector<Vec2> too_many = jagged(kGeomSimplifyMaxPoints + 1);
    MicroVector<Vec2> kept = geom_simplify_polyline(too_many, 1);
    // One point too many brings the line back whole instead of simplified.
    ASSERT_EQ(kept.size, too_many.size);
    EXPECT_EQ(kept[kGeomSimplifyMaxPoints].x, too_many[kGeomSimplifyMaxPoints].x);
    EXPECT_TRUE(capture.contains("65536 points are more than the 65535 a simplification takes"));
  }
  {
    LogCapture capture;
    MicroVector<Vec2> too_many = jagged(kGeomSimplifyMaxPoints + 2);
    // This point is far beyond the tolerance, so a search that did run would record it; a count of
    // 0 shows that the range was refused.
    too_many[1].y = 100;
    uint16_t indices[4] = {};
    uint16_t count = 0;
    // The end index is 65536, which a uint16_t would wrap to 0.
    geom_simplify_polyline_range(too_many.data, 0, kGeomSimplifyMaxPoints + 1, 1, indices, &count);
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(capture.contains("point 65536 is past the 65535"));
  }
}

TEST(GeomOffsetPolyline, MovesSidewaysWithMitredCorners) {
  struct Case {
    const char* what;
    std::initializer_list<Vec2> points;
    float distance;
    std::vector<Vec2> expected;
  };
  // A positive distance moves to the left of the direction of travel, a negative one to the right.
  // In the sharp corner the offset lines y = -1 and the one beside the returning edge meet at x
  // 30.05, so the corner travels about 20 for a distance of 1.
  const Case cases[] = {
      {"straight line to the left", {{0, 0}, {10, 0}}, 2, {{0, 2}, {10, 2}}},
      {"straight line to the right", {{1, 1}, {1, 6}}, -2, {{3, 1}, {3, 6}}},
      // the inner point of a left turn lands where the two offset lines meet
      {"right-angle corner, inside", {{0, 0}, {10, 0}, {10, 10}}, 1, {{0, 1}, {9, 1}, {9, 10}}},
      {"right-angle corner, outside", {{0, 0}, {10, 0}, {10, 10}}, -1, {{0, -1}, {11, -1}, {11, 10}}},
      // parallel edges: the middle point moves along the first edge's normal
      {"collinear points", {{0, 0}, {5, 0}, {10, 0}}, 1, {{0, 1}, {5, 1}, {10, 1}}},
      // no miter limit: a sharp corner reaches far out
      {"sharp corner", {{0, 0}, {10, 0}, {0, 1}}, -1, {{0, -1}, {30.049876f, -1}, {0.099503f, 1.995037f}}},
      {"one point", {{3, 4}}, 1, {{3, 4}}},
  };
  for (const Case& c : cases) {
    MicroVector<Vec2> points = polyline(c.points);
    MicroVector<Vec2> out = geom_offset_polyline(points, c.distance, 0.001f);
    EXPECT_EQ(out.allocator, &heap_allocator) << c.what;
    expect_points(out, c.expected, c.what);
  }
}

}  // namespace
