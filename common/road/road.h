#pragma once

#include <cstdint>

#include "common/geometry/rect.h"
#include "common/geometry/vec2.h"
#include "common/microstl/micro_vector.h"
#include "common/spline/spline.h"

// Longest segment name (road type, borders, sides) in bytes; the fields hold it and a 0.
inline constexpr uint32_t kRoadNameMax = 33;

using RoadOutline = OrientedRect;

inline constexpr int32_t kRoadCrossingUnknown = -2;
// A box that overlaps nothing.
inline constexpr AxisBox kRoadEmptyBox{1e30f, 1e30f, -1e30f, -1e30f};

// The 44-byte vertex of a segment's vertex lists. Each list fills the fields it needs.
struct RoadVertex {
  float position[3];
  float normal[3];
  float tex0[2];
  float tex1[2];
  float alpha;
};

// Surface normal at a centre point (x, y, z, 0).
struct RoadNormal {
  float x, y, z, w;
};

// One segment of a road, from point i to point i + 1: its settings and the geometry the builder
// makes from them. A default segment is 8 wide, flat, not a bridge, with empty names.
struct RoadSegment {
  uint8_t auto_bridge = 0;  // raised by the builder where it crosses a later segment; never stored
  uint8_t bridge = 0;       // set in the editor, stored
  uint8_t minimap = 0;      // drawn on the race minimap
  int32_t level = 0;        // hill level in half units (the top is level x 0.5 up); 0 = flat
  int32_t width = 8;        // road width in units

  RoadOutline road_outline{};
  RoadOutline verge_outline{};
  RoadOutline hill_outline{};

  // Sample lists along the segment.
  MicroVector<ArcTableEntry> arc_samples;
  MicroVector<Vec2> coarse_left_edge;
  MicroVector<Vec2> coarse_right_edge;
  MicroVector<Vec2> centre_points;
  MicroVector<Vec2> left_edge;
  MicroVector<Vec2> right_edge;
  MicroVector<Vec2> left_border_edge;
  MicroVector<Vec2> right_border_edge;
  MicroVector<Vec2> left_verge_edge;
  MicroVector<Vec2> right_verge_edge;
  MicroVector<Vec2> left_hill_edge;
  MicroVector<Vec2> right_hill_edge;
  MicroVector<float> heights;
  MicroVector<RoadNormal> normals;

  // Names of entries of the current theme's surface tables; empty by default.
  char road_type[kRoadNameMax + 1] = {};
  char left_border[kRoadNameMax + 1] = {};
  char right_border[kRoadNameMax + 1] = {};
  char left_side[kRoadNameMax + 1] = {};
  char right_side[kRoadNameMax + 1] = {};

  // GL texture names of the five names' entries, 0 for an empty name.
  int32_t road_texture = 0;
  int32_t left_border_texture = 0;
  int32_t right_border_texture = 0;
  int32_t left_side_texture = 0;
  int32_t right_side_texture = 0;

  // Vertex lists ready for drawing.
  MicroVector<RoadVertex> road_mesh;
  MicroVector<RoadVertex> road_blend_mesh;
  MicroVector<RoadVertex> left_border_mesh;
  MicroVector<RoadVertex> right_border_mesh;
  MicroVector<RoadVertex> left_side_mesh;
  MicroVector<RoadVertex> right_side_mesh;
  MicroVector<RoadVertex> left_side_blend_mesh;
  MicroVector<RoadVertex> right_side_blend_mesh;
  MicroVector<RoadVertex> left_parapet_mesh;
  MicroVector<RoadVertex> right_parapet_mesh;
  MicroVector<RoadVertex> entry_ramp_wall_mesh;
  MicroVector<RoadVertex> exit_ramp_wall_mesh;
  MicroVector<RoadVertex> hill_slope_mesh;

  // Ramp results of the builder (road parameters and lengths; -1 or 0 mean no ramp).
  float bridge_entry_end = 0;
  float bridge_exit_start = 0;
  float bridge_entry_length = 0;
  float bridge_exit_length = 0;
  float hill_entry_end = 0;
  float hill_exit_start = 0;
  float hill_entry_length = 0;
  float hill_exit_length = 0;
  int32_t bridge_entry_samples = 0;
  int32_t bridge_exit_samples = 0;
  int32_t hill_entry_samples = 0;
  int32_t hill_exit_samples = 0;
  int32_t blend_samples = 0;

  // The crossing test's memory (never stored): the box around both coarse edges (empty while they
  // are), and the first later segment from two on whose coarse edges cross this one's, regardless of
  // user bridges between them (-1 for none; kRoadCrossingUnknown until the builder has looked). Point
  // insertion and removal keep the index pointing at the same segment.
  AxisBox coarse_box{kRoadEmptyBox};
  int32_t first_crossing = kRoadCrossingUnknown;

  uint8_t selected = 0;  // highlighted in the editor
  uint8_t dirty = 0;     // geometry must be rebuilt; set by the editor and the race, cleared by the builder

  RoadSegment() = default;
  RoadSegment(const RoadSegment& other) { *this = other; }
  RoadSegment& operator=(const RoadSegment& other);
  RoadSegment(RoadSegment&&) = default;
  RoadSegment& operator=(RoadSegment&&) = default;
  ~RoadSegment() = default;
};

// A road of a track: its spline, one segment per pair of points, and a main road's gates.
// A road parameter is a segment index plus the fraction along it (0 to points - 1); -1 is none.
struct Road : Spline {
  MicroVector<RoadSegment> segments;  // points - 1 of them (none for fewer than two points)
  uint8_t secondary = 0;              // 1: no start, finish or checkpoints
  float start = 0;                    // road parameter of the start gate
  float finish = 0;                   // road parameter of the finish gate
  MicroVector<float> checkpoints;     // ascending, or descending when finish < start
};

// The width a segment counts with for geometry and hit tests: a bridge (automatic or set) narrower
// than 10 counts as 9 wide.
int32_t road_effective_width(const RoadSegment& segment);
// The same rule for a width and a bridge state given apart.
int32_t road_width_as(int32_t width, bool bridge);

// Makes the segment storage hold exactly n segments (n = 0 frees it); existing segments are copied
// over, new ones are default.
void road_reserve_segments(Road* road, uint32_t n);

// The same for the per-segment arc tables (new tables empty).
void road_reserve_arctables(Road* road, uint32_t n);

// Deep copy of one segment: every list gets exactly the source's elements (reusing the target's
// storage when large enough) and every plain field is copied.
void road_segment_assign(RoadSegment* target, const RoadSegment& source);

// Frees all lists of the segment; it stays usable, with empty lists.
void road_segment_destroy(RoadSegment* segment);

// Copies a name into a segment name field. A name longer than kRoadNameMax stops the program:
// every way into a road checks names first.
void road_copy_name(char (&field)[kRoadNameMax + 1], const char* name);

// Recomputes the road, verge and hill outlines of segments first to last - 1 (clamped to the road).
void road_update_borders(Road* road, int32_t first, int32_t last);

// Adds a point after the last one. From the second point on, a segment is added that takes the
// last segment's names, level, width and minimap flag (defaults for the first segment). Handles and
// outlines are recomputed; nothing is marked dirty.
void road_append_point(Road* road, Vec2 position);

// Adds a point at index (1 <= index <= points - 1), inside segment index - 1; the new segment takes
// that segment's level, width, minimap flag and names.
void road_insert_point(Road* road, uint32_t index, Vec2 position);

// Deletes the point at index with the segment that starts there (the last segment for the last
// point). Two straight segments that would meet lose the second one's straight flag.
void road_remove_point(Road* road, uint32_t index);

// Releases everything the road holds; it is left empty.
void road_destroy(Road* road);

// Releases every segment's vertex lists, once the batches and colliders made from them are built: a
// race draws and collides with those, not with the road's own lists.
void road_release_meshes(Road* road);
