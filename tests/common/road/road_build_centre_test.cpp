#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>

#include "common/road/road_build_steps.h"
#include "tests/common/road/road_build_test_support.h"
#include "tests/common/road/road_test_support.h"
#include "tests/support/log_capture.h"

namespace {

void expect_points(const MicroVector<Vec2>& actual, std::initializer_list<Vec2> expected, float tolerance) {
  ASSERT_EQ(actual.size, expected.size());
  uint32_t i = 0;
  for (Vec2 p : expected) {
    EXPECT_NEAR(actual[i].x, p.x, tolerance) << "point " << i;
    EXPECT_NEAR(actual[i].y, p.y, tolerance) << "point " << i;
    ++i;
  }
}

// A straight road along +x through the given x positions, segment i having hill level levels[i].
void make_straight_road(Road* road, std::initializer_list<float> xs) {
  Road fresh;
  *road = std::move(fresh);
  for (float x : xs) road_append_point(road, {x, 0});
  for (uint32_t i = 0; i < road->segments.size; ++i) road->buildarctable(i, 0.001f, 0);
  road->calclengths();
}

TEST(RoadCentrePoints, ArcPointsOfAStraightAreSubdividedToSteps20) {
  // A two-point road's table holds 0, 22.5 and 45; the steps of 22.5 are halved.
  Road road;
  make_test_road(&road, {{0, 0}, {45, 0}});
  MicroVector<Vec2> points;
  road_sample_arc_points(road, 0, &points);
  expect_points(points, {{0, 0}, {11.25f, 0}, {22.5f, 0}, {33.75f, 0}, {45, 0}}, 1e-4f);
  road_destroy(&road);
}

TEST(RoadCentrePoints, SubdivideAndRefineStart) {
  MicroVector<Vec2> line = points_of({{0, 0}, {4, 0}, {8, 0}, {12, 0}, {40, 0}});
  MicroVector<Vec2> refined;
  road_refine_start(line, &refined);
  // The head runs to 12, the first point 10 or more along; 40 follows unchanged.
  expect_points(refined, {{0, 0}, {2, 0}, {4, 0}, {6, 0}, {8, 0}, {10, 0}, {12, 0}, {40, 0}}, 0);

  MicroVector<Vec2> one = points_of({{3, 3}});
  road_refine_start(one, &refined);
  expect_points(refined, {{3, 3}}, 0);

  // A step of exactly the maximum stays; infinite coordinates do not split forever.
  MicroVector<Vec2> exact = points_of({{0, 0}, {3, 0}});
  road_subdivide_points(&exact, 3);
  EXPECT_EQ(exact.size, 2u);
  float inf = std::numeric_limits<float>::infinity();
  MicroVector<Vec2> far = points_of({{0, 0}, {inf, 0}});
  road_subdivide_points(&far, 3);
  EXPECT_GE(far.size, 2u);
}

TEST(RoadCentrePoints, UniformStepIsTheFloatJustBelow162) {
  EXPECT_LT(double(kRoadUniformStep), 1.62);
  EXPECT_GE(double(std::nextafter(kRoadUniformStep, 2.0f)), 1.62);
}

TEST(RoadCentrePoints, UniformSamplesDoNotDependOnTheLengthsBefore) {
  Road road;
  make_straight_road(&road, {0, 100});
  MicroVector<Vec2> near_start;
  road_sample_uniform(road, 0, &near_start);
  // Far along a road the lengths before a segment round coarsely; its samples stay the same.
  road.segment_start_lengths[0] = 1e9f;
  MicroVector<Vec2> far_along;
  road_sample_uniform(road, 0, &far_along);
  EXPECT_EQ(near_start.size, 62u);
  ASSERT_EQ(far_along.size, near_start.size);
  for (uint32_t i = 0; i < far_along.size; ++i) {
    EXPECT_EQ(far_along[i].x, near_start[i].x) << i;
    EXPECT_EQ(far_along[i].y, near_start[i].y) << i;
  }
  road_destroy(&road);
}

TEST(RoadCentrePoints, StepsWithinADistance) {
  MicroVector<Vec2> line = points_of({{0, 0}, {4, 0}, {8, 0}, {12, 0}, {40, 0}});
  EXPECT_EQ(road_steps_within(line, 10, false), 3u);
  EXPECT_EQ(road_steps_within(line, 10, true), 1u);
  EXPECT_EQ(road_steps_within(line, 100, false), 4u);  // never reached: all steps
  MicroVector<Vec2> single = points_of({{0, 0}});
  EXPECT_EQ(road_steps_within(single, 10, false), 0u);
}

struct BridgeRampCase {
  const char* name;
  std::initializer_list<float> xs;
  uint32_t row;
  float entry_end, exit_start, entry_length, exit_length;
  int32_t entry_samples, exit_samples;
};

TEST(RoadRamps, BridgeRampsByPlaceInTheRun) {
  const BridgeRampCase cases[] = {
      // A lone bridge ramps over half its length each way, at most 40.
      {"single 100", {0, 100}, 0, 0.4f, 0.6f, 40, 40, 24, 24},
      {"single 30", {0, 30}, 0, 0.5f, 0.5f, 15, 15, 9, 9},
      // A run of 30, 50, 30: the first ramps in over all of it, the middle not, the last ramps out.
      {"run first", {0, 30, 80, 110}, 0, 1, -1, 30, -1, 18, 0},
      {"run middle", {0, 30, 80, 110}, 1, -1, -1, -1, -1, 0, 0},
      {"run last", {0, 30, 80, 110}, 2, -1, 2, -1, 30, 0, 18},
  };
  BuildTheme theme;
  for (const BridgeRampCase& c : cases) {
    SCOPED_TRACE(c.name);
    Road road;
    make_straight_road(&road, c.xs);
    for (RoadSegment& s : road.segments) s.bridge = 1;
    build_all(&road);
    const RoadSegment& s = road.segments[c.row];
    EXPECT_NEAR(s.bridge_entry_end, c.entry_end, 1e-4);
    EXPECT_NEAR(s.bridge_exit_start, c.exit_start, 1e-4);
    EXPECT_NEAR(s.bridge_entry_length, c.entry_length, 1e-4);
    EXPECT_NEAR(s.bridge_exit_length, c.exit_length, 1e-4);
    EXPECT_EQ(s.bridge_entry_samples, c.entry_samples);
    EXPECT_EQ(s.bridge_exit_samples, c.exit_samples);
    road_destroy(&road);
  }
}

TEST(RoadRamps, LoneBridgeOf100HasUniformSamplesAndEasedHeights) {
  BuildTheme theme;
  Road road;
  make_straight_road(&road, {0, 100});
  road.segments[0].bridge = 1;
  build_all(&road);
  const RoadSegment& s = road.segments[0];
  // Samples every 1.62 from 0 to 98.82; the end is not a sample.
  ASSERT_EQ(s.centre_points.size, 62u);
  EXPECT_NEAR(s.centre_points[61].x, 61 * 1.62f, 1e-3);
  ASSERT_EQ(s.heights.size, 62u);
  EXPECT_EQ(s.heights[0], 0);
  EXPECT_NEAR(s.heights[23], 3.5f, 1e-5);
  EXPECT_NEAR(s.heights[11], 3.5f * 0.5f, 0.3f);  // half way up the eased ramp
  EXPECT_LT(s.heights[5], s.heights[11]);
  EXPECT_EQ(s.heights[30], 3.5f);
  EXPECT_EQ(s.heights[61], 0);
  // Rising road leans its normal back; the deck's normal is straight up.
  EXPECT_LT(s.normals[11].x, -0.1f);
  EXPECT_GT(s.normals[50].x, 0.1f);
  EXPECT_NEAR(s.normals[30].z, 1, 1e-6);
  road_destroy(&road);
}

TEST(RoadRamps, RampOfTwoSamplesAndShortOrEmptySegments) {
  BuildTheme theme;
  Road road;
  // Length 8: ramps of 4 cover two samples each.
  make_straight_road(&road, {0, 8});
  road.segments[0].bridge = 1;
  build_all(&road);
  const MicroVector<float>& h = road.segments[0].heights;
  ASSERT_EQ(h.size, 5u);
  EXPECT_EQ(road.segments[0].bridge_entry_samples, 2);
  EXPECT_EQ(h[0], 0);
  EXPECT_NEAR(h[1], 3.5f, 1e-5);
  EXPECT_NEAR(h[3], 3.5f, 1e-5);
  EXPECT_EQ(h[4], 0);

  // Shorter than one sampling step: both ends are samples.
  make_straight_road(&road, {0, 1});
  road.segments[0].bridge = 1;
  build_all(&road);
  expect_points(road.segments[0].centre_points, {{0, 0}, {1, 0}}, 0);

  // Zero length: logged, no ramp, a flat deck.
  make_straight_road(&road, {5, 5});
  road.segments[0].bridge = 1;
  {
    LogCapture log;
    build_all(&road);
    EXPECT_TRUE(log.contains("vyjezd/sjezd mostu 0 ma nulovou delku! co ted?"));
  }
  const RoadSegment& s = road.segments[0];
  EXPECT_EQ(s.bridge_entry_samples, 0);
  EXPECT_EQ(s.bridge_exit_samples, 0);
  EXPECT_EQ(s.bridge_entry_end, -1);
  ASSERT_EQ(s.heights.size, 2u);
  EXPECT_EQ(s.heights[0], 3.5f);
  road.segments[0].bridge = 0;
  road.segments[0].level = 2;
  {
    LogCapture log;
    build_all(&road);
    EXPECT_TRUE(log.contains("vyjezd/sjezd kopecku 0 ma nulovou delku! co ted?"));
  }
  EXPECT_EQ(road.segments[0].hill_entry_samples, 0);
  road_destroy(&road);
}

struct HillCase {
  const char* name;
  std::initializer_list<int32_t> levels;
  uint32_t row;
  float entry_length, exit_length;
  float first_height, top, last_height;
};

TEST(RoadRamps, HillRampsAndHeights) {
  const HillCase cases[] = {
      // A lone hill of 100 ramps 30 each way (half would be 50).
      {"single", {4}, 0, 30, 30, 0, 2, 0},
      // 0, 2, 4, 0: level 2 ramps in from 0 to 1 and stays; level 4 from 1 to 2 and out to 0.
      {"rising 2", {0, 2, 4, 0}, 1, 30, -1, 0, 1, 1},
      {"rising 4", {0, 2, 4, 0}, 2, 30, 30, 1, 2, 0},
      // 4, 2, 0: level 4 keeps 2 to its end; level 2 ramps in from 2 down to 1 and out to 0.
      {"falling 4", {4, 2, 0}, 0, 30, -1, 0, 2, 2},
      {"falling 2", {4, 2, 0}, 1, 30, 30, 2, 1, 0},
  };
  BuildTheme theme;
  for (const HillCase& c : cases) {
    SCOPED_TRACE(c.name);
    Road road;
    float x = 0;
    road_append_point(&road, {x, 0});
    for (int32_t level : c.levels) {
      x += 100;
      road_append_point(&road, {x, 0});
      road.segments[road.segments.size - 1].level = level;
    }
    for (uint32_t i = 0; i < road.segments.size; ++i) road.buildarctable(i, 0.001f, 0);
    road.calclengths();
    build_all(&road);
    const RoadSegment& s = road.segments[c.row];
    EXPECT_NEAR(s.hill_entry_length, c.entry_length, 1e-3);
    EXPECT_NEAR(s.hill_exit_length, c.exit_length, 1e-3);
    EXPECT_EQ(s.hill_entry_samples, c.entry_length > 0 ? 18 : 0);
    ASSERT_GE(s.heights.size, 3u);
    EXPECT_NEAR(s.heights[0], c.first_height, 1e-5);
    EXPECT_NEAR(s.heights[s.heights.size / 2], c.top, 1e-5);
    EXPECT_NEAR(s.heights[s.heights.size - 1], c.last_height, 1e-5);
    road_destroy(&road);
  }
}

TEST(RoadRamps, BlendSamplesCountTheFirst10Units) {
  BuildTheme theme;
  Road road;
  make_straight_road(&road, {0, 45, 90});
  set_all_names(&road, "asphalt", "", "grass");
  build_all(&road);
  EXPECT_EQ(road.segments[0].blend_samples, 0);
  EXPECT_EQ(road.segments[1].blend_samples, 0);  // nothing changes
  road_copy_name(road.segments[1].road_type, "gravel");
  build_all(&road);
  // The changed start is refined to steps of at most 3; 10 is reached at the fourth point (11.25).
  const RoadSegment& s = road.segments[1];
  EXPECT_EQ(s.road_texture, kGravelTexture);
  EXPECT_EQ(s.blend_samples, 4);
  EXPECT_NEAR(s.centre_points[4].x - s.centre_points[0].x, 11.25f, 1e-3);
  road_destroy(&road);
}

}  // namespace
