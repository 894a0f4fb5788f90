/*
 * Checks which rows of a road a build or rebuild touches, that a partial rebuild gives the same
 * geometry as a full one, how a crossing raises a bridge, and how surface names become texture
 * ids. A test puts a BuildTheme in place, makes a road, sets names, levels or widths, and then
 * builds by a set of rows or by dirty flags. Where the result must equal an earlier or a full
 * build, copy_road keeps a second road and expect_same_segment compares the two row by row. These
 * comparisons have no tolerance, so building must be repeatable to the bit.
 */
#include "common/road/road_build.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>

#include "tests/common/road/road_build_test_support.h"
#include "tests/common/road/road_test_support.h"
#include "tests/support/log_capture.h"

namespace {

// East along y = 0 (segments 0 to 2), north, west, then straight south down x = 125, where
// segment 7 crosses segment 2.
void make_crossing_road(Road* road) {
  // Segment 2 spans x 100 to 150 at y = 0 and segment 7 spans y 75 to -75 at x = 125, so they meet
  // at (125, 0), the middle of both.
  make_test_road(road, {{0, 0},
                        {50, 0},
                        {100, 0},
                        {150, 0},
                        {200, 50},
                        {200, 150},
                        {125, 150},
                        {125, 75},
                        {125, -75},
                        {125, -150}});
}

// Compares raw bytes: floats must agree to the last bit, and 0 differs from -0. T has to be a
// plain value, since a pointer inside it would be compared by address.
template <typename T>
bool same_list(const MicroVector<T>& a, const MicroVector<T>& b) {
  // The size is tested first because an empty list may have no storage, and memcmp must not be
  // given a null pointer even for length 0.
  return a.size == b.size && (a.size == 0 || std::memcmp(a.data, b.data, a.size * sizeof(T)) == 0);
}

// Positions, normals and alpha of two vertex lists. The along-road texture coordinates run on
// across the rows of one build, so a partial build starts them afresh by design.
bool same_vertices(const MicroVector<RoadVertex>& a, const MicroVector<RoadVertex>& b) {
  if (a.size != b.size) return false;
  for (uint32_t i = 0; i < a.size; ++i) {
    // Neither tex0 nor tex1 is compared here; a test that needs them equal calls same_list on the
    // mesh as well.
    if (std::memcmp(a[i].position, b[i].position, sizeof a[i].position) != 0 ||
        std::memcmp(a[i].normal, b[i].normal, sizeof a[i].normal) != 0 || a[i].alpha != b[i].alpha) {
      return false;
    }
  }
  return true;
}

// Every sample list, ramp value, texture id and bridge state of two segments, and the vertex lists
// by same_vertices.
void expect_same_segment(const RoadSegment& a, const RoadSegment& b, uint32_t row) {
  SCOPED_TRACE(testing::Message() << "row " << row);
  EXPECT_TRUE(same_list(a.arc_samples, b.arc_samples));
  EXPECT_TRUE(same_list(a.centre_points, b.centre_points));
  EXPECT_TRUE(same_list(a.left_edge, b.left_edge));
  EXPECT_TRUE(same_list(a.right_edge, b.right_edge));
  EXPECT_TRUE(same_list(a.left_border_edge, b.left_border_edge));
  EXPECT_TRUE(same_list(a.right_border_edge, b.right_border_edge));
  EXPECT_TRUE(same_list(a.left_verge_edge, b.left_verge_edge));
  EXPECT_TRUE(same_list(a.right_verge_edge, b.right_verge_edge));
  EXPECT_TRUE(same_list(a.left_hill_edge, b.left_hill_edge));
  EXPECT_TRUE(same_list(a.right_hill_edge, b.right_hill_edge));
  EXPECT_TRUE(same_list(a.heights, b.heights));
  EXPECT_TRUE(same_list(a.normals, b.normals));
  EXPECT_TRUE(same_vertices(a.road_mesh, b.road_mesh));
  EXPECT_TRUE(same_vertices(a.road_blend_mesh, b.road_blend_mesh));
  EXPECT_TRUE(same_vertices(a.left_border_mesh, b.left_border_mesh));
  EXPECT_TRUE(same_vertices(a.right_border_mesh, b.right_border_mesh));
  EXPECT_TRUE(same_vertices(a.left_side_mesh, b.left_side_mesh));
  EXPECT_TRUE(same_vertices(a.right_side_mesh, b.right_side_mesh));
  EXPECT_TRUE(same_vertices(a.left_side_blend_mesh, b.left_side_blend_mesh));
  EXPECT_TRUE(same_vertices(a.right_side_blend_mesh, b.right_side_blend_mesh));
  EXPECT_TRUE(same_vertices(a.left_parapet_mesh, b.left_parapet_mesh));
  EXPECT_TRUE(same_vertices(a.right_parapet_mesh, b.right_parapet_mesh));
  EXPECT_TRUE(same_vertices(a.entry_ramp_wall_mesh, b.entry_ramp_wall_mesh));
  EXPECT_TRUE(same_vertices(a.exit_ramp_wall_mesh, b.exit_ramp_wall_mesh));
  EXPECT_TRUE(same_vertices(a.hill_slope_mesh, b.hill_slope_mesh));
  EXPECT_EQ(a.auto_bridge, b.auto_bridge);
  EXPECT_EQ(a.road_texture, b.road_texture);
  EXPECT_EQ(a.left_side_texture, b.left_side_texture);
  EXPECT_EQ(a.bridge_entry_samples, b.bridge_entry_samples);
  EXPECT_EQ(a.bridge_exit_samples, b.bridge_exit_samples);
  EXPECT_EQ(a.hill_entry_samples, b.hill_entry_samples);
  EXPECT_EQ(a.hill_exit_samples, b.hill_exit_samples);
  EXPECT_EQ(a.blend_samples, b.blend_samples);
}

// Segments and arc tables are reserved before their loops, which write to existing elements by
// index. Arc tables and lengths come along so that the copy can itself be built, as the comparison
// with a full build does. The caller destroys the copy separately from the source.
void copy_road(const Road& from, Road* to) {
  to->points.assign(from.points);
  road_reserve_segments(to, from.segments.size);
  for (uint32_t i = 0; i < from.segments.size; ++i) to->segments[i] = from.segments[i];
  road_reserve_arctables(to, from.arctables.size);
  for (uint32_t i = 0; i < from.arctables.size; ++i) to->arctables[i].assign(from.arctables[i]);
  to->segment_start_lengths.assign(from.segment_start_lengths);
  to->total_length = from.total_length;
}

TEST(RoadBuildSet, RowsAndTheRowsTwoAroundThemAreRebuilt) {
  // Declared before any build, because its constructor sets the current theme that the builds look
  // names up in; its destructor restores the previous one.
  BuildTheme theme;
  Road road;
  make_test_road(&road, {{0, 0}, {30, 0}, {60, 10}, {90, 0}, {120, 0}, {150, 0}, {180, 0}, {210, 0}});
  // With every row dirty at the start, a flag that is 0 afterwards shows that the build reached
  // that row.
  for (RoadSegment& s : road.segments) s.dirty = 1;
  // Keys outside the road are ignored; row 3 brings rows 1 to 5 and reports them.
  MicroHashSet keys;
  // Eight points make seven segments, rows 0 to 6, so 7 is the first key past the end. If its
  // neighbours were still taken, row 6 would be built, which the checks below rule out.
  for (int32_t key : {-1, 3, 7, 99}) keys.insert(key);
  MicroVector<int32_t> rebuilt;
  road_build_geometry(&road, keys, &rebuilt);
  // Stops the test on a wrong count, as the loop after it expects rows 1 to 5 in ascending order.
  ASSERT_EQ(rebuilt.size, 5u);
  for (uint32_t i = 0; i < rebuilt.size; ++i) EXPECT_EQ(rebuilt[i], int32_t(i) + 1);
  for (uint32_t row : {0u, 6u}) {
    EXPECT_TRUE(road.segments[row].centre_points.empty()) << row;
    EXPECT_EQ(road.segments[row].dirty, 1) << row;
  }
  for (uint32_t row = 1; row <= 5; ++row) {
    EXPECT_FALSE(road.segments[row].road_mesh.empty()) << row;
    EXPECT_EQ(road.segments[row].dirty, 0) << row;
  }
  // The dirty rows rebuild, with their successors.
  road_rebuild_dirty(&road);
  // Rows 0 and 6 were the ones still dirty; now the whole road is built and no flag is left.
  for (const RoadSegment& s : road.segments) {
    EXPECT_EQ(s.dirty, 0);
    EXPECT_FALSE(s.road_mesh.empty());
  }
  road_destroy(&road);

  // Nothing to build in a road without segments; its lengths are still made.
  make_test_road(&road, {{3, 4}});
  // A stale value, so that the 0 expected below can only come from the lengths being computed
  // again.
  road.total_length = 7;
  road_rebuild_dirty(&road);
  EXPECT_EQ(road.total_length, 0);
  road_destroy(&road);
}

TEST(RoadBuildSet, RebuildWithNothingChangedGivesIdenticalGeometry) {
  BuildTheme theme;
  Road road;
  make_crossing_road(&road);
  set_all_names(&road, "asphalt", "kerb", "grass");
  road.segments[4].level = 4;
  road.segments[5].level = 2;
  build_all(&road);
  Road before;
  copy_road(road, &before);
  build_all(&road);
  road_rebuild_dirty(&road);  // nothing dirty: the bridge test runs, nothing changes
  for (uint32_t i = 0; i < road.segments.size; ++i) {
    RoadSegment& a = road.segments[i];
    RoadSegment& b = before.segments[i];
    expect_same_segment(a, b, i);
    // These byte comparisons add the texture coordinates that expect_same_segment leaves out. They
    // can match here because both builds cover the whole road and so start their running
    // coordinates at the same row.
    EXPECT_TRUE(same_list(a.road_mesh, b.road_mesh));
    EXPECT_TRUE(same_list(a.left_side_mesh, b.left_side_mesh));
    EXPECT_TRUE(same_list(a.left_parapet_mesh, b.left_parapet_mesh));
  }
  road_destroy(&before);
  road_destroy(&road);
}

TEST(RoadBuildSet, EditOfOneSegmentTouchesTheRowsItReachesOnlyAndMatchesAFullBuild) {
  BuildTheme theme;
  Road road;
  make_crossing_road(&road);
  set_all_names(&road, "asphalt", "kerb", "grass");
  road.segments[5].level = 2;
  build_all(&road);
  Road before;
  copy_road(road, &before);

  // The editor widens segment 5 and marks it and the segment before it, whose end meets it.
  road.segments[5].width = 12;
  road_update_borders(&road, 5, 6);
  road.segments[4].dirty = 1;
  road.segments[5].dirty = 1;
  road_rebuild_dirty(&road);
  // Rows 0, 1 and 8 lie beyond the reach of the edit, so even their texture coordinates must be
  // unchanged.
  for (uint32_t i : {0u, 1u, 8u}) {
    const RoadSegment& a = road.segments[i];
    const RoadSegment& b = before.segments[i];
    EXPECT_TRUE(same_list(a.left_edge, b.left_edge)) << i;
    EXPECT_TRUE(same_list(a.road_mesh, b.road_mesh)) << i;
    EXPECT_TRUE(same_list(a.left_parapet_mesh, b.left_parapet_mesh)) << i;
  }
  // Makes sure the new width had an effect; otherwise the comparisons would pass without testing
  // anything.
  EXPECT_FALSE(same_list(road.segments[5].left_edge, before.segments[5].left_edge));

  // The copy takes the edited road and builds all its rows, so a row that the partial rebuild
  // wrongly left stale shows up as a difference.
  Road full;
  copy_road(road, &full);
  build_all(&full);
  for (uint32_t i = 0; i < road.segments.size; ++i)
    expect_same_segment(road.segments[i], full.segments[i], i);
  road_destroy(&full);
  road_destroy(&before);
  road_destroy(&road);
}

TEST(RoadAutoBridges, ACrossingRaisesTheEarlierSegment) {
  BuildTheme theme;
  Road road;
  make_crossing_road(&road);
  build_all(&road);
  // Only the earlier of the two crossing segments is raised; segment 7 stays on the ground and
  // passes under it.
  for (uint32_t i = 0; i < road.segments.size; ++i)
    EXPECT_EQ(road.segments[i].auto_bridge, i == 2 ? 1 : 0) << i;
  const RoadSegment& bridge = road.segments[2];
  EXPECT_EQ(road_effective_width(bridge), 9);
  EXPECT_GT(bridge.bridge_entry_samples, 0);
  EXPECT_GT(bridge.bridge_exit_samples, 0);
  EXPECT_FLOAT_EQ(bridge.heights[bridge.heights.size / 2], 3.5f);
  EXPECT_FALSE(bridge.left_parapet_mesh.empty());
  EXPECT_TRUE(bridge.left_border_mesh.empty());

  // The crossed segment becomes a hill: it never counts as crossed, and the bridge comes down with
  // the runs around it rebuilt.
  road.segments[7].level = 2;
  // Only the crossed segment is marked. The rebuild has to find by itself that row 2, which is not
  // dirty, loses its bridge.
  road.segments[7].dirty = 1;
  road_rebuild_dirty(&road);
  EXPECT_EQ(road.segments[2].auto_bridge, 0);
  EXPECT_EQ(road.segments[2].heights[road.segments[2].heights.size / 2], 0);
  EXPECT_TRUE(road.segments[2].left_parapet_mesh.empty());

  // A user bridge between them ends the search before the crossing.
  road.segments[7].level = 0;
  // The level of segment 7 is back at 0 first, so the missing bridge is due to this user bridge
  // and not to a hill.
  road.segments[5].bridge = 1;
  build_all(&road);
  EXPECT_EQ(road.segments[2].auto_bridge, 0);
  // Cleared again so that the level of segment 2 is the only thing left that can prevent the
  // bridge.
  road.segments[5].bridge = 0;
  road.segments[2].level = 1;  // a hill is never raised
  build_all(&road);
  EXPECT_EQ(road.segments[2].auto_bridge, 0);
  road_destroy(&road);
}

TEST(RoadBuildTextures, NamesLookUpTheCurrentTheme) {
  BuildTheme theme;
  Road road;
  make_test_road(&road, {{0, 0}, {40, 0}, {80, 0}});
  set_all_names(&road, "gravel", "kerb", "sand");
  road_copy_name(road.segments[1].left_border, "");
  road_copy_name(road.segments[1].right_side, "grass");
  EXPECT_TRUE(road_check_surface_names(road, &theme.theme()));
  build_all(&road);
  const RoadSegment& s = road.segments[1];
  EXPECT_EQ(s.road_texture, kGravelTexture);
  EXPECT_EQ(s.left_border_texture, 0);
  EXPECT_EQ(s.right_border_texture, kKerbTexture);
  EXPECT_EQ(s.left_side_texture, kSandTexture);
  EXPECT_EQ(s.right_side_texture, kGrassTexture);

  // A name the theme lacks is refused by the check; a build meanwhile goes on without its texture.
  road_copy_name(road.segments[0].road_type, "Gravel");
  road_copy_name(road.segments[1].left_side, "lava");
  {
    LogCapture log;
    EXPECT_FALSE(road_check_surface_names(road, &theme.theme()));
    // Both messages are expected from one call: the check goes on after the first missing name.
    EXPECT_TRUE(log.contains("road segment 0: road type \"Gravel\" is not in theme \"test\""));
    EXPECT_TRUE(log.contains("road segment 1: left side \"lava\" is not in theme \"test\""));
  }
  {
    LogCapture log;
    build_all(&road);
    EXPECT_TRUE(log.contains("road segment 1: left side \"lava\" is not in the current theme"));
  }
  // A name that is not found gives texture id 0, and the road mesh of the segment is still built.
  EXPECT_EQ(road.segments[0].road_texture, 0);
  EXPECT_EQ(road.segments[1].left_side_texture, 0);
  EXPECT_FALSE(road.segments[1].road_mesh.empty());
  {
    LogCapture log;
    // Without a theme the check fails for a road with names, while the bare road below, given none
    // here, passes.
    EXPECT_FALSE(road_check_surface_names(road, nullptr));
  }
  Road bare;
  make_test_road(&bare, {{0, 0}, {40, 0}});
  EXPECT_TRUE(road_check_surface_names(bare, nullptr));
  road_destroy(&bare);
  road_destroy(&road);
}

}  // namespace
