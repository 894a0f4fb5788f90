#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

#include "common/road/road_build_steps.h"
#include "tests/common/road/road_build_test_support.h"
#include "tests/common/road/road_test_support.h"

namespace {

void expect_point(Vec2 actual, Vec2 expected, float tolerance = 1e-5f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
}

float distance(Vec2 a, Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

struct OffsetCase {
  const char* name;
  std::initializer_list<Vec2> centre;
  float offset;
  std::initializer_list<Vec2> left, right;
};

TEST(RoadOffsetLines, MitresStraightsAndZeroSteps) {
  const OffsetCase cases[] = {
      // A right-angle left turn: the left point lies 4 inside both legs, the right one 4 outside.
      {"right angle",
       {{0, 0}, {10, 0}, {10, 10}},
       4,
       {{0, 4}, {6, 4}, {6, 10}},
       {{0, -4}, {14, -4}, {14, 10}}},
      // Collinear points: the middle offset is the first step's normal.
      {"collinear", {{0, 0}, {5, 0}, {10, 0}}, 2, {{0, 2}, {5, 2}, {10, 2}}, {{0, -2}, {5, -2}, {10, -2}}},
      // A zero step has no normal: its offsets stay on the centre.
      {"zero step", {{3, 3}, {3, 3}}, 4, {{3, 3}, {3, 3}}, {{3, 3}, {3, 3}}},
      {"one point", {{3, 3}}, 4, {{3, 3}}, {{3, 3}}},
  };
  for (const OffsetCase& c : cases) {
    SCOPED_TRACE(c.name);
    MicroVector<Vec2> centre = points_of(c.centre);
    MicroVector<Vec2> left, right, far_left, far_right;
    RoadOffsetPair pairs[] = {{&left, &right, c.offset}, {&far_left, &far_right, c.offset * 2}};
    road_offset_lines(centre, pairs, 2);
    ASSERT_EQ(left.size, c.left.size());
    ASSERT_EQ(far_right.size, c.right.size());
    uint32_t i = 0;
    for (Vec2 p : c.left) expect_point(left[i++], p);
    i = 0;
    for (Vec2 p : c.right) {
      expect_point(right[i], p);
      // The second pair lies twice as far out.
      expect_point(far_right[i], centre[i] + (p - centre[i]) * 2);
      ++i;
    }
  }
}

// Two segments meeting at a sharp corner, with centre lines set by hand and their edges built.
struct CornerRoad {
  Road road;
  CornerRoad(int32_t first_width, int32_t second_width, Vec2 second_direction) {
    road_append_point(&road, {0, 0});
    road_append_point(&road, {20, 0});
    road_append_point(&road, Vec2{20, 0} + second_direction * 20);
    road.segments[0].width = first_width;
    road.segments[1].width = second_width;
    fill(0, {{0, 0}, {10, 0}, {20, 0}});
    fill(1, {{20, 0}, Vec2{20, 0} + second_direction * 10, Vec2{20, 0} + second_direction * 20});
  }
  ~CornerRoad() { road_destroy(&road); }
  void fill(uint32_t row, std::initializer_list<Vec2> centre) {
    road.segments[row].centre_points = points_of(centre);
    road_build_edge_lines(&road, row);
  }
  void rebuild_edges() {
    for (uint32_t row = 0; row < 2; ++row) road_build_edge_lines(&road, row);
  }
};

TEST(RoadJoins, RightAngleWithEqualWidthsSharesEveryLine) {
  CornerRoad corner(8, 8, {0, 1});
  Vec2 own_left = corner.road.segments[1].left_edge[0];
  road_join_edges(&corner.road, 0);
  road_join_edges(&corner.road, 1);
  const RoadSegment& a = corner.road.segments[0];
  const RoadSegment& b = corner.road.segments[1];
  // The earlier segment takes the later one's first points, which the later one then keeps.
  expect_point(b.left_edge[0], own_left, 0);
  expect_point(a.left_edge[2], b.left_edge[0], 0);
  expect_point(a.right_edge[2], b.right_edge[0], 0);
  expect_point(a.left_border_edge[2], b.left_border_edge[0], 0);
  expect_point(a.right_verge_edge[2], b.right_verge_edge[0], 0);
  expect_point(b.left_edge[0], {16, 0});
}

TEST(RoadJoins, DifferentWidthsMeetOnTheLaterSegmentsStartLine) {
  // Widths 8 and 12 with the second segment turning 45 degrees left: each line of the first segment
  // ends where its last step, extended or cut, meets the line across the second segment's first
  // centre point (x + y = 20); the second segment keeps its own first points, whichever is joined
  // first.
  CornerRoad corner(8, 12, {std::sqrt(0.5f), std::sqrt(0.5f)});
  Vec2 own_left = corner.road.segments[1].left_edge[0];
  Vec2 own_right_verge = corner.road.segments[1].right_verge_edge[0];
  road_join_edges(&corner.road, 1);
  road_join_edges(&corner.road, 0);
  road_join_edges(&corner.road, 1);
  const RoadSegment& a = corner.road.segments[0];
  const RoadSegment& b = corner.road.segments[1];
  struct EndCase {
    const MicroVector<Vec2>* line;
    float x, y;
  } cases[] = {{&a.left_edge, 16, 4},
               {&a.right_edge, 24, -4},
               {&a.left_border_edge, 15.5f, 4.5f},
               {&a.right_verge_edge, 28.6f, -8.6f}};
  for (const EndCase& c : cases) expect_point((*c.line)[2], {c.x, c.y}, 1e-4f);
  expect_point(b.left_edge[0], own_left, 0);
  expect_point(b.right_verge_edge[0], own_right_verge, 0);
}

TEST(RoadJoins, BridgesShareRoadEdgesButNotVerges) {
  CornerRoad corner(8, 8, {1, 0});
  corner.road.segments[1].bridge = 1;  // counts 9 wide, the flat one 8: widths differ
  corner.rebuild_edges();
  road_join_edges(&corner.road, 1);
  const RoadSegment& flat = corner.road.segments[0];
  const RoadSegment& bridge = corner.road.segments[1];
  EXPECT_NEAR(bridge.left_edge[0].y, 4.5f, 1e-5);  // straight on: nothing to intersect
  // Width 9 next to the bridge counts as 9 as well: edges and borders are shared, verges are not.
  corner.road.segments[0].width = 9;
  corner.rebuild_edges();
  road_join_edges(&corner.road, 1);
  expect_point(bridge.left_edge[0], flat.left_edge[2], 0);
  expect_point(bridge.right_border_edge[0], flat.right_border_edge[2], 0);
  EXPECT_NEAR(distance(bridge.left_verge_edge[0], flat.left_verge_edge[2]), 4.1f, 1e-4);
  // A bridge's verge lines are its border lines.
  expect_point(bridge.left_verge_edge[1], bridge.left_border_edge[1], 0);
  EXPECT_TRUE(bridge.left_hill_edge.empty());
}

TEST(RoadHillLines, FootWidensFromThePreviousHillAndClosesIn) {
  BuildTheme theme;
  Road road;
  make_test_road(&road, {{0, 0}, {100, 0}, {200, 0}});
  road.segments[0].level = 2;
  road.segments[1].level = 4;
  build_all(&road);
  const RoadSegment& s = road.segments[1];
  int32_t e = s.hill_entry_samples, x = s.hill_exit_samples;
  ASSERT_EQ(e, 18);
  ASSERT_EQ(x, 18);
  uint32_t n = s.centre_points.size;
  // hw 4: the foot starts 4 + 4.6 + 2.3 out and widens to 4 + 4.6 + 4.6 over the entry ramp.
  EXPECT_NEAR(s.left_hill_edge[0].y, 10.9f, 1e-4);
  EXPECT_NEAR(s.left_hill_edge[9].y, 10.9f + 2.3f * 9 / 18, 1e-4);
  EXPECT_NEAR(s.right_hill_edge[uint32_t(e)].y, -13.2f, 1e-4);
  // ... and closes in to the verge line, 8.6 out, at the end where the hill meets flat ground.
  EXPECT_NEAR(s.left_hill_edge[n - 1].y, 8.6f, 1e-4);
  EXPECT_NEAR(s.left_verge_edge[n - 1].y, 8.6f, 1e-4);
  // The level-2 hill keeps its full foot to its end, where the level-4 one takes it over.
  const RoadSegment& before = road.segments[0];
  EXPECT_NEAR(before.left_hill_edge[before.left_hill_edge.size - 1].y, 10.9f, 1e-4);
  road_destroy(&road);
}

}  // namespace
