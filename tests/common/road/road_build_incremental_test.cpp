// Incremental rebuilds after editor edits equal a build of the whole road.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "common/road/road_build.h"
#include "common/road/road_build_steps.h"
#include "common/road/road_queries.h"
#include "tests/common/road/road_build_test_support.h"
#include "tests/common/road/road_random_edits.h"
#include "tests/common/road/road_test_support.h"

namespace {

// Both builds run the same steps on the same inputs, so they agree to float rounding.
bool near(float a, float b) { return std::fabs(a - b) <= 1e-5f * (1 + std::fabs(a) + std::fabs(b)); }

// A road with the same points and settings and nothing built, as a loader leaves it.
void copy_inputs(const Road& from, Road* to) {
  // Expects an empty target. Only inputs are copied; whatever a build derives has to be worked out
  // anew, or a stale value could pass from the edited road into the one it is compared with.
  to->points.assign(from.points);
  road_reserve_segments(to, from.segments.size);
  for (uint32_t i = 0; i < from.segments.size; ++i) {
    const RoadSegment& s = from.segments[i];
    RoadSegment& t = to->segments[i];
    t.bridge = s.bridge;
    t.minimap = s.minimap;
    t.level = s.level;
    t.width = s.width;
    std::memcpy(t.road_type, s.road_type, sizeof t.road_type);
    std::memcpy(t.left_border, s.left_border, sizeof t.left_border);
    std::memcpy(t.right_border, s.right_border, sizeof t.right_border);
    std::memcpy(t.left_side, s.left_side, sizeof t.left_side);
    std::memcpy(t.right_side, s.right_side, sizeof t.right_side);
  }
  // Handles and borders are derived from the points and settings, so both calls wait until
  // everything has been copied.
  to->calchandles();
  road_update_borders(to, 0, int32_t(to->segments.size));
}

// Collects the first difference of two roads' geometry, naming the row and the list.
class RoadDiff {
 public:
  void points(const char* what, uint32_t row, const MicroVector<Vec2>& a, const MicroVector<Vec2>& b) {
    // Sizes are compared first because the loop indexes both lists by the length of the first.
    if (a.size != b.size) return note(what, row, "sizes differ");
    for (uint32_t i = 0; i < a.size; ++i) {
      if (!near(a[i].x, b[i].x) || !near(a[i].y, b[i].y)) return note(what, row, "point differs", i);
    }
  }
  // Stops at the first differing value. The tolerance grows with the values: two coordinates near
  // 300 may differ by about 0.006, two near 0 by 0.00001. A NaN on either side counts as a
  // difference.
  void floats(const char* what, uint32_t row, const float* a, const float* b, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) {
      if (!near(a[i], b[i])) return note(what, row, "value differs", i);
    }
  }
  template <typename T>
  void list(const char* what, uint32_t row, const MicroVector<T>& a, const MicroVector<T>& b) {
    // Reads the elements as one run of floats, so T must consist of floats alone, without padding.
    // The index in a note then counts floats: with three to an element, 7 is the second component
    // of the third element.
    if (a.size != b.size) return note(what, row, "sizes differ");
    floats(what, row, reinterpret_cast<const float*>(a.data), reinterpret_cast<const float*>(b.data),
           uint32_t(a.size * sizeof(T) / sizeof(float)));
  }
  // Positions, normals and alpha; the along-road texture coordinates start afresh in a partial build.
  void vertices(const char* what, uint32_t row, const MicroVector<RoadVertex>& a,
                const MicroVector<RoadVertex>& b) {
    // A note from here gives the component within the position or normal, 0 to 2, and not the
    // number of the vertex.
    if (a.size != b.size) return note(what, row, "sizes differ");
    for (uint32_t i = 0; i < a.size; ++i) {
      floats(what, row, a[i].position, b[i].position, 3);
      floats(what, row, a[i].normal, b[i].normal, 3);
      floats(what, row, &a[i].alpha, &b[i].alpha, 1);
    }
  }
  // Counts and flags come through here as floats and are still told apart: 18 and 19 differ by 1,
  // against a tolerance of 0.00038.
  void value(const char* what, uint32_t row, float a, float b) { floats(what, row, &a, &b, 1); }
  void rect(const char* what, uint32_t row, const RoadOutline& a, const RoadOutline& b) {
    floats(what, row, reinterpret_cast<const float*>(&a), reinterpret_cast<const float*>(&b),
           sizeof a / sizeof(float));
  }

  const std::string& first() const { return first_; }

 private:
  // Later differences are dropped, so the order of the comparisons decides which one is reported.
  // A note reads like "row 3 left edge: point differs at 7"; for lists of different sizes the
  // index is just 0.
  void note(const char* what, uint32_t row, const char* how, uint32_t index = 0) {
    if (first_.empty())
      first_ = "row " + std::to_string(row) + " " + what + ": " + how + " at " + std::to_string(index);
  }
  std::string first_;
};

// The editor's slope rings while a test runs.
struct SlopeRings {
  // Sets a global that the builds share, so it must live across all builds that are to be
  // compared. The destructor sets 0 and not the earlier value, so two of these must not be nested.
  explicit SlopeRings(int32_t rings) { hill_slope_rings = rings; }
  ~SlopeRings() { hill_slope_rings = 0; }
  // A copy would reset the global when it is destroyed, while the first object is still in use.
  SlopeRings(const SlopeRings&) = delete;
  SlopeRings& operator=(const SlopeRings&) = delete;
};

// The first difference of the two roads' geometry (outlines, tables, lines, heights, normals, ramp
// values, vertex positions, normals and fades), or "" when they agree.
std::string compare_roads(const Road& a, const Road& b) {
  RoadDiff d;
  // Returns at once, since the loop below uses the rows of the first road to index the second.
  if (a.segments.size != b.segments.size) return "segment counts differ";
  d.value("total length", 0, a.total_length, b.total_length);
  for (uint32_t r = 0; r < a.segments.size; ++r) {
    const RoadSegment& x = a.segments[r];
    const RoadSegment& y = b.segments[r];
    // Compared before the ramp values, which are chosen by the first road's kind alone: if the
    // kinds differ, that is already the difference on record.
    d.value("bridge state", r, float(road_is_bridge(x)), float(road_is_bridge(y)));
    d.rect("road outline", r, x.road_outline, y.road_outline);
    d.rect("verge outline", r, x.verge_outline, y.verge_outline);
    d.rect("hill outline", r, x.hill_outline, y.hill_outline);
    d.list("road arc table", r, a.arctables[r], b.arctables[r]);
    d.list("arc samples", r, x.arc_samples, y.arc_samples);
    d.points("coarse left edge", r, x.coarse_left_edge, y.coarse_left_edge);
    d.points("coarse right edge", r, x.coarse_right_edge, y.coarse_right_edge);
    d.points("centre points", r, x.centre_points, y.centre_points);
    d.points("left edge", r, x.left_edge, y.left_edge);
    d.points("right edge", r, x.right_edge, y.right_edge);
    d.points("left border", r, x.left_border_edge, y.left_border_edge);
    d.points("right border", r, x.right_border_edge, y.right_border_edge);
    d.points("left verge", r, x.left_verge_edge, y.left_verge_edge);
    d.points("right verge", r, x.right_verge_edge, y.right_verge_edge);
    d.points("left hill foot", r, x.left_hill_edge, y.left_hill_edge);
    d.points("right hill foot", r, x.right_hill_edge, y.right_hill_edge);
    d.list("heights", r, x.heights, y.heights);
    d.list("normals", r, x.normals, y.normals);
    d.value("blend samples", r, float(x.blend_samples), float(y.blend_samples));
    if (road_is_bridge(x)) {
      d.value("bridge entry end", r, x.bridge_entry_end, y.bridge_entry_end);
      d.value("bridge exit start", r, x.bridge_exit_start, y.bridge_exit_start);
      d.value("bridge entry samples", r, float(x.bridge_entry_samples), float(y.bridge_entry_samples));
      d.value("bridge exit samples", r, float(x.bridge_exit_samples), float(y.bridge_exit_samples));
    } else if (road_is_hill(x)) {
      d.value("hill entry end", r, x.hill_entry_end, y.hill_entry_end);
      d.value("hill exit start", r, x.hill_exit_start, y.hill_exit_start);
      d.value("hill entry samples", r, float(x.hill_entry_samples), float(y.hill_entry_samples));
      d.value("hill exit samples", r, float(x.hill_exit_samples), float(y.hill_exit_samples));
    }
    // Meshes come last in a row, so a wrong line or height is reported by its own name and not as
    // a mesh that follows from it.
    d.vertices("road mesh", r, x.road_mesh, y.road_mesh);
    d.vertices("road blend", r, x.road_blend_mesh, y.road_blend_mesh);
    d.vertices("left border mesh", r, x.left_border_mesh, y.left_border_mesh);
    d.vertices("right border mesh", r, x.right_border_mesh, y.right_border_mesh);
    d.vertices("left side mesh", r, x.left_side_mesh, y.left_side_mesh);
    d.vertices("right side mesh", r, x.right_side_mesh, y.right_side_mesh);
    d.vertices("left side blend", r, x.left_side_blend_mesh, y.left_side_blend_mesh);
    d.vertices("right side blend", r, x.right_side_blend_mesh, y.right_side_blend_mesh);
    d.vertices("left parapet", r, x.left_parapet_mesh, y.left_parapet_mesh);
    d.vertices("right parapet", r, x.right_parapet_mesh, y.right_parapet_mesh);
    d.vertices("entry ramp walls", r, x.entry_ramp_wall_mesh, y.entry_ramp_wall_mesh);
    d.vertices("exit ramp walls", r, x.exit_ramp_wall_mesh, y.exit_ramp_wall_mesh);
    d.vertices("hill slopes", r, x.hill_slope_mesh, y.hill_slope_mesh);
  }
  return d.first();
}

TEST(RoadIncrementalBuild, EditorEditsRebuildToWhatAFullBuildGives) {
  BuildTheme theme;
  SlopeRings rings(2);
  int checked = 0;
  // Fixed seeds, and the seed and edit number in the failure message, let a failing sequence be
  // run again.
  for (uint32_t seed : {11u, 29u, 301u, 4096u}) {
    RandomRoadEditor editor(seed);
    Road road;
    editor.make_road(&road);
    build_all(&road);
    for (int step = 0; step < 80; ++step) {
      // A fresh set for each edit: it holds only the rows this edit touched. The road itself
      // carries over, so errors left by earlier partial builds would show up in later steps.
      MicroHashSet keys;
      editor.edit(&road, &keys);
      road_build_geometry(&road, keys);
      Road full;
      copy_inputs(road, &full);
      build_all(&full);
      std::string diff = compare_roads(road, full);
      // Destroyed before the assertion, which leaves the test when it fails; the text in diff does
      // not depend on the road.
      road_destroy(&full);
      ASSERT_EQ(diff, "") << "seed " << seed << ", edit " << step;
      ++checked;
    }
    road_destroy(&road);
  }
  // 4 seeds of 80 edits each, so that the loops cannot pass by comparing nothing.
  EXPECT_EQ(checked, 320);
}

TEST(RoadIncrementalBuild, ABridgeNextToABridgeTakesTheRowBeforeAlong) {
  BuildTheme theme;
  Road road;
  make_test_road(&road, {{0, 0}, {60, 0}, {120, 0}, {180, 0}, {240, 0}, {300, 0}, {360, 0}});
  for (uint32_t i = 0; i < 6; ++i) road.points[i].straight = 1;
  road.calchandles();
  road.segments[2].bridge = 1;
  build_all(&road);
  // The whole part of the position is the row and the fraction the way along it. A lone bridge of
  // 60 ramps 30 each way, so 2.5 is where the ramps meet at the deck's height.
  EXPECT_FLOAT_EQ(road_get_height(road, 2.5f), 3.5f);

  // The editor sets the bridge on 3 and rebuilds it: row 2 loses its exit ramp.
  road.segments[3].bridge = 1;
  road_update_borders(&road, 3, 4);
  MicroHashSet keys;
  // Only the edited row is given; the build itself must find that row 2 changes with it.
  keys.insert(3);
  MicroVector<int32_t> rebuilt;
  road_build_geometry(&road, keys, &rebuilt);
  // Just either side of the joint. With its exit ramp still there, row 2 would be almost down to
  // the ground at 2.99.
  EXPECT_FLOAT_EQ(road_get_height(road, 2.99f), 3.5f);
  EXPECT_FLOAT_EQ(road_get_height(road, 3.01f), 3.5f);
  // Row 3 is widened by two rows each way, giving 1 to 5; row 0 is not rebuilt.
  ASSERT_EQ(rebuilt.size, 5u);
  EXPECT_EQ(rebuilt[0], 1);
  EXPECT_EQ(rebuilt[4], 5);
  road_destroy(&road);
}

}  // namespace
