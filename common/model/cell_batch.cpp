#include "common/model/cell_batch.h"

#include <algorithm>
#include <limits>

#include "common/celltree/scratch_arena.h"
#include "common/geometry/hull.h"
#include "common/model/batch_cells.h"
#include "common/road/road.h"

namespace {

constexpr float kRaisedTop = 5.0f;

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
      if (start + n == list.size) break;
      start += strip ? n - 2 : n;
    }
  }
}

AxisBox piece_box(const Piece& piece) {
  AxisBox box = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                 std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest()};
  for (uint32_t v = 0; v < piece.count; ++v) {
    const float* p = piece.vertices[v].position;
    box = {std::min(box.min_x, p[0]), std::min(box.min_y, p[1]), std::max(box.max_x, p[0]),
           std::max(box.max_y, p[1])};
  }
  return box;
}

bool node_visible(const CellBatch& batch, const CellTreeNode* node) {
  if (batch.flat) return gfx_is_rect_visible(&node->box.min_x);
  const float min[3] = {node->box.min_x, node->box.min_y, 0.0f};
  const float max[3] = {node->box.max_x, node->box.max_y, kRaisedTop};
  return gfx_is_box_visible(min, max);
}

bool cell_visible(const CellBatch& batch, const BatchCell& cell) {
  if (gfx_is_polygon_visible(cell.hull, 0.0f)) return true;
  return !batch.flat && gfx_is_polygon_visible(cell.hull, kRaisedTop);
}

}  // namespace

void model_build_cell_batch(CellBatch* batch, int cell_size, const MicroVector<RoadVertex>* const* lists,
                            uint32_t count, bool strip, bool flat, GLuint texture, RenderState render_state,
                            ShaderProgramId program, const VertexLayout* layout, ScratchArena* arena) {
  model_free_cell_batch(batch);
  batch->texture = texture;
  batch->render_state = render_state;
  batch->program = program;
  batch->strip = strip ? 1 : 0;
  batch->flat = flat ? 1 : 0;
  MicroVector<Piece> pieces;
  cut_pieces(lists, count, strip, &pieces);
  const uint32_t n = pieces.size;
  if (n == 0) return;

  auto* boxes = static_cast<AxisBox*>(scratch_alloc(arena, n * sizeof(AxisBox), 4));
  auto* weights = static_cast<uint32_t*>(scratch_alloc(arena, n * sizeof(uint32_t), 4));
  for (uint32_t i = 0; i < n; ++i) {
    boxes[i] = piece_box(pieces[i]);
    weights[i] = pieces[i].count;
  }
  MicroVector<BatchLeaf> leaves;
  batch->tree = batch_build_tree(boxes, n, weights, kCellBatchPieceVertices, cell_size, arena, &leaves);
  scratch_release(arena, weights);

  uint32_t max_vertices = 0, max_pieces = 0;
  for (const BatchLeaf& leaf : leaves) {
    uint32_t vertices = 0;
    for (uint16_t item : leaf.node->items) vertices += pieces[leaf.base + item].count + 2;
    max_vertices = std::max(max_vertices, vertices);
    max_pieces = std::max(max_pieces, leaf.node->items.size);
  }
  auto* vertices = static_cast<RoadVertex*>(scratch_alloc(arena, max_vertices * sizeof(RoadVertex), 4));
  auto* points = static_cast<Vec2*>(scratch_alloc(arena, 4 * max_pieces * sizeof(Vec2), 8));

  batch->cells.reserve_exact(leaves.size);
  for (uint32_t j = 0; j < leaves.size; ++j) {
    CellTreeNode* node = leaves[j].node;
    uint32_t vertex_count = 0, point_count = 0;
    for (uint16_t item : node->items) {
      const Piece& piece = pieces[leaves[j].base + item];
      if (strip && vertex_count > 0) {
        vertices[vertex_count] = vertices[vertex_count - 1];
        vertices[vertex_count + 1] = piece.vertices[0];
        vertex_count += 2;
      }
      std::copy(piece.vertices, piece.vertices + piece.count, vertices + vertex_count);
      vertex_count += piece.count;
      batch_add_box_corners(boxes[leaves[j].base + item], points, &point_count);
    }
    batch_number_leaf(node, j);
    BatchCell& cell = batch->cells.append(BatchCell());
    geom_build_convex_hull(points, point_count, cell.hull);
    cell.vertex_buffer =
        batch_gpu.create_vertex_buffer(vertices, static_cast<int>(vertex_count * sizeof(RoadVertex)));
    cell.vertex_count = vertex_count;
    cell.vertex_array = batch_gpu.create_vertex_array(program, cell.vertex_buffer, 0, layout);
  }
  scratch_release(arena, points);
  scratch_release(arena, vertices);
  scratch_release(arena, boxes);
}

void model_draw_cell_batch(CellBatch* batch, CellTreeNode* node) {
  while (node && node_visible(*batch, node)) {
    if (!node->first) {
      const BatchCell& cell = batch->cells[static_cast<uint32_t>(node->cell_index)];
      if (!cell_visible(*batch, cell)) return;
      gfx_use_program(batch->program);
      gfx_set_render_state(batch->render_state);
      gfx_bind_texture(batch->texture);
      gfx_bind_vertex_array(cell.vertex_array);
      gl.DrawArrays(batch->strip ? GL_TRIANGLE_STRIP : GL_TRIANGLES, 0,
                    static_cast<GLsizei>(cell.vertex_count));
      return;
    }
    model_draw_cell_batch(batch, node->first);
    node = node->second;
  }
}

void model_free_cell_batch(CellBatch* batch) { batch_free_cells(&batch->cells, &batch->tree); }
