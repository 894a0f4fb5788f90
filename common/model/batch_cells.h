#pragma once

#include <algorithm>
#include <cstdint>

#include "common/celltree/celltree.h"
#include "common/celltree/scratch_arena.h"
#include "common/geometry/hull.h"
#include "common/geometry/vec2.h"
#include "common/gfx/shader_programs.h"
#include "common/microstl/micro_vector.h"
#include "common/model/batch_buffers.h"
#include "platform/gl/gl_api.h"

// What every static cell batch shares: putting cells on the GPU, the cell tree over any number of
// items, and the ground hull a cell is culled with. Main (GL) thread only.

struct VertexLayout;

// A cell of non-indexed triangles.
struct BatchCell {
  CellRange range;
  MicroVector<Vec2> hull;  // of the corners of the items' boxes
};

// How batches create, fill and delete their GL objects. The default goes through the gfx module and
// its binding caches; a headless test installs its own to see the cell data without a GL context.
// A buffer is created at its full size (data may be null) and filled piece by piece, so a batch never
// holds more than one cell's data in memory beside it.
struct BatchGpu {
  GLuint (*create_vertex_buffer)(const void* data, int size);
  GLuint (*create_index_buffer)(const void* data, int size);
  void (*write_vertex_buffer)(GLuint buffer, int offset, const void* data, int size);
  void (*write_index_buffer)(GLuint buffer, int offset, const void* data, int size);
  GLuint (*create_vertex_array)(ShaderProgramId program, GLuint vertex_buffer, GLuint index_buffer,
                                const VertexLayout* layout);
  void (*delete_vertex_array)(GLuint* vertex_array);  // zeroes the name
  void (*delete_buffer)(GLuint* buffer);              // zeroes the name
};

extern BatchGpu batch_gpu;
extern const BatchGpu batch_gpu_default;

// A leaf of a batch tree; its items are base + the leaf's item indices.
struct BatchLeaf {
  CellTreeNode* node;
  uint32_t base;
};

// The area limit of a batch with cell size s: the circle around an s by s square.
float batch_area_limit(int cell_size);

// The tree over n items (n at least 1) and its leaves in cell order, the order in which the walks
// meet them. A cell tree counts its items in 16 bits, so beyond 65,536 items one tree is built per run
// of 65,536 and the trees are joined under new interior nodes instead of letting the indices wrap.
CellTreeNode* batch_build_tree(const AxisBox* boxes, uint32_t n, const uint32_t* weights,
                               uint32_t weight_limit, int cell_size, ScratchArena* arena,
                               MicroVector<BatchLeaf>* leaves);

// Appends the four corners of the box to points.
void batch_add_box_corners(const AxisBox& box, Vec2* points, uint32_t* count);

// Gives leaf j its cell index and frees its item list (only its box is read afterwards).
void batch_number_leaf(CellTreeNode* node, uint32_t j);

// The tests of batches that rise above the ground: an interior node's box from the ground to 20;
// a leaf's box from the ground to its top, then the prism of its hull from the ground to its top.
bool batch_interior_visible(const CellTreeNode* node);
bool batch_raised_cell_visible(const CellTreeNode* node, const MicroVector<Vec2>& hull, float top);

// How far past the last run's end a visible cell may start and still extend that run: the culled
// cells in the gap are drawn too (out of view, they make no pixels), which costs a software
// rasteriser less than another call.
constexpr uint32_t kBatchRunGapJoin = 1024;

// Adds a visible cell to the draw's runs: to the last run when the cell starts where it ends in the
// buffer or at most kBatchRunGapJoin elements after, else as a run of its own. An empty cell adds
// nothing.
void batch_add_visible(MicroVector<CellRange>* runs, const CellRange& range);

// Adds the visible cells below node of a batch that rises above the ground to the draw's runs, in the
// order the cells lie in the buffer; cells holds items with a hull, a top and a range.
template <typename Cells>
void batch_collect_raised_cells(const Cells& cells, const CellTreeNode* node, MicroVector<CellRange>* runs) {
  while (node) {
    if (!node->first) {
      const auto& cell = cells[static_cast<uint32_t>(node->cell_index)];
      if (batch_raised_cell_visible(node, cell.hull, cell.top)) batch_add_visible(runs, cell.range);
      return;
    }
    if (!batch_interior_visible(node)) return;
    batch_collect_raised_cells(cells, node->first, runs);
    node = node->second;
  }
}

// Draws the runs from the batch's vertex array as mode, one call each: of the 32-bit indices when the
// batch has an index buffer, else of the vertices.
void batch_draw_runs(const BatchBuffers& buffers, GLenum mode);

// Draws the cells below node that lie flat on the ground: a node whose box fails the rectangle test
// is skipped with its subtree, a leaf needs its hull visible at height 0. The visible cells are drawn
// as triangles, runs of adjacent ones in one call, with the texture on unit 0 unless texture is null.
void batch_draw_flat_cells(const MicroVector<BatchCell>& cells, BatchBuffers* buffers,
                           const CellTreeNode* node, const GLuint* texture);

// Deletes the batch's GL objects, frees the cells with their hulls, the tree and the work list.
template <typename Cell>
void batch_free_cells(MicroVector<Cell>* cells, CellTreeNode** tree, BatchBuffers* buffers) {
  batch_gpu.delete_vertex_array(&buffers->vertex_array);
  batch_gpu.delete_buffer(&buffers->vertex_buffer);
  batch_gpu.delete_buffer(&buffers->index_buffer);
  buffers->runs.destroy();
  for (Cell& cell : *cells) cell.hull.destroy();
  cells->destroy();
  if (*tree) celltree_free(*tree);
  *tree = nullptr;
}

// One item of a batch: its vertices (not owned; null when they are made on demand), its ground box and
// its top.
template <typename Vertex>
struct BatchItem {
  const Vertex* vertices;
  uint32_t count;
  AxisBox box;
  float top;
};

// Builds the tree over the n items (weights: their vertex counts) and one cell per leaf holding its
// items' vertices in the leaf's order, the cells one after another in the batch's vertex buffer; with
// strip, the items are triangle strips joined by two degenerate triangles each. A strip cell after
// the first starts with two vertices that join it to the cell before it in the same way, and every
// strip cell holds an even number of vertices, so that a run of adjacent cells drawn as one strip
// keeps each item's winding and draws nothing between cells. A cell with a top gets the largest of
// 0 and its items' tops. The work arrays come from the arena; with no items the batch stays empty.
// fill(i, out) writes item i's count vertices to out: items whose vertices are made on demand need
// not all be held at once.
template <typename Vertex, typename Cell, typename Fill>
void batch_assemble_cells(MicroVector<Cell>* cells, CellTreeNode** tree, BatchBuffers* buffers, int cell_size,
                          uint32_t weight_limit, const BatchItem<Vertex>* items, uint32_t n, bool strip,
                          ShaderProgramId program, const VertexLayout* layout, ScratchArena* arena,
                          Fill&& fill) {
  if (n == 0) return;
  auto* boxes = static_cast<AxisBox*>(scratch_alloc(arena, n * sizeof(AxisBox), 4));
  auto* weights = static_cast<uint32_t*>(scratch_alloc(arena, n * sizeof(uint32_t), 4));
  for (uint32_t i = 0; i < n; ++i) {
    boxes[i] = items[i].box;
    weights[i] = items[i].count;
  }
  MicroVector<BatchLeaf> leaves;
  *tree = batch_build_tree(boxes, n, weights, weight_limit, cell_size, arena, &leaves);
  scratch_release(arena, weights);

  const uint32_t join = strip ? 2 : 0;
  // A cell's vertices: its items', the joins between them and before it, and an even count's pad.
  auto cell_length = [&](uint32_t j) {
    uint32_t length = j > 0 ? join : 0;
    for (uint16_t item : leaves[j].node->items) length += items[leaves[j].base + item].count;
    length += join * (leaves[j].node->items.size - 1);
    return strip ? length + length % 2 : length;
  };
  uint32_t max_vertices = 0, max_items = 0, total = 0;
  for (uint32_t j = 0; j < leaves.size; ++j) {
    const uint32_t length = cell_length(j);
    max_vertices = std::max(max_vertices, length);
    max_items = std::max(max_items, leaves[j].node->items.size);
    total += length;
  }
  auto* vertices = static_cast<Vertex*>(scratch_alloc(arena, max_vertices * sizeof(Vertex), 4));
  auto* points = static_cast<Vec2*>(scratch_alloc(arena, 4 * max_items * sizeof(Vec2), 8));
  buffers->vertex_buffer = batch_gpu.create_vertex_buffer(nullptr, static_cast<int>(total * sizeof(Vertex)));
  cells->reserve_exact(leaves.size);
  MicroVector<Vec2> hull;
  Vertex last{};  // the previous cell's last vertex
  uint32_t first = 0;
  for (uint32_t j = 0; j < leaves.size; ++j) {
    CellTreeNode* node = leaves[j].node;
    const uint32_t lead = j > 0 ? join : 0;
    uint32_t vertex_count = lead, point_count = 0;
    float top = 0.0f;
    for (uint16_t index : node->items) {
      const uint32_t i = leaves[j].base + index;
      const BatchItem<Vertex>& item = items[i];
      if (strip && vertex_count > lead) {
        vertices[vertex_count] = vertices[vertex_count - 1];
        fill(i, vertices + vertex_count + 2);
        vertices[vertex_count + 1] = vertices[vertex_count + 2];
        vertex_count += 2;
      } else {
        fill(i, vertices + vertex_count);
      }
      vertex_count += item.count;
      batch_add_box_corners(item.box, points, &point_count);
      top = std::max(top, item.top);
    }
    if (lead) {
      vertices[0] = last;
      vertices[1] = vertices[2];
    }
    if (strip && vertex_count % 2) {
      vertices[vertex_count] = vertices[vertex_count - 1];
      ++vertex_count;
    }
    if (vertex_count) last = vertices[vertex_count - 1];
    batch_number_leaf(node, j);
    Cell& cell = cells->append(Cell());
    if constexpr (requires { cell.top; }) cell.top = top;
    // The hull is built in room for twice the corners; a cell keeps it at its own size.
    geom_build_convex_hull(points, point_count, hull);
    cell.hull.assign(hull);
    batch_gpu.write_vertex_buffer(buffers->vertex_buffer, static_cast<int>(first * sizeof(Vertex)), vertices,
                                  static_cast<int>(vertex_count * sizeof(Vertex)));
    cell.range = {first, vertex_count};
    first += vertex_count;
  }
  buffers->vertex_array = batch_gpu.create_vertex_array(program, buffers->vertex_buffer, 0, layout);
  scratch_release(arena, points);
  scratch_release(arena, vertices);
  scratch_release(arena, boxes);
}

// The same over items that hold their vertices.
template <typename Vertex, typename Cell>
void batch_assemble_cells(MicroVector<Cell>* cells, CellTreeNode** tree, BatchBuffers* buffers, int cell_size,
                          uint32_t weight_limit, const BatchItem<Vertex>* items, uint32_t n, bool strip,
                          ShaderProgramId program, const VertexLayout* layout, ScratchArena* arena) {
  batch_assemble_cells(cells, tree, buffers, cell_size, weight_limit, items, n, strip, program, layout, arena,
                       [items](uint32_t i, Vertex* out) {
                         std::copy(items[i].vertices, items[i].vertices + items[i].count, out);
                       });
}
