#pragma once

#include <cstdint>

#include "common/celltree/celltree.h"
#include "common/geometry/vec2.h"
#include "common/gfx/gfx_state.h"
#include "common/gfx/shader_programs.h"
#include "common/microstl/micro_vector.h"
#include "common/model/batch_cells.h"
#include "common/road/road.h"
#include "platform/gl/gl_api.h"

// A generic static cell batch: lists of the 44-byte road vertex merged into culled cells, drawn
// with non-indexed calls with the batch's program, layout, texture and render state. The
// race builds its road surfaces this way. Built once at the track load, freed at the unload. Main
// (GL) thread only.

struct ScratchArena;
struct VertexLayout;

// The most vertices of one piece; a longer list is cut into pieces so the tree can spread it.
constexpr uint32_t kCellBatchPieceVertices = 33000;

// The stride of a layout that reads only position, normal and first texture coordinates at their road
// vertex offsets: a batch built with one keeps just those 32 bytes of each vertex on the GPU.
constexpr uint16_t kCellBatchLitStride = 32;

struct CellBatch {
  MicroVector<BatchCell> cells;  // by the leaves' cell index
  CellTreeNode* tree = nullptr;  // null for an empty batch
  BatchBuffers buffers;
  GLuint texture = 0;
  RenderState render_state = 0;
  ShaderProgramId program = SHADER_SOLID;
  uint8_t strip = 0;  // 1: the lists are triangle strips, joined in a cell by degenerate triangles
  uint8_t flat = 0;   // 1: culled in the ground plane; 0: with heights 0 to 5
};

// Fills the batch from count vertex lists (the race passes a cell size of 200). A list of more than
// 33,000 vertices is cut into pieces; the pieces of a strip overlap by two vertices so no triangle
// across a cut is lost. Empty lists add nothing. The work arrays come from the arena. With a layout of
// kCellBatchLitStride the cells hold the vertices cut to that stride; with any other, whole.
void model_build_cell_batch(CellBatch* batch, int cell_size, const MicroVector<RoadVertex>* const* lists,
                            uint32_t count, bool strip, bool flat, GLuint texture, RenderState render_state,
                            ShaderProgramId program, const VertexLayout* layout, ScratchArena* arena);

// Draws the visible cells below node (the caller passes batch->tree), runs of adjacent cells in one
// call, switching to the batch's program, render state and texture itself when any is visible.
void model_draw_cell_batch(CellBatch* batch, CellTreeNode* node);

// Deletes every cell's GL objects, frees the tree and the cells; the batch is empty afterwards.
void model_free_cell_batch(CellBatch* batch);
