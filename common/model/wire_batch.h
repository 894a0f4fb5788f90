#pragma once

#include <cstdint>

#include "common/mesh/mesh_point.h"
#include "common/microstl/micro_vector.h"
#include "platform/gl/gl_api.h"

// The electric wires a race strings between its poles (plain position triangles), sorted into a grid
// over the track area and joined bottom-up into a tree of boxes; each grid cell with wires is one
// draw call. Built once at the track load, freed at the unload. Main (GL) thread only.

struct WireNode {
  WireNode* first = nullptr;  // both null in a leaf
  WireNode* second = nullptr;
  float min[4] = {};  // x, y, z of the box of every wire below, then 0
  float max[4] = {};
  GLuint vertex_buffer = 0;  // 0 in interior nodes
  GLuint vertex_array = 0;
  uint32_t vertex_count = 0;
};

// The root of the batch over count wires (each three positions per triangle, in four-float slots)
// with grid cells of cell_size (the race passes 100) over the current track area; null when there
// is nothing to draw: no wires, only empty ones, or an area or cell size that gives no grid cell.
WireNode* model_build_wire_batch(int cell_size, const MicroVector<Point4>* wires, uint32_t count);

// Draws the visible leaves below node as triangles. The caller has made solid (or solid_fog) current
// with the identity u_model and the theme's wire colour, and set render state 21.
void model_draw_wire_batch(const WireNode* node);

// Deletes the GL objects of node's subtree and the nodes below it; the caller deletes node itself.
void model_free_wire_batch(WireNode* node);
