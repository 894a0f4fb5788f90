#pragma once

#include <cstdint>

#include "common/microstl/micro_set.h"
#include "common/road/road.h"

// The steps and passes of road_build_geometry (common/road/road_build.h), each over one row of the
// working set unless it takes the whole set. Passes read what earlier passes wrote for every row.

// Units along the road per centre point of a ramp: the step of the uniform sampling.
inline constexpr float kRoadUniformStep = 1.6199999f;
// A ramp of length r covers int(r x this) centre points.
inline constexpr float kRoadRampSamplesPerUnit = 0.617284f;
inline constexpr float kRoadBridgeDeckHeight = 3.5f;
inline constexpr float kRoadHeightPerLevel = 0.5f;
inline constexpr float kRoadBorderWidth = 0.5f;
inline constexpr float kRoadVergeWidth = 4.6f;
inline constexpr float kRoadHillFootPerLevel = 1.15f;
// Textures change over this much road at the start of a segment.
inline constexpr float kRoadBlendDistance = 10.0f;

// A 3-D vector of the builder's slopes and normals.
struct RoadVec3 {
  float x, y, z;
};

// Unit vectors, zero for a zero (or not finite) vector.
Vec2 road_unit2(Vec2 v);
RoadVec3 road_unit3(RoadVec3 v);
float road_distance(Vec2 a, Vec2 b);
// The unit left normal of the step a -> b, zero for a zero step.
Vec2 road_left_normal(Vec2 a, Vec2 b);
// A vertex at (p, z) with tex0 (s, t); tex1 and alpha 0.
RoadVertex road_make_vertex(Vec2 p, float z, RoadVec3 normal, float s, float t);

// Segment kinds of the builder.
bool road_is_bridge(const RoadSegment& segment);
bool road_is_hill(const RoadSegment& segment);  // a raised level and not a bridge
float road_half_width(const RoadSegment& segment);

// --- Centre points, ramps, heights and normals (road_build_centre.cpp) ---

// The points of the row's own arc table, subdivided to steps of at most 20 on a straight segment or
// on a spline of two points.
void road_sample_arc_points(const Road& road, uint32_t row, MicroVector<Vec2>* points);
// Inserts midpoints until no step between consecutive points is longer than max_step.
void road_subdivide_points(MicroVector<Vec2>* points, float max_step);
// The list with its first 10 units (up to the first point at or past them) subdivided to steps of 3.
void road_refine_start(const MicroVector<Vec2>& points, MicroVector<Vec2>* refined);
// Points every kRoadUniformStep along the row, measured from the row's start in its own arc table;
// the row's end is added when the row is shorter than one step, so that every segment has two points.
void road_sample_uniform(const Road& road, uint32_t row, MicroVector<Vec2>* points);
// The index k (1 <= k <= n - 1) of the first point at least `distance` along the points from point 0,
// n - 1 when none is; 0 for fewer than two points. from_end counts from the last point instead.
uint32_t road_steps_within(const MicroVector<Vec2>& points, float distance, bool from_end);

// The row's centre points and ramp values.
void road_build_centre_points(Road* road, uint32_t row);
// The row's blend_samples, after its centre points.
void road_build_blend_samples(Road* road, uint32_t row);
// Heights, then normals, once the edges of every row are joined.
void road_build_heights(Road* road, uint32_t row);
void road_build_normals(Road* road, uint32_t row);

// --- Automatic bridges (road_build_crossings.cpp) ---

// Each segment's bridge state after the crossing test: its user bridge byte, or 1 where its coarse
// edges cross those of a later segment (from two on, before the next user bridge; hills neither
// cross nor are crossed). Each segment remembers its first crossing; only the segments that have not
// looked yet, those of `rows` (whose coarse edges were rebuilt; old_boxes holds their boxes before, in
// the set's order) and those near them look again, through a uniform grid of the coarse boxes, so
// the cost follows the segments near the edit rather than the square of the road's length.
void road_find_crossings(Road* road, const MicroSet& rows, const MicroVector<AxisBox>& old_boxes,
                         MicroVector<uint8_t>* bridges);

// --- Edge lines and joins (road_build_edges.cpp) ---

// One pair of lines offset to both sides of a centre line.
struct RoadOffsetPair {
  MicroVector<Vec2>* left;
  MicroVector<Vec2>* right;
  float offset;
};
// Fills each pair with the centre points offset to the left and right, mitred at inner points.
void road_offset_lines(const MicroVector<Vec2>& centre, const RoadOffsetPair* pairs, uint32_t count);

// The coarse edges of the row, stitched to the neighbours' coarse edges. They feed the crossing test,
// so their width counts the user's bridge byte but not the automatic one the test decides.
void road_build_coarse_edges(Road* road, uint32_t row, bool last_of_set);
// Road, border, verge and hill lines, after the row's centre points.
void road_build_edge_lines(Road* road, uint32_t row);
// The row's lines meet prev's and next's, once every row has its lines.
void road_join_edges(Road* road, uint32_t row);

// --- Road surface meshes (road_build_surface.cpp) ---

// Fills list with the strip between lines a and b (equally long) at the segment's heights and normals;
// s runs on from u at 1 per 15 units. Returns the coordinate at the end, modulo 1.
float road_build_strip(const RoadSegment& segment, MicroVector<RoadVertex>* list, const MicroVector<Vec2>& a,
                       const MicroVector<Vec2>& b, float u);
// Road and border strips of every row of the set.
void road_build_strips(Road* road, const MicroSet& rows);
// Side surfaces of every row of the set.
void road_build_side_meshes(Road* road, const MicroSet& rows);
// The overlays that fade the previous segment's textures out.
void road_build_blend_meshes(Road* road, uint32_t row);

// --- Bridge and hill meshes (road_build_raised.cpp) ---

// Empties the row's parapet, wall and slope lists before they are built again.
void road_clear_raised_meshes(RoadSegment* segment);
// Parapets and ramp walls of a bridge row; *parapet_s runs on from bridge to bridge.
void road_build_bridge_meshes(Road* road, uint32_t row, float* parapet_s);
// The slopes of a hill row, with its side surfaces moved in where they have no texture.
void road_build_hill_slopes(Road* road, uint32_t row, int32_t rings);
