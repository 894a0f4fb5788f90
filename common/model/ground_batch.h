#pragma once

#include <cstdint>

#include "common/celltree/celltree.h"
#include "common/model/batch_cells.h"
#include "platform/gl/gl_api.h"

// The painted ground of a race track, one batch per ground surface of the theme: the grid cells of
// the surface as textured quads, and their blend quads with two texture coordinate sets, each set
// merged into culled cells of one draw call. Built once at the track load, freed at the unload. Main
// (GL) thread only.

struct ScratchArena;

struct GroundQuadVertex {  // vertex layout 1
  float x, y, s, t;
};

struct GroundBlendVertex {  // vertex layout 3
  float x, y, s0, t0, s1, t1;
};

constexpr uint32_t kGroundQuadVertices = 6;  // two triangles
constexpr uint32_t kGroundBlendSlots = 48;   // blend vertex slots of one grid cell

// The race-time ground grid as the batches read it, per grid cell p: its surface index cells[p],
// its quad at quads + 6 p, and blend_counts[p] blend vertices in use at blends + 48 p (none when 0 or
// less; at most the 48 slots are read).
struct GroundGridCells {
  uint32_t count;
  const uint8_t* cells;
  const GroundQuadVertex* quads;
  const GroundBlendVertex* blends;
  const int32_t* blend_counts;
};

using GroundCell = BatchCell;

struct GroundBatch {
  MicroVector<GroundCell> quad_cells;
  MicroVector<GroundCell> blend_cells;
  CellTreeNode* quad_tree = nullptr;   // null when no grid cell has the surface
  CellTreeNode* blend_tree = nullptr;  // null when none of them has blend vertices
  BatchBuffers quad_buffers;
  BatchBuffers blend_buffers;
};

// Fills the batch with the grid cells of surface surface_index (the ground grid passes a cell size of
// 200); quads for decal (decal_fog when current_weather is not 1), blends for decal_transparent (or
// its fog twin). The work arrays come from the arena.
void model_build_ground_batch(GroundBatch* batch, int cell_size, const GroundGridCells& grid,
                              uint8_t surface_index, ScratchArena* arena);

// Draw the visible quad cells or blend cells below node (the caller passes quad_tree or blend_tree)
// with the texture on unit 0, runs of adjacent cells in one call. The caller has chosen the program, bound
// the mask on unit 1 and set the render state.
void model_draw_ground_cells(GroundBatch* batch, GLuint texture, CellTreeNode* node);
void model_draw_ground_layered_cells(GroundBatch* batch, GLuint texture, CellTreeNode* node);

// Deletes both sets' GL objects, trees and cells; the batch is empty afterwards.
void model_free_ground_batch(GroundBatch* batch);
