#pragma once

#include <cstdint>

#include "common/physics/aligned_array.h"

// The physics engine's per-triangle edge data for smooth contacts on triangle meshes: a hash map from
// a triangle key to the angles towards its neighbours, with the thresholds it was made with. Mesh
// files may carry one ready-made; the mesh loader fills it and the contact correction reads it.

struct TriangleInfo {
  int32_t flags;
  float edge_angles[3];  // edges 0-1, 1-2, 2-0; 2 pi while the edge has no neighbour
};
static_assert(sizeof(TriangleInfo) == 16);

constexpr float kInternalEdgeNoNeighbour = 6.2831855f;

struct InternalEdgeInfo {
  AlignedArray<int32_t> hash_table;  // chain heads, -1 empty
  AlignedArray<int32_t> next_links;  // -1 ends a chain
  AlignedArray<TriangleInfo> values;
  AlignedArray<int32_t> keys;
  float convex_epsilon = 0.0f;
  float planar_epsilon = 0.0001f;
  float equal_vertex_threshold = 1e-8f;
  float edge_distance_threshold = 0.1f;
  float max_edge_angle = kInternalEdgeNoNeighbour;
  float zero_area_threshold = 1e-8f;
};
