#include "common/road/road_queries.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

#include "tests/common/road/road_test_support.h"

namespace {

MicroVector<Vec2> polyline(std::initializer_list<Vec2> points) {
  MicroVector<Vec2> line;
  for (Vec2 p : points) line.append(p);
  return line;
}

TEST(RoadProjection, PointOnASampleGivesItsParameter) {
  Road road;
  make_test_road(&road, {{0, 0}, {40, 0}, {60, 30}});
  copy_tables_to_samples(&road);
  const MicroVector<ArcTableEntry>& samples = road.segments[1].arc_samples;
  for (uint32_t j = 0; j < samples.size; ++j) {
    EXPECT_NEAR(road_project_on_segment(road, 1, samples[j].point), 1 + samples[j].t, 1e-6);
  }
  EXPECT_EQ(road_project_on_segment(road, 7, {0, 0}), -1);
  road_destroy(&road);
}

TEST(RoadProjection, TiesKeepTheEarlierSample) {
  Road road;
  make_test_road(&road, {{0, 0}, {10, 0}});
  MicroVector<ArcTableEntry>& samples = road.segments[0].arc_samples;
  samples.append({0.0f, {0, 0}, 0});
  samples.append({0.5f, {5, 5}, 7});
  samples.append({1.0f, {10, 0}, 14});
  // (5, 0) is equally far from both edges; the first edge's parameter wins.
  float t = road_project_on_segment(road, 0, {5, 0});
  EXPECT_LT(t, 0.5f);
  EXPECT_NEAR(t, 0.25f, 1e-6);
  samples.clear();
  samples.append({0.0f, {0, 0}, 0});
  EXPECT_EQ(road_project_on_segment(road, 0, {5, 0}), -1);  // fewer than two samples
  road_destroy(&road);
}

TEST(RoadProjection, NearestParameterOverTheRoad) {
  Road road;
  EXPECT_EQ(road_find_nearest_param(road, {0, 0}), -1);
  make_test_road(&road, {{0, 0}, {100, 0}, {100, 100}});
  EXPECT_EQ(road_find_nearest_param(road, {0, 0}), -1);  // no samples built yet
  copy_tables_to_samples(&road);
  EXPECT_NEAR(road_find_nearest_param(road, {0, -3}), 0, 1e-3);
  float on_second = road_find_nearest_param(road, {130, 60});
  EXPECT_GT(on_second, 1);
  EXPECT_LT(on_second, 2);
  // The shared point of two segments belongs to the first of them.
  float joint = road_find_nearest_param(road, road.points[1].position);
  EXPECT_NEAR(joint, 1, 1e-6);
  EXPECT_LE(joint, 1);
  road_destroy(&road);
}

// A road of three 10-unit segments with settings and ramp results for height queries.
struct HeightRoad {
  Road road;
  HeightRoad() { make_test_road(&road, {{0, 0}, {10, 0}, {20, 0}, {30, 0}}); }
  ~HeightRoad() { road_destroy(&road); }
  RoadSegment& operator[](uint32_t s) { return road.segments[s]; }
};

TEST(RoadHeight, FlatBridgeAndHillTops) {
  HeightRoad r;
  r[1].bridge = 1;
  r[2].level = 4;
  struct Case {
    float t, height;
  } cases[] = {
      {0.5f, 0},    {-2, 0},  // flat, and clamped to the first segment
      {1.5f, 3.5f},           // bridge deck without ramps
      {2.5f, 2},    {9, 2},   // hill of level 4, and clamped to the last segment
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(road_get_height(r.road, c.t), c.height) << "t " << c.t;
  r[1].bridge = 0;
  r[1].auto_bridge = 1;
  EXPECT_FLOAT_EQ(road_get_height(r.road, 1.5f), 3.5f);
  Road empty;
  EXPECT_EQ(road_get_height(empty, 0.5f), 0);
}

TEST(RoadHeight, HillRampsEaseBetweenNeighbourLevels) {
  HeightRoad r;
  r[0].level = 2;
  r[1].level = 6;
  r[1].hill_entry_end = 1.4f;
  r[1].hill_exit_start = 1.7f;
  // The entry ramp rises from the previous top (1) to this top (3) with zero slope at both ends.
  EXPECT_NEAR(road_get_height(r.road, 1.0f), 1.0f, 1e-5);
  EXPECT_NEAR(road_get_height(r.road, 1.2f), 2.0f, 1e-4);  // the ease is symmetric
  EXPECT_NEAR(road_get_height(r.road, 1.4f), 3.0f, 1e-5);
  EXPECT_NEAR(road_get_height(r.road, 1.001f) - road_get_height(r.road, 1.0f), 0, 1e-3);
  EXPECT_NEAR(road_get_height(r.road, 1.399f), 3.0f, 1e-3);
  EXPECT_FLOAT_EQ(road_get_height(r.road, 1.5f), 3.0f);
  // The exit ramp falls to the next segment's top (flat: 0) at the segment's end.
  EXPECT_NEAR(road_get_height(r.road, 1.85f), 1.5f, 1e-4);
  EXPECT_NEAR(road_get_height(r.road, 1.9999f), 0, 1e-3);
  // Ramp fields of -1 mean no ramp.
  r[1].hill_entry_end = -1;
  r[1].hill_exit_start = -1;
  EXPECT_FLOAT_EQ(road_get_height(r.road, 1.05f), 3.0f);
}

TEST(RoadHeight, BridgeRampsRiseToTheDeck) {
  HeightRoad r;
  r[1].bridge = 1;
  r[1].bridge_entry_end = 1.5f;
  r[1].bridge_entry_length = 5;
  r[1].bridge_exit_start = 1.75f;
  r[1].bridge_exit_length = 2.5f;
  EXPECT_NEAR(road_get_height(r.road, 1.0f), 0, 1e-5);
  EXPECT_NEAR(road_get_height(r.road, 1.25f), 1.75f, 1e-4);
  EXPECT_NEAR(road_get_height(r.road, 1.5f), 3.5f, 1e-5);
  EXPECT_FLOAT_EQ(road_get_height(r.road, 1.6f), 3.5f);
  EXPECT_NEAR(road_get_height(r.road, 1.875f), 1.75f, 1e-4);
  float rising = road_get_height(r.road, 1.1f);
  EXPECT_GT(rising, 0);
  EXPECT_LT(rising, 1.75f);
}

TEST(RoadHeight, TerrainFallsAwayBesideAHill) {
  HeightRoad r;
  r[1].level = 4;  // width 8: the verge ends 4 + 4.6 = 8.6 from the centre
  struct Case {
    float across, height;
  } cases[] = {
      {0, 2},      // on the road: the road height
      {8.0f, 2},   // on the verge
      {8.6f, 2},   // the verge edge: the top of the slope
      {13.2f, 0},  // 1.15 x 4 further: the foot of the slope
      {40, 0},     // beyond the footprint
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(road_get_terrain_height(r.road, {15, c.across}, 1.5f), c.height, 1e-4) << "at " << c.across;
  }
  float half_way = road_get_terrain_height(r.road, {15, 10.9f}, 1.5f);
  EXPECT_NEAR(half_way, 1, 1e-3);
  // Flat segments and levels below 1 have no slope.
  EXPECT_EQ(road_get_terrain_height(r.road, {5, 9}, 0.5f), 0);
  // A narrow bridge counts 9 wide for the verge.
  r[1].bridge = 1;
  EXPECT_NEAR(road_get_terrain_height(r.road, {15, 9.1f}, 1.5f), 2, 1e-4);
}

TEST(RoadPolylines, CrossingRules) {
  struct Case {
    const char* what;
    std::initializer_list<Vec2> a, b;
    bool cross;
  } cases[] = {
      {"plain X", {{0, 0}, {10, 10}}, {{0, 10}, {10, 0}}, true},
      {"apart", {{0, 0}, {10, 0}}, {{0, 5}, {10, 5}}, false},
      {"end on an edge", {{0, 0}, {10, 0}}, {{5, 0}, {5, 8}}, true},
      {"joined end to start", {{0, 0}, {10, 0}, {20, 5}}, {{20, 5}, {30, 0}, {40, 5}}, false},
      {"joined, B reversed", {{0, 0}, {10, 0}, {20, 5}}, {{40, 5}, {30, 0}, {20, 5}}, true},
      {"collinear overlap", {{0, 0}, {10, 0}}, {{5, 0}, {15, 0}}, false},
      {"single point", {{5, 5}}, {{0, 0}, {10, 10}}, false},
      {"later edges cross", {{0, 0}, {1, 0}, {10, 10}}, {{20, 0}, {9, 0}, {2, 9}}, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(road_intersect_polylines(polyline(c.a), polyline(c.b)), c.cross) << c.what;
  }
}

TEST(RoadEase, HillCurveRunsFromZeroToOne) {
  EXPECT_NEAR(road_envelope_height(hill_ease_curve, 0), 0, 1e-6);
  EXPECT_NEAR(road_envelope_height(hill_ease_curve, 0.5f), 0.5f, 1e-4);
  EXPECT_NEAR(road_envelope_height(hill_ease_curve, 1), 1, 1e-5);
  EXPECT_NEAR(road_envelope_height(hill_ease_curve, 3), 1, 1e-5);
  EXPECT_NEAR(road_envelope_height(hill_ease_curve, NAN), 0, 1e-6);
}

}  // namespace
