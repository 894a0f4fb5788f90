/*
 * Checks the editable road model: creating and extending roads, inserting and removing points,
 * copying segments, and the widths and outlines derived from a segment's settings. Tests build a
 * road with make_test_road, change fields or call the edit functions, then compare points,
 * segments and arc tables, which have to stay in step: n points leave n - 1 segments and as many
 * tables. Outlines are stored results, so a changed setting shows in them only after
 * road_update_borders. Roads own their storage, and each test that makes one ends with
 * road_destroy.
 */
#include "common/road/road.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "tests/common/road/road_test_support.h"
#include "tests/support/log_capture.h"

namespace {

// Sets all five names. Both borders are always "kerb" and the right side "sand", so a test that
// expects those values relies on this helper rather than on its own arguments.
void set_names(RoadSegment* segment, const char* road_type, const char* left_side) {
  road_copy_name(segment->road_type, road_type);
  road_copy_name(segment->left_border, "kerb");
  road_copy_name(segment->right_border, "kerb");
  road_copy_name(segment->left_side, left_side);
  road_copy_name(segment->right_side, "sand");
}

// The margin of an outline around a straight segment longer than twice the margin.
float margin_of(const RoadOutline& outline) { return std::min(outline.hx, outline.hy); }

// Two points make one segment, which starts 8 wide with empty names, no level and no bridge flags.
TEST(RoadModel, NewTwoPointRoadHasOneDefaultSegment) {
  Road road;
  make_test_road(&road, {{0, 0}, {50, 0}});
  ASSERT_EQ(road.segments.size, 1u);
  ASSERT_EQ(road.arctables.size, 1u);
  const RoadSegment& segment = road.segments[0];
  EXPECT_EQ(segment.width, 8);
  EXPECT_EQ(segment.level, 0);
  EXPECT_EQ(segment.bridge, 0);
  EXPECT_EQ(segment.auto_bridge, 0);
  EXPECT_STREQ(segment.road_type, "");
  EXPECT_STREQ(segment.right_side, "");
  EXPECT_EQ(segment.dirty, 0);
  road_destroy(&road);
}

// A new last segment takes width, minimap flag and names from the one before it, while both bridge
// flags start at 0, so extending a road past a bridge does not lengthen the bridge.
TEST(RoadModel, AppendedSegmentContinuesTheLastOneButNotItsBridge) {
  Road road;
  make_test_road(&road, {{0, 0}, {50, 0}});
  // This reference points into the segment array. Appending may move that array, so everything is
  // set through it beforehand and the road is indexed afresh afterwards.
  RoadSegment& last = road.segments[0];
  last.bridge = 1;
  last.auto_bridge = 1;
  last.width = 12;
  last.minimap = 1;
  set_names(&last, "asphalt", "grass");
  road_append_point(&road, {100, 10});
  ASSERT_EQ(road.segments.size, 2u);
  EXPECT_EQ(road.arctables.size, 2u);
  const RoadSegment& added = road.segments[1];
  EXPECT_EQ(added.width, 12);
  EXPECT_EQ(added.minimap, 1);
  EXPECT_EQ(added.bridge, 0);
  EXPECT_EQ(added.auto_bridge, 0);
  EXPECT_STREQ(added.road_type, "asphalt");
  EXPECT_STREQ(added.left_side, "grass");
  EXPECT_STREQ(added.right_side, "sand");
  road_destroy(&road);
}

// Either bridge flag raises the width to at least 9: 8 and 4 both become 9, while 10 and 12 stay.
// Without a flag even a width of 4 is left alone.
TEST(RoadModel, EffectiveWidthWidensNarrowBridgesOnly) {
  struct Case {
    uint8_t bridge, auto_bridge;
    int32_t width, effective;
  } cases[] = {
      {0, 0, 8, 8},   {1, 0, 8, 9},   {0, 1, 8, 9}, {1, 0, 9, 9},
      {1, 1, 10, 10}, {1, 0, 12, 12}, {0, 0, 4, 4}, {1, 0, 4, 9},
  };
  for (const Case& c : cases) {
    RoadSegment segment;
    segment.bridge = c.bridge;
    segment.auto_bridge = c.auto_bridge;
    segment.width = c.width;
    EXPECT_EQ(road_effective_width(segment), c.effective) << "width " << c.width;
  }
}

// The margins grow from half the effective width: the road adds 0.5 and the verge 4.6. A plain 8
// gives 4 + 0.5 = 4.5 and 4 + 4.6 = 8.6; as a bridge it counts as 9, giving 5.0 and 9.1. The hill
// adds 1.15 for each level on top of the verge.
TEST(RoadModel, OutlinesUseEffectiveWidthAndHillLevel) {
  struct Case {
    uint8_t bridge;
    int32_t width, level;
    float road, verge, hill;
  } cases[] = {
      {0, 8, 0, 4.5f, 8.6f, 8.6f},  // plain road: the hill outline copies the verge
      {1, 8, 0, 5.0f, 9.1f, 9.1f},  // a narrow bridge counts 9 wide
      {1, 12, 0, 6.5f, 10.6f, 10.6f},
      {0, 8, 4, 4.5f, 8.6f, 13.2f},  // 4 + 4.6 + 1.15 x 4
  };
  for (const Case& c : cases) {
    Road road;
    // The segment is 100 long, far more than twice the largest margin of 13.2, as margin_of needs
    // in order to pick the side across the road.
    make_test_road(&road, {{0, 0}, {100, 0}});
    road.segments[0].bridge = c.bridge;
    road.segments[0].width = c.width;
    road.segments[0].level = c.level;
    road_update_borders(&road, -5, 9);  // clamped to the road
    const RoadSegment& segment = road.segments[0];
    EXPECT_NEAR(margin_of(segment.road_outline), c.road, 1e-4) << "width " << c.width;
    EXPECT_NEAR(margin_of(segment.verge_outline), c.verge, 1e-4) << "width " << c.width;
    EXPECT_NEAR(margin_of(segment.hill_outline), c.hill, 1e-4) << "width " << c.width;
    road_destroy(&road);
  }
}

// Inserting at index 1 splits segment 0. The old segment keeps its place, and the new one at index
// 1 copies its level, width, minimap flag and names but not its bridge flag. Later points move up
// by one.
TEST(RoadModel, InsertedPointSplitsASegmentAndGrowsStorageByOne) {
  Road road;
  make_test_road(&road, {{0, 0}, {50, 0}, {100, 0}});
  // The reserve sets the capacity exactly, so the insertion has to grow a full array. The capacity
  // of 3 checked below shows that it grows by one element instead of doubling to 4.
  road_reserve_segments(&road, 2);  // full: capacity 2
  RoadSegment& split = road.segments[0];
  split.level = 3;
  split.width = 11;
  split.minimap = 1;
  split.bridge = 1;
  set_names(&split, "gravel", "grass");
  road_insert_point(&road, 1, {25, 5});
  ASSERT_EQ(road.points.size, 4u);
  ASSERT_EQ(road.segments.size, 3u);
  EXPECT_EQ(road.segments.capacity, 3u);
  EXPECT_EQ(road.arctables.size, 3u);
  EXPECT_EQ(road.points[1].position.y, 5);
  const RoadSegment& added = road.segments[1];
  EXPECT_EQ(added.level, 3);
  EXPECT_EQ(added.width, 11);
  EXPECT_EQ(added.minimap, 1);
  EXPECT_EQ(added.bridge, 0);
  EXPECT_STREQ(added.road_type, "gravel");
  EXPECT_EQ(road.arctables[1].size, 0u);  // rebuilt by the caller
  // The new point's neighbours have new handles: the curve now passes through it.
  EXPECT_NEAR(road.eval(1).y, 5, 1e-5);
  road_destroy(&road);
}

// The last point starts no segment of its own, so removing it drops the segment before it: segment
// 1, 6 wide, goes and segment 0, 5 wide, stays. Removing point 0 twice then goes through the
// remaining cases, two points with one segment and one point with none, down to an empty road.
TEST(RoadModel, RemovingTheLastPointDropsTheLastSegmentAndTable) {
  Road road;
  make_test_road(&road, {{0, 0}, {50, 0}, {100, 20}});
  road.segments[0].width = 5;
  road.segments[1].width = 6;
  road_remove_point(&road, 2);
  EXPECT_EQ(road.points.size, 2u);
  ASSERT_EQ(road.segments.size, 1u);
  EXPECT_EQ(road.arctables.size, 1u);
  EXPECT_EQ(road.segments[0].width, 5);
  road_remove_point(&road, 0);
  road_remove_point(&road, 0);
  EXPECT_TRUE(road.points.empty());
  EXPECT_TRUE(road.segments.empty());
  EXPECT_TRUE(road.arctables.empty());
  road_destroy(&road);
}

// Segments 0 and 2 are straight and separated by segment 1. Removing point 1 drops segment 1, so
// old segment 2 becomes segment 1 and would touch the other straight. The earlier one keeps its
// flag and the later one loses it, but the later one's other settings, such as width 13, move down
// with it.
TEST(RoadModel, RemovingAPointBetweenTwoStraightsKeepsOneStraight) {
  Road road;
  make_test_road(&road, {{0, 0}, {40, 0}, {60, 20}, {100, 20}, {140, 60}});
  road.points[0].straight = 1;  // segment 0
  road.points[2].straight = 1;  // segment 2
  road.segments[2].width = 13;
  road.calchandles();
  // The capture has to exist before the removal, because the message is logged during that call.
  LogCapture log;
  road_remove_point(&road, 1);  // segment 1 goes; the two straights would meet at point 1
  EXPECT_TRUE(log.contains("kolize rovinek -> jednu odstranuji"));
  ASSERT_EQ(road.points.size, 4u);
  EXPECT_EQ(road.points[0].straight, 1);
  EXPECT_EQ(road.points[1].straight, 0);
  EXPECT_EQ(road.segments[1].width, 13);
  // The remaining straight evaluates evenly; the following segment curves away from its line.
  EXPECT_NEAR(road.eval(0.5f).x, 30, 1e-4);
  // Segment 0 now runs from (0, 0) to (60, 20), so its middle is (30, 10).
  EXPECT_NEAR(road.eval(0.5f).y, 10, 1e-4);
  road_destroy(&road);
}

// Reserving segments sets the size as well as the capacity. Growing from 1 to 3 keeps the first
// segment's width of 14 and fills the rest with defaults, 8 wide; reserving 0 releases the array
// and leaves a null pointer. Arc tables are sized separately, and new ones start empty.
TEST(RoadModel, ReserveSegmentsKeepsExistingAndAddsDefaults) {
  Road road;
  make_test_road(&road, {{0, 0}, {50, 0}});
  road.segments[0].width = 14;
  road_reserve_segments(&road, 3);
  ASSERT_EQ(road.segments.size, 3u);
  EXPECT_EQ(road.segments.capacity, 3u);
  EXPECT_EQ(road.segments[0].width, 14);
  EXPECT_EQ(road.segments[2].width, 8);
  road_reserve_segments(&road, 0);
  EXPECT_EQ(road.segments.capacity, 0u);
  EXPECT_EQ(road.segments.data, nullptr);
  road_reserve_arctables(&road, 2);
  EXPECT_EQ(road.arctables.size, 2u);
  EXPECT_TRUE(road.arctables[1].empty());
  road_destroy(&road);
}

// The two arrays cover both ways of copying: left_edge already has room for three elements in the
// target, so the two copied ones reuse that storage, while heights starts empty and has to get
// storage of its own.
TEST(RoadModel, SegmentAssignIsADeepCopy) {
  RoadSegment source;
  source.level = 2;
  source.dirty = 1;
  source.hill_entry_end = 0.25f;
  set_names(&source, "asphalt", "grass");
  source.left_edge.append({1, 2});
  source.left_edge.append({3, 4});
  source.heights.append(1.5f);
  RoadSegment target;
  target.left_edge.append({9, 9});
  target.left_edge.append({9, 9});
  target.left_edge.append({9, 9});
  const Vec2* kept_storage = target.left_edge.data;
  road_segment_assign(&target, source);
  EXPECT_EQ(target.left_edge.size, 2u);
  EXPECT_EQ(target.left_edge.data, kept_storage);  // large enough: reused
  EXPECT_EQ(target.left_edge[1].y, 4);
  ASSERT_EQ(target.heights.size, 1u);
  EXPECT_NE(target.heights.data, source.heights.data);
  EXPECT_EQ(target.level, 2);
  EXPECT_EQ(target.dirty, 1);
  EXPECT_EQ(target.hill_entry_end, 0.25f);
  EXPECT_STREQ(target.left_side, "grass");
  // Destroying the copy empties its arrays and leaves the source's as they were.
  road_segment_destroy(&target);
  EXPECT_TRUE(target.left_edge.empty());
  EXPECT_EQ(source.left_edge.size, 2u);
}

// A name may have 33 characters plus the terminator; the 34th stops the program instead of being
// cut off. EXPECT_DEATH runs the call in a child process, so the test run itself goes on.
TEST(RoadModelDeathTest, OverlongNameStopsTheProgram) {
  RoadSegment segment;
  road_copy_name(segment.road_type, "123456789012345678901234567890123");  // 33 fit
  EXPECT_EQ(std::strlen(segment.road_type), 33u);
  EXPECT_DEATH(road_copy_name(segment.road_type, "1234567890123456789012345678901234"), "road name longer");
}

}  // namespace
