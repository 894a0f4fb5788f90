#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "common/gfx/gfx_state.h"

namespace {

// A 90-degree square perspective from z = -1 to z = -100 (looking down -z), then the camera.
void look(const float view[16]) {
  const float near = 1.0f;
  const float far = 100.0f;
  float* p = gfx_state.projection;
  std::memset(p, 0, sizeof gfx_state.projection);
  p[0] = 1.0f;
  p[5] = 1.0f;
  p[10] = (far + near) / (near - far);
  p[11] = -1.0f;
  p[14] = 2.0f * far * near / (near - far);
  gfx_set_camera(view);
}

void look_from_origin() {
  const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  look(identity);
}

}  // namespace

TEST(Frustum, CornersAndEyeFollowTheCamera) {
  // The camera moved 5 along x: the view matrix translates the world by -5.
  const float view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -5, 0, 0, 1};
  look(view);
  EXPECT_NEAR(gfx_state.eye_position[0], 5.0f, 1e-5f);
  EXPECT_NEAR(gfx_state.eye_position[1], 0.0f, 1e-5f);
  const float expected[8][3] = {{105, 100, -100}, {-95, 100, -100}, {-95, -100, -100}, {105, -100, -100},
                                {6, 1, -1},       {4, 1, -1},       {4, -1, -1},       {6, -1, -1}};
  for (int i = 0; i < 8; ++i) {
    for (int axis = 0; axis < 3; ++axis) {
      EXPECT_NEAR(gfx_state.frustum_corners[i][axis], expected[i][axis], 0.05f)
          << "corner " << i << " axis " << axis;
    }
  }
}

TEST(Frustum, BoxTests) {
  look_from_origin();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    const char* name;
    float min[3], max[3];
    bool in_frustum, visible;
  } rows[] = {
      {"in front", {-1, -1, -10}, {1, 1, -5}, true, true},
      {"behind the eye", {-1, -1, 2}, {1, 1, 5}, false, false},
      {"beyond far", {-1, -1, -300}, {1, 1, -200}, false, false},
      {"wholly left", {-50, -1, -11}, {-20, 1, -10}, false, false},
      {"around the whole frustum", {-500, -500, -500}, {500, 500, 500}, true, true},
      // Beside the frustum across the corner of the right and far planes: each plane has a corner
      // of the box inside it, yet no point of the box is in the frustum.
      {"across the right-far corner", {101, -1, -200}, {200, 1, -99}, true, false},
      // A NaN distance never counts as outside.
      {"not a number", {nan, nan, nan}, {nan, nan, nan}, true, true},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(gfx_box_in_frustum(row.min, row.max), row.in_frustum) << row.name;
    EXPECT_EQ(gfx_is_box_visible(row.min, row.max), row.visible) << row.name;
  }
}

TEST(Frustum, RectAndPolygonTestsAtGroundHeight) {
  // Looking straight down on the ground from 50 above: the camera at (0, 0, 50).
  const float view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -50, 1};
  look(view);
  const struct {
    const char* name;
    float rect[4];
    bool in_frustum, visible;
  } rows[] = {
      {"under the camera", {-10, -10, 10, 10}, true, true},
      {"far off to the side", {200, 200, 300, 300}, false, false},
      {"covering the view", {-1000, -1000, 1000, 1000}, true, true},
      {"over the edge of the view", {45, 45, 200, 52}, true, true},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(gfx_rect_in_frustum(row.rect), row.in_frustum) << row.name;
    EXPECT_EQ(gfx_is_rect_visible(row.rect), row.visible) << row.name;
  }

  MicroVector<Vec2> polygon;
  EXPECT_FALSE(gfx_is_polygon_visible(polygon, 0.0f)) << "an empty polygon";
  for (Vec2 point : {Vec2{-5, -5}, Vec2{5, -5}, Vec2{0, 5}}) polygon.append(point);
  EXPECT_TRUE(gfx_is_polygon_visible(polygon, 0.0f));
  EXPECT_FALSE(gfx_is_polygon_visible(polygon, 60.0f)) << "lifted above the camera";
  for (Vec2& point : polygon) point.x += 500.0f;
  EXPECT_FALSE(gfx_is_polygon_visible(polygon, 0.0f)) << "moved out of view";
}

TEST(Frustum, PrismTestSeesAColumnThroughTheViewWhoseEndsAreBothOutOfIt) {
  // Looking straight down from 150 above: the ground lies beyond the far plane (100).
  const float view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -150, 1};
  look(view);
  MicroVector<Vec2> square;
  for (Vec2 point : {Vec2{-1, -1}, Vec2{1, -1}, Vec2{1, 1}, Vec2{-1, 1}}) square.append(point);
  const struct {
    const char* name;
    float shift, bottom, top;
    bool visible;
  } rows[] = {
      // The foot beyond the far plane, the head behind the eye: the middle crosses the view.
      {"a column from the ground to above the camera", 0, 0, 200, true},
      {"its foot alone", 0, 0, 40, false},
      {"its head alone", 0, 160, 200, false},
      {"in view between its ends", 0, 60, 80, true},
      {"the column to the side of the view", 300, 0, 200, false},
  };
  for (const auto& row : rows) {
    MicroVector<Vec2> points;
    for (Vec2 point : square) points.append(Vec2{point.x + row.shift, point.y});
    EXPECT_EQ(gfx_is_prism_visible(points, row.bottom, row.top), row.visible) << row.name;
  }
  EXPECT_FALSE(gfx_is_prism_visible(MicroVector<Vec2>(), 0, 200)) << "an empty polygon";
}
