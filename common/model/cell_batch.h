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

// A road vertex as a batch keeps it for the whole race: its normal packed (the road programs normalise
// it again) and only the attributes its layout reads. The road layout (13) keeps position, normal and
// first texture coordinates (vertex layout 17), the road alpha layout (14) adds alpha (18), the road
// two-texture layout (15) the second texture coordinates too (19).
struct CellBatchVertex {
  float position[3];
  uint32_t normal;  // gfx_pack_normal
  float tex0[2];
};
struct CellBatchBlendVertex {
  float position[3];
  uint32_t normal;
  float tex0[2];
  float alpha;
};
struct CellBatchTwoTextureVertex {
  float position[3];
  uint32_t normal;
  float tex0[2];
  float tex1[2];
  float alpha;
};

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
// across a cut is lost. Empty lists add nothing. The work arrays come from the arena. layout is one of
// the road layouts 13 to 15, what the program reads; the cells hold the vertices packed for it.
void model_build_cell_batch(CellBatch* batch, int cell_size, const MicroVector<RoadVertex>* const* lists,
                            uint32_t count, bool strip, bool flat, GLuint texture, RenderState render_state,
                            ShaderProgramId program, const VertexLayout* layout, ScratchArena* arena);

// Draws the visible cells below node (the caller passes batch->tree), runs of adjacent cells in one
// call, switching to the batch's program, render state and texture itself when any is visible.
void model_draw_cell_batch(CellBatch* batch, CellTreeNode* node);

// Deletes every cell's GL objects, frees the tree and the cells; the batch is empty afterwards.
void model_free_cell_batch(CellBatch* batch);
