#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

#include "common/road/road_build_steps.h"
#include "tests/common/road/road_build_test_support.h"
#include "tests/common/road/road_test_support.h"

namespace {

// Distance of x from the nearest whole number.
float off_whole(float x) { return std::fabs(x - std::round(x)); }

// A straight road along +x through the x positions, every segment with the names given.
void make_named_road(Road* road, std::initializer_list<float> xs, const char* type, const char* border,
                     const char* side) {
  road_destroy(road);
  for (float x : xs) road_append_point(road, {x, 0});
  for (uint32_t i = 0; i < road->segments.size; ++i) road->buildarctable(i, 0.001f, 0);
  road->calclengths();
  set_all_names(road, type, border, side);
}

TEST(RoadStrips, RoadAndBorderStripsRunTheirTextureOn) {
  BuildTheme theme;
  Road road;
  make_named_road(&road, {0, 15, 30}, "asphalt", "kerb", "grass");
  road_copy_name(road.segments[1].left_border, "");
  build_all(&road);
  const RoadSegment& a = road.segments[0];
  const RoadSegment& b = road.segments[1];
  ASSERT_EQ(a.road_mesh.size, 2 * a.centre_points.size);
  // Straight edges 15 long: s runs 0 to 1 over the first segment and starts again at 0 (1 modulo 1).
  EXPECT_EQ(a.road_mesh[0].tex0[0], 0);
  EXPECT_NEAR(a.road_mesh[a.road_mesh.size - 1].tex0[0], 1, 1e-5);
  EXPECT_LT(off_whole(b.road_mesh[0].tex0[0]), 1e-5);
  // t across: 0 at the left edge, 1 at the right; heights and normals of the samples.
  EXPECT_EQ(a.road_mesh[0].tex0[1], 0);
  EXPECT_EQ(a.road_mesh[1].tex0[1], 1);
  EXPECT_EQ(a.road_mesh[1].position[1], a.right_edge[0].y);
  EXPECT_EQ(a.road_mesh[1].normal[2], 1);
  // Borders go from the road edge out to the border line; one without texture is not built.
  ASSERT_EQ(a.left_border_mesh.size, a.road_mesh.size);
  EXPECT_NEAR(a.left_border_mesh[1].position[1] - a.left_border_mesh[0].position[1], 0.5f, 1e-5);
  EXPECT_TRUE(b.left_border_mesh.empty());
  EXPECT_EQ(b.right_border_mesh.size, b.road_mesh.size);
  EXPECT_EQ(b.left_side_mesh.size, 6 * (b.centre_points.size - 1));
  road_destroy(&road);
}

TEST(RoadSideMeshes, VergeTrianglesTextureAndFades) {
  BuildTheme theme;
  Road road;
  // Bridge, flat 45, bridge: the flat verge fades in after the first bridge and out before the next.
  make_named_road(&road, {0, 40, 85, 125}, "asphalt", "kerb", "grass");
  road.segments[0].bridge = 1;
  road.segments[2].bridge = 1;
  road_copy_name(road.segments[0].road_type, "gravel");  // refines the flat start: more steps
  build_all(&road);
  EXPECT_TRUE(road.segments[0].left_side_mesh.empty());
  const RoadSegment& s = road.segments[1];
  const MicroVector<RoadVertex>& side = s.left_side_mesh;
  uint32_t steps = s.centre_points.size - 1;
  ASSERT_EQ(side.size, 6 * steps);
  // tex1.t is 0 on the verge line and 1 at the road edge; ground coordinates start at 0.
  float min_s = 1e9f;
  for (uint32_t i = 0; i < side.size; ++i) {
    EXPECT_EQ(side[i].normal[2], 1);
    EXPECT_EQ(side[i].tex1[1], std::fabs(side[i].position[1]) < 4.5f ? 1 : 0);
    min_s = std::min(min_s, side[i].tex0[0]);
  }
  EXPECT_EQ(min_s, 0);
  uint32_t fade_in = road_steps_within(s.centre_points, 10, false);
  uint32_t fade_out = road_steps_within(s.centre_points, 10, true);
  ASSERT_EQ(fade_in, 4u);
  ASSERT_LT(fade_in + fade_out, steps);
  EXPECT_EQ(side[0].alpha, 0);                                         // start of the first step
  EXPECT_FLOAT_EQ(side[2].alpha, 1.0f / float(fade_in));               // its end
  EXPECT_EQ(side[6 * fade_in].alpha, 1);                               // past the fade
  EXPECT_EQ(side[side.size - 1].alpha, 0);                             // the segment's end point
  EXPECT_FLOAT_EQ(side[side.size - 6].alpha, 1.0f / float(fade_out));  // the last step's start

  // Six units after a bridge: the distance never reaches 10, so every step fades in.
  make_named_road(&road, {0, 40, 46}, "asphalt", "kerb", "grass");
  road.segments[0].bridge = 1;
  build_all(&road);
  const RoadSegment& short_one = road.segments[1];
  uint32_t n = short_one.centre_points.size;
  ASSERT_GE(n, 2u);
  EXPECT_EQ(short_one.right_side_mesh[0].alpha, 0);
  EXPECT_EQ(short_one.right_side_mesh[short_one.right_side_mesh.size - 1].alpha, 1);
  road_destroy(&road);
}

TEST(RoadBlendMeshes, ChangedTexturesFadeOutOverTheFirstSamples) {
  BuildTheme theme;
  Road road;
  make_named_road(&road, {0, 45, 90, 135}, "asphalt", "kerb", "grass");
  road_copy_name(road.segments[1].road_type, "gravel");
  road_copy_name(road.segments[2].road_type, "gravel");
  road_copy_name(road.segments[2].right_side, "sand");
  build_all(&road);
  const RoadSegment& type_change = road.segments[1];
  int32_t b = type_change.blend_samples;
  ASSERT_EQ(b, 4);
  ASSERT_EQ(type_change.road_blend_mesh.size, uint32_t(2 * b));
  EXPECT_EQ(type_change.road_blend_mesh[0].alpha, 1);
  EXPECT_FLOAT_EQ(type_change.road_blend_mesh[3].alpha, 1 - 1.0f / 3);
  EXPECT_EQ(type_change.road_blend_mesh[2 * b - 1].alpha, 0);
  EXPECT_EQ(type_change.road_blend_mesh[5].position[0], type_change.road_mesh[5].position[0]);
  EXPECT_TRUE(type_change.left_side_blend_mesh.empty());

  // Same road type, a new right side: only that side fades.
  const RoadSegment& side_change = road.segments[2];
  ASSERT_GT(side_change.blend_samples, 0);
  uint32_t steps = uint32_t(side_change.blend_samples);
  EXPECT_TRUE(side_change.road_blend_mesh.empty());
  EXPECT_TRUE(side_change.left_side_blend_mesh.empty());
  ASSERT_EQ(side_change.right_side_blend_mesh.size, 6 * steps);
  EXPECT_EQ(side_change.right_side_blend_mesh[0].alpha, 1);
  EXPECT_EQ(side_change.right_side_blend_mesh[6 * steps - 1].alpha, 0);
  road_destroy(&road);
}

struct WallCase {
  const char* name;
  float length;
  uint32_t points;
  int32_t samples;
  uint32_t wall_steps;  // steps of side walls before the cross wall
  uint32_t cross_wall_point;
};

TEST(RoadBridgeMeshes, ParapetsAndRampWalls) {
  const WallCase cases[] = {
      // 15 long: 10 centre points (parapets of 174 vertices), ramps of 4 samples: one wall step,
      // cross walls at 1 and n - 2.
      {"ten points", 15, 10, 4, 1, 1},
      // 100 long: ramps of 24 samples: walls over steps 0 to 10, cross wall at point 11.
      {"long", 100, 62, 24, 11, 11},
      // Ramps of 3 samples: only a cross wall at point 0, as high as the ramp's start.
      {"three samples", 11, 7, 3, 0, 0},
  };
  BuildTheme theme;
  for (const WallCase& c : cases) {
    SCOPED_TRACE(c.name);
    Road road;
    make_named_road(&road, {0, c.length}, "asphalt", "kerb", "grass");
    road.segments[0].bridge = 1;
    build_all(&road);
    const RoadSegment& s = road.segments[0];
    uint32_t n = s.left_edge.size;
    ASSERT_EQ(n, c.points);
    ASSERT_EQ(s.bridge_entry_samples, c.samples);
    ASSERT_EQ(s.bridge_exit_samples, c.samples);
    EXPECT_EQ(s.left_parapet_mesh.size, 18 * n - 6);
    EXPECT_EQ(s.right_parapet_mesh.size, 18 * n - 6);
    const MicroVector<RoadVertex>& entry = s.entry_ramp_wall_mesh;
    ASSERT_EQ(entry.size, 12 * c.wall_steps + 6);
    // The cross wall runs from the right border line to the left one, up to the road height there.
    const RoadVertex* cross = &entry[entry.size - 6];
    uint32_t k = c.cross_wall_point;
    EXPECT_EQ(cross[0].position[0], s.right_border_edge[k].x);
    EXPECT_EQ(cross[0].position[2], 0);
    EXPECT_EQ(cross[2].position[2], s.heights[k]);
    EXPECT_NEAR(cross[1].tex0[0], 0.3f * 9 + 0.3f, 1e-5);
    EXPECT_GT(cross[0].normal[0], 0.99f);  // facing forwards
    // The exit walls mirror them from the end, facing backwards.
    const MicroVector<RoadVertex>& exit = s.exit_ramp_wall_mesh;
    ASSERT_EQ(exit.size, entry.size);
    const RoadVertex* back = &exit[exit.size - 6];
    uint32_t back_point = n - 1 - k;
    EXPECT_EQ(back[5].position[0], s.right_border_edge[back_point].x);
    EXPECT_LT(back[0].normal[0], -0.99f);
    if (c.wall_steps > 0) {
      // The first exit step is the last step of the segment.
      EXPECT_EQ(exit[2].position[0], s.left_border_edge[n - 1].x);
      EXPECT_NEAR(entry[1].normal[1], 1, 1e-6);  // the left wall faces left
    }
    road_destroy(&road);
  }
}

TEST(RoadBridgeMeshes, ParapetFacesAndTheirRunningCoordinate) {
  BuildTheme theme;
  Road road;
  make_named_road(&road, {0, 15, 30, 45}, "asphalt", "kerb", "grass");
  road.segments[0].bridge = 1;
  road.segments[2].bridge = 1;
  build_all(&road);
  const RoadSegment& first = road.segments[0];
  const MicroVector<RoadVertex>& left = first.left_parapet_mesh;
  // Start cap facing back, then per step the outer face (+left), the inner face and the top.
  EXPECT_NEAR(left[0].normal[0], -1, 1e-6);
  EXPECT_NEAR(left[6].normal[1], 1, 1e-6);
  EXPECT_NEAR(left[12].normal[1], -1, 1e-6);
  EXPECT_EQ(left[18].normal[2], 1);
  EXPECT_NEAR(left[6].position[2], first.heights[0] + 0.8f, 1e-6);
  EXPECT_NEAR(left[18].tex0[1], 1.0f / 3, 1e-6);
  EXPECT_NEAR(first.right_parapet_mesh[6].normal[1], -1, 1e-6);
  // Both parapets share s, which runs on to the next bridge modulo 2.
  float length = 0;
  for (uint32_t i = 1; i < first.left_edge.size; ++i) {
    length += std::hypot(first.left_edge[i].x - first.left_edge[i - 1].x,
                         first.left_edge[i].y - first.left_edge[i - 1].y);
  }
  float end_s = std::fmod(0.3f * length, 2.0f);
  EXPECT_NEAR(left[left.size - 6].tex0[0], end_s, 1e-4);
  EXPECT_NEAR(road.segments[2].left_parapet_mesh[0].tex0[0], end_s, 1e-4);
  EXPECT_NEAR(road.segments[2].right_parapet_mesh[0].tex0[0], end_s, 1e-4);
  EXPECT_NEAR(road.segments[2].right_parapet_mesh[1].tex0[0], end_s + 0.5f, 1e-4);
  EXPECT_TRUE(road.segments[1].left_parapet_mesh.empty());
  road_destroy(&road);
}

TEST(RoadHillSlopes, RingsDegenerateCellsAndVergesWithoutTexture) {
  BuildTheme theme;
  Road road;
  make_named_road(&road, {0, 100}, "asphalt", "kerb", "grass");
  road.segments[0].level = 4;
  road_update_borders(&road, 0, 1);
  int32_t saved_rings = hill_slope_rings;

  // The editor's two rings: one row of cells from the foot straight to the verge. Where the foot
  // meets the verge (both ends of a lone hill) a triangle has no area and is left out.
  hill_slope_rings = 2;
  build_all(&road);
  const RoadSegment& s = road.segments[0];
  uint32_t n = s.centre_points.size;
  EXPECT_EQ(s.hill_slope_mesh.size, 2 * 3 * (2 * (n - 1) - 2));
  EXPECT_EQ(s.hill_slope_mesh[0].alpha, 0);
  float offset_x = std::floor(s.hill_outline.box.min_x * 0.125f);
  EXPECT_NEAR(s.hill_slope_mesh[0].tex0[0], s.hill_slope_mesh[0].position[0] * 0.125f - offset_x, 1e-5);
  EXPECT_EQ(s.left_side_mesh.size, 6 * (n - 1));

  // The race's rings: the slope runs from the ground up to the road height at the verge.
  hill_slope_rings = 11;
  build_all(&road);
  float lowest = 1e9f, highest = -1e9f;
  for (const RoadVertex& v : s.hill_slope_mesh) {
    lowest = std::min(lowest, v.position[2]);
    highest = std::max(highest, v.position[2]);
    EXPECT_GE(v.normal[2], 0);
  }
  EXPECT_EQ(lowest, 0);
  EXPECT_FLOAT_EQ(highest, 2);

  // Without a grid (no rings, or one), a verge without side texture still joins the slope.
  road_copy_name(road.segments[0].left_side, "");
  for (int32_t rings : {0, 1}) {
    hill_slope_rings = rings;
    build_all(&road);
    EXPECT_TRUE(s.left_side_mesh.empty());
    EXPECT_EQ(s.hill_slope_mesh.size, 6 * (n - 1));
  }
  hill_slope_rings = saved_rings;
  road_destroy(&road);
}

}  // namespace
