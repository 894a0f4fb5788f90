#pragma once

#include <cstdint>

#include "common/mesh/mesh_point.h"
#include "common/microstl/micro_vector.h"

// Cuts flat decals (shadow sprites, blob shadows) out of terrain triangles: the parts of the
// triangles inside a rotated rectangle, with texture coordinates across the rectangle.

struct ClipVertex {
  float position[3];
  float uv[2];
};
static_assert(sizeof(ClipVertex) == 20);  // vertex layout 2

constexpr int kTriBoxClipPolygonPoints = 11;  // at most 9 polygon points and the closing copy

// The working record, owned and reused by its caller.
struct TriBoxClipper {
  MicroVector<ClipVertex> output;
  MicroVector<Point4> clipped_points;  // rectangle-local
  Point4 polygons[2][kTriBoxClipPolygonPoints];
  Point4* polygon;
  uint16_t point_count;
  float local_min[2];
  float local_max[2];
  float world_bounds[4];  // min x, min y, max x, max y of the rectangle's corners
  uint8_t outcodes[5];    // inside, left of, right of, below, above the world bounds
};

// A clipper with empty vectors on the heap allocator and its outcodes set.
void tri_box_clip_init(TriBoxClipper* clip);

// Replaces the clipper's output with the parts of the triangles (world points, three per triangle)
// inside the rectangle of the given size centred at frame's origin; frame maps the rectangle's local
// coordinates to the world and inverse is its inverse. Polygons that degenerate or outgrow the
// buffers are dropped with a message on standard output.
void tri_box_clip(TriBoxClipper* clip, const MicroVector<Point3>* triangles, const float size[2],
                  const float frame[16], const float inverse[16]);
