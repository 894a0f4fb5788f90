#pragma once

#include <cstdint>

#include "common/mesh/mesh_point.h"
#include "common/microstl/micro_vector.h"

// Stencil shadow volumes: a mesh's welded edges with their neighbouring triangles, the silhouette of
// a placement of it as seen from the sun extruded down to the ground plane z = 0, and the stencil
// pass that darkens what the volumes cover.

struct ShadowEdge {
  float a[4];      // first point (x, y, z, 0)
  float b[4];      // second point
  int16_t facing;  // per frame: the number of sun-facing triangles on the edge, minus one
  uint16_t side;   // per frame: 1 when the facing triangle runs the edge from b to a
};

struct ShadowTriangle {
  float normal[4];  // unit normal, then 0
  uint16_t edges[3];
  uint16_t flips[3];  // 1 when the triangle runs that edge opposite to the stored direction
};

struct ShadowCaster {
  int32_t edge_count;
  ShadowEdge* edges;  // heap_allocator
  int32_t triangle_count;
  ShadowTriangle* triangles;  // heap_allocator
};

// A caster with room for the given edges and triangles (counts set, arrays zeroed), for readers of
// stored casters.
ShadowCaster* mesh_alloc_shadow_caster(int32_t edge_count, int32_t triangle_count);
void mesh_free_shadow_caster(ShadowCaster* caster);

// Builds the caster of a triangle list (three points per triangle; a trailing partial triangle is
// ignored). Equal points and edges are welded by exact comparison, so the cost grows with the square
// of the mesh: build once per mesh. A mesh with more distinct edges than 16-bit indices reach stops
// the program.
ShadowCaster* mesh_build_shadow_caster(const MicroVector<Point4>* triangles);

// Appends to out, in world coordinates, two triangles for each silhouette edge of the caster placed
// by model and lit along gfx_state.light_direction (towards the sun), reaching down to z = 0.
void mesh_build_shadow_volume(ShadowCaster* caster, const float model[16], MicroVector<Point3>* out);

// The steps of a volume kept in a batch, which extrudes a placement more than once: the silhouette
// edges of the placement appended as (edge index << 1 | 1 when its sun-facing triangle runs it from
// b to a); then the edges ordered into chains; then the chained silhouette extruded as one triangle
// strip. The extrusion reads only the caster's edge points, so other placements may be found between.
constexpr uint32_t kShadowVolumePointsPerEdge = 6;
void mesh_find_silhouette(ShadowCaster* caster, const float model[16], MicroVector<uint32_t>* silhouette);

// A chain's first edge in a chained silhouette.
constexpr uint32_t kSilhouetteChainStart = 1u << 31;
// Reorders count silhouette edges into chains, each edge starting where the one before it ends as far
// as the silhouette allows, and marks the first edge of each chain; returns the vertices of its strip.
uint32_t mesh_chain_silhouette(const ShadowCaster* caster, uint32_t* silhouette, uint32_t count);
// Writes the strip of a chained silhouette to out: per chain each point on the ground and then placed,
// along the chain, the chains joined by degenerate triangles. Its triangles are mesh_build_shadow_volume's,
// each wound the same, in half the points of separate quads.
void mesh_extrude_silhouette_strip(const ShadowCaster* caster, const float model[16],
                                   const uint32_t* silhouette, uint32_t count, Point3* out);

// The stencil pass around the caller's one draw of the volumes, which counts front faces up and back
// faces down from kShadowStencilClear (the value the caller clears the stencil to): the end darkens
// every pixel with more front faces than back ones by translucency.
constexpr int kShadowStencilClear = 128;
void gfx_begin_shadow_volumes();
void gfx_end_shadow_volumes(float translucency);
