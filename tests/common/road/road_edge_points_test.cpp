#include "common/road/road_edge_points.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/common/road/road_test_support.h"

namespace {

// Each edge line of segment 0 has two points whose x names the line and whose y is the index.
struct EdgeRoad {
  Road road;
  EdgeRoad() {
    make_test_road(&road, {{0, 0}, {10, 0}});
    RoadSegment& s = road.segments[0];
    for (float i : {0.0f, 1.0f}) {
      s.left_border_edge.append({1, i});
      s.right_border_edge.append({2, i});
      s.left_verge_edge.append({3, i});
      s.right_verge_edge.append({4, i});
    }
    s.heights.append(0.5f);
    s.heights.append(3.5f);
  }
  ~EdgeRoad() { road_destroy(&road); }
};

TEST(RoadEdgePoints, SidesChooseBorderOrVergeLines) {
  struct Case {
    bool left_wide, right_wide;
    float first_line, second_line;
  } cases[] = {
      {false, false, 1, 2},  // both borders
      {true, false, 3, 2},   // left verge, right border
      {false, true, 4, 1},   // right verge, left border
      {true, true, 3, 4},    // both verges
  };
  EdgeRoad r;
  for (const Case& c : cases) {
    Shape shape = road_get_edge_points(r.road, 0, c.left_wide, c.right_wide);
    EXPECT_EQ(shape.mode, GL_LINE_LOOP);
    ASSERT_EQ(shape.points.size, 4u);
    // The first line in order, the second reversed; z is the height at the point's index.
    std::vector<std::vector<float>> expected = {
        {c.first_line, 0, 0.5f}, {c.first_line, 1, 3.5f}, {c.second_line, 1, 3.5f}, {c.second_line, 0, 0.5f}};
    for (uint32_t i = 0; i < 4; ++i) {
      EXPECT_EQ(shape.points[i].x, expected[i][0]) << i;
      EXPECT_EQ(shape.points[i].y, expected[i][1]) << i;
      EXPECT_EQ(shape.points[i].z, expected[i][2]) << i;
    }
  }
  EXPECT_TRUE(road_get_edge_points(r.road, 5, false, false).points.empty());
}

}  // namespace
