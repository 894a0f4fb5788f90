/*
 * Turns lists of road vertices into culled cells and draws the ones in view. A build cuts the
 * lists into pieces, picks one of three packed vertex forms from the layout's attributes and hands
 * the pieces to the shared cell code, which fills the batch's cells, tree and buffers. A draw
 * walks that tree, tests node boxes and then cell hulls, and gathers the surviving ranges as runs.
 * The program, render state and texture are set only when at least one run remains.
 */
#include "common/model/cell_batch.h"

#include <algorithm>
#include <limits>

#include "common/gfx/vertex_layout.h"
#include "common/model/batch_cells.h"
#include "common/road/road.h"

namespace {

constexpr float kRaisedTop = 5.0f;

// Points into the caller's list and owns nothing, so the lists must stay in place until the build
// has packed their vertices.
struct Piece {
  const RoadVertex* vertices;
  uint32_t count;
};

// Cuts each list into pieces of at most 33,000 vertices. A strip's next piece starts two vertices
// before the previous one ends (an even offset, so its triangles keep their winding): the two
// triangles that span the cut are drawn by the next piece. Triangle lists are cut on whole triangles.
void cut_pieces(const MicroVector<RoadVertex>* const* lists, uint32_t count, bool strip,
                MicroVector<Piece>* pieces) {
  for (uint32_t l = 0; l < count; ++l) {
    const MicroVector<RoadVertex>& list = *lists[l];
    uint32_t start = 0;
    while (start < list.size) {
      uint32_t n = std::min(list.size - start, kCellBatchPieceVertices);
      pieces->append({list.data + start, n});
      // Leaves before the step back: a strip's last piece would otherwise begin again two vertices
      // before the end, get n = 2 and advance by 0 for ever.
      if (start + n == list.size) break;
      // A strip of 70,000 vertices gives pieces starting at 0, 32,998 and 65,996, the last with
      // 4,004 vertices. A triangle list of that size is cut at 33,000 and 66,000, both multiples
      // of 3.
      start += strip ? n - 2 : n;
    }
  }
}

AxisBox piece_box(const Piece& piece) {
  // Starts inside out so that the first vertex sets all four sides; cut_pieces makes no empty
  // piece, so the box always ends up real.
  AxisBox box = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                 std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest()};
  for (uint32_t v = 0; v < piece.count; ++v) {
    const float* p = piece.vertices[v].position;
    box = geom_box_with_point(box, p[0], p[1]);
  }
  return box;
}

// The vertex in a batch's packed form, with the attributes that form has.
template <typename Packed>
Packed packed(const RoadVertex& v) {
  Packed p{};
  std::copy(v.position, v.position + 3, p.position);
  p.normal = gfx_pack_normal(v.normal);
  std::copy(v.tex0, v.tex0 + 2, p.tex0);
  // Each test is settled at compile time for the chosen form, so a form without the member
  // compiles and simply drops that attribute.
  if constexpr (requires { p.tex1; }) std::copy(v.tex1, v.tex1 + 2, p.tex1);
  if constexpr (requires { p.alpha; }) p.alpha = v.alpha;
  return p;
}

template <typename Packed>
void assemble(CellBatch* batch, int cell_size, const MicroVector<Piece>& pieces, int layout,
              ScratchArena* arena) {
  MicroVector<BatchItem<Packed>> items;
  items.reserve_exact(pieces.size);
  // The items carry no vertex pointer; the callback below writes the packed vertices for item i
  // from pieces[i], so both arrays must keep the same order.
  for (const Piece& piece : pieces) items.append({nullptr, piece.count, piece_box(piece), 0.0f});
  batch_assemble_cells(&batch->cells, &batch->tree, &batch->buffers, cell_size, kCellBatchPieceVertices,
                       items.data, items.size, batch->strip != 0, batch->program, &vertex_layouts[layout],
                       arena, [&pieces](uint32_t i, Packed* out) {
                         const Piece& piece = pieces[i];
                         for (uint32_t v = 0; v < piece.count; ++v)
                           out[v] = packed<Packed>(piece.vertices[v]);
                       });
}

bool node_visible(const CellBatch& batch, const CellTreeNode* node) {
  // Passes the box as a run of floats starting at min_x, so the order of AxisBox's members matters
  // here.
  if (batch.flat) return gfx_is_rect_visible(&node->box.min_x);
  const float min[3] = {node->box.min_x, node->box.min_y, 0.0f};
  const float max[3] = {node->box.max_x, node->box.max_y, kRaisedTop};
  return gfx_is_box_visible(min, max);
}

bool cell_visible(const CellBatch& batch, const BatchCell& cell) {
  return gfx_is_prism_visible(cell.hull, 0.0f, batch.flat ? 0.0f : kRaisedTop);
}

void collect_visible_cells(const CellBatch& batch, const CellTreeNode* node, MicroVector<CellRange>* runs) {
  // Recurses into the first child and loops on the second. A node out of view ends the walk for
  // everything below it, and a null tree draws nothing.
  while (node && node_visible(batch, node)) {
    if (!node->first) {
      const BatchCell& cell = batch.cells[static_cast<uint32_t>(node->cell_index)];
      // The hull can be tighter than the leaf's box, so a cell whose box is in view may still be
      // dropped here.
      if (cell_visible(batch, cell)) batch_add_visible(runs, cell.range);
      return;
    }
    collect_visible_cells(batch, node->first, runs);
    node = node->second;
  }
}

}  // namespace

void model_build_cell_batch(CellBatch* batch, int cell_size, const MicroVector<RoadVertex>* const* lists,
                            uint32_t count, bool strip, bool flat, GLuint texture, RenderState render_state,
                            ShaderProgramId program, const VertexLayout* layout, ScratchArena* arena) {
  // Frees the old contents first, so a batch can be built again. The fields below must be set
  // before assemble, which reads strip and program from the batch.
  model_free_cell_batch(batch);
  batch->texture = texture;
  batch->render_state = render_state;
  batch->program = program;
  batch->strip = strip ? 1 : 0;
  batch->flat = flat ? 1 : 0;
  MicroVector<Piece> pieces;
  cut_pieces(lists, count, strip, &pieces);
  // Tested before alpha because the two-texture form holds alpha as well; the other order would
  // lose the second coordinates of a layout with both.
  if (layout->formats[ATTRIB_TEX1] != VERTEX_FORMAT_ABSENT) {
    assemble<CellBatchTwoTextureVertex>(batch, cell_size, pieces, 19, arena);
  } else if (layout->formats[ATTRIB_ALPHA] != VERTEX_FORMAT_ABSENT) {
    assemble<CellBatchBlendVertex>(batch, cell_size, pieces, 18, arena);
  } else {
    assemble<CellBatchVertex>(batch, cell_size, pieces, 17, arena);
  }
}

void model_draw_cell_batch(CellBatch* batch, CellTreeNode* node) {
  batch->buffers.runs.clear();
  collect_visible_cells(*batch, node, &batch->buffers.runs);
  if (batch->buffers.runs.empty()) return;
  gfx_use_program(batch->program);
  gfx_set_render_state(batch->render_state);
  gfx_bind_texture(batch->texture);
  batch_draw_runs(batch->buffers, batch->strip ? GL_TRIANGLE_STRIP : GL_TRIANGLES);
}

void model_free_cell_batch(CellBatch* batch) {
  batch_free_cells(&batch->cells, &batch->tree, &batch->buffers);
}
