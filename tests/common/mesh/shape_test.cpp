/*
 * Checks the points that the mesh builders produce, their order and their draw mode, without a GL
 * context, since building a shape uploads nothing.
 */
#include "common/mesh/shape.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Drops z after checking that it is 0, so flat shapes can be compared as plain pairs.
std::vector<std::pair<float, float>> points_of(const Shape& shape) {
  std::vector<std::pair<float, float>> points;
  for (const Point3& p : shape.points) {
    EXPECT_EQ(p.z, 0.0f);
    points.emplace_back(p.x, p.y);
  }
  return points;
}

using Points = std::vector<std::pair<float, float>>;

}  // namespace

TEST(Shape, RectanglesRunTheirCornersInDrawOrder) {
  const float rect[4] = {1, 2, 3, 4};
  Shape outline = mesh_make_rect_outline(rect);
  EXPECT_EQ(outline.mode, GL_LINE_LOOP);
  EXPECT_EQ(points_of(outline), (Points{{1, 2}, {3, 2}, {3, 4}, {1, 4}}));
  Shape filled = mesh_make_rect(rect);
  EXPECT_EQ(filled.mode, GL_TRIANGLE_STRIP);
  // The strip zigzags: its triangles are (1, 4) (1, 2) (3, 4) and (1, 2) (3, 4) (3, 2). The
  // outline's order would not fill the rectangle.
  EXPECT_EQ(points_of(filled), (Points{{1, 4}, {1, 2}, {3, 4}, {3, 2}}));
  EXPECT_EQ(filled.points.capacity, 8u);
  EXPECT_EQ(filled.vertex_array, 0u);
}

TEST(Shape, CircleClosesOnItsFirstRimPoint) {
  const float centre[2] = {10, 20};
  Shape circle = mesh_make_circle(centre, 8, 2);
  EXPECT_EQ(circle.mode, GL_TRIANGLE_FAN);
  ASSERT_EQ(circle.points.size, 10u);
  EXPECT_EQ(circle.points[0].x, 10.0f);
  EXPECT_EQ(circle.points[1].x, 12.0f);
  EXPECT_EQ(circle.points[1].y, 20.0f);
  EXPECT_EQ(circle.points[9].x, circle.points[1].x);
  EXPECT_EQ(circle.points[9].y, circle.points[1].y);
  // With 8 segments each step is 45 degrees, so index 3, two steps after the first rim point, is
  // at 90 degrees.
  EXPECT_NEAR(circle.points[3].x, 10.0f, 1e-5f);  // a quarter turn
  EXPECT_NEAR(circle.points[3].y, 22.0f, 1e-5f);

  // Zero segments still give the centre and one rim point, too few for a triangle, and the
  // coordinates stay finite.
  Shape none = mesh_make_circle(centre, 0, 2);
  EXPECT_EQ(points_of(none), (Points{{10, 20}, {12, 20}}));
}

TEST(Shape, SegmentsAppendBothEnds) {
  MicroVector<Point3> points;
  const float a[3] = {1, 2, 3}, b[3] = {4, 5, 6};
  mesh_push_segment(&points, a, b);
  ASSERT_EQ(points.size, 2u);
  EXPECT_EQ(points[1].z, 6.0f);
}
