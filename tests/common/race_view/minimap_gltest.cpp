// The minimap drawn: its road band and the car dot at the centre, in the theme's colours.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "common/gfx/gfx_state.h"
#include "common/race_view/minimap.h"
#include "common/resources/theme.h"
#include "common/road/road.h"
#include "tests/support/game_resources_fixture.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/log_capture.h"

namespace {

class MinimapDrawTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { test_load_game_resources(); }
  static void TearDownTestSuite() { test_release_game_resources(); }
  void SetUp() override {
    saved_theme_ = current_theme;
    current_theme = theme_list[0];
    test_gfx_prepare();
    // A road along x at y = 0, its middle segment marked.
    for (float x : {-150.0f, -20.0f, 60.0f, 150.0f}) {
      const Vec2 p{x, 0};
      road_.points.append(SplinePoint{p, p, p, 1});
    }
    road_reserve_segments(&road_, 3);
    road_.segments[1].minimap = 1;
    road_.segments[1].width = 12;
    roads_.append(&road_);
  }
  void TearDown() override { current_theme = saved_theme_; }

  // The drawable shows 100 m across its height around the car.
  static void projection(float out[16]) {
    std::memset(out, 0, 16 * sizeof(float));
    out[0] = 2.0f / 100.0f * kTestDrawableHeight / kTestDrawableWidth;
    out[5] = 2.0f / 100.0f;
    out[10] = -1;
    out[15] = 1;
  }

  // The pixel at (x, y) metres from the map's centre.
  static Rgba at(float x, float y) {
    return test_read_pixel(kTestDrawableWidth / 2 + static_cast<int>(x * kTestDrawableHeight / 100.0f),
                           kTestDrawableHeight / 2 + static_cast<int>(y * kTestDrawableHeight / 100.0f));
  }

  static void expect_colour(const Rgba& p, const float colour[4], const char* what) {
    // Alpha-blended over black.
    EXPECT_NEAR(p.r, colour[0] * colour[3] * 255, 3) << what;
    EXPECT_NEAR(p.g, colour[1] * colour[3] * 255, 3) << what;
    EXPECT_NEAR(p.b, colour[2] * colour[3] * 255, 3) << what;
  }

  Theme* saved_theme_ = nullptr;
  Road road_;
  MicroVector<Road*> roads_;
};

TEST_F(MinimapDrawTest, TheBandAndTheCarDotShowInTheThemeColours) {
  LogCapture log;
  RaceMinimap minimap;
  minimap_create(&minimap, roads_);
  EXPECT_TRUE(log.contains("cesta na minimape ma"));
  EXPECT_GT(minimap.strip_vertex_count, 0);
  EXPECT_TRUE(minimap.car_marker.points.empty()) << "points freed after the upload";
  float p[16];
  projection(p);
  gl.ClearColor(0, 0, 0, 1);
  gfx_clear(GL_COLOR_BUFFER_BIT);
  // The car 20 m north of the road, heading along +x: the band lies 20 m below the centre.
  minimap_draw(&minimap, p, Vec2{30, 20}, 0);
  expect_colour(at(0, 0), current_theme->minimap_car_color, "car dot");
  expect_colour(at(0, -20), current_theme->minimap_road_color, "band");
  expect_colour(at(0, -20 + 5.5f), current_theme->minimap_road_color, "band, 12 m wide");
  EXPECT_EQ(at(0, -20 + 7).r, 0) << "beside the band";
  EXPECT_EQ(at(-10, 0).r, 0) << "beside the dot";
  EXPECT_EQ(at(-70, -20).g, 0) << "the unmarked segment at x -40";

  // A quarter turn left: the road runs up the map, 20 m to the right of the centre.
  gfx_clear(GL_COLOR_BUFFER_BIT);
  minimap_draw(&minimap, p, Vec2{30, 20}, 1.5707964f);
  expect_colour(at(-20, 0), current_theme->minimap_road_color, "turned band");
  minimap_destroy(&minimap);
  EXPECT_EQ(minimap.strip_buffer, 0u);
  EXPECT_EQ(minimap.car_marker.vertex_array, 0u);
}

TEST_F(MinimapDrawTest, WithoutMarkedSegmentsOnlyTheDotShows) {
  road_.segments[1].minimap = 0;
  LogCapture log;
  RaceMinimap minimap;
  minimap_create(&minimap, roads_);
  EXPECT_FALSE(log.contains("cesta na minimape"));
  EXPECT_EQ(minimap.strip_buffer, 0u);
  float p[16];
  projection(p);
  gl.ClearColor(0, 0, 0, 1);
  gfx_clear(GL_COLOR_BUFFER_BIT);
  minimap_draw(&minimap, p, Vec2{30, 20}, 0);
  expect_colour(at(0, 0), current_theme->minimap_car_color, "car dot");
  minimap_destroy(&minimap);
}

}  // namespace
