#pragma once

#include <algorithm>
#include <cstdint>

#include "common/celltree/celltree.h"
#include "common/celltree/scratch_arena.h"
#include "common/geometry/hull.h"
#include "common/geometry/vec2.h"
#include "common/gfx/shader_programs.h"
#include "common/microstl/micro_vector.h"
#include "platform/gl/gl_api.h"

// What every static cell batch shares: putting cells on the GPU, the cell tree over any number of
// items, and the ground hull a cell is culled with. Main (GL) thread only.

struct VertexLayout;

// A cell of one non-indexed draw call.
struct BatchCell {
  GLuint vertex_buffer = 0;
  GLuint vertex_array = 0;
  uint32_t vertex_count = 0;
  MicroVector<Vec2> hull;  // of the corners of the items' boxes
};

// How batches create and delete their cells' GL objects. The default goes through the gfx module and
// its binding caches; a headless test installs its own to see the cell data without a GL context.
struct BatchGpu {
  GLuint (*create_vertex_buffer)(const void* data, int size);
  GLuint (*create_index_buffer)(const void* data, int size);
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

// The tree over n items (n at least 1) and its leaves in cell order. A cell tree counts its items in
// 16 bits, so beyond 65,536 items one tree is built per run of 65,536 and the trees are joined under
// new interior nodes instead of letting the indices wrap.
CellTreeNode* batch_build_tree(const AxisBox* boxes, uint32_t n, const uint32_t* weights,
                               uint32_t weight_limit, int cell_size, ScratchArena* arena,
                               MicroVector<BatchLeaf>* leaves);

// Appends the four corners of the box to points.
void batch_add_box_corners(const AxisBox& box, Vec2* points, uint32_t* count);

// Gives leaf j its cell index and frees its item list (only its box is read afterwards).
void batch_number_leaf(CellTreeNode* node, uint32_t j);

// The tests of batches that rise above the ground: an interior node's box from the ground to 20;
// a leaf's box from the ground to its top, then its hull at the ground or, failing that, at its top.
bool batch_interior_visible(const CellTreeNode* node);
bool batch_raised_cell_visible(const CellTreeNode* node, const MicroVector<Vec2>& hull, float top);

// Draws the cells below node that lie flat on the ground: a node whose box fails the rectangle test
// is skipped with its subtree, a leaf needs its hull visible at height 0. Each drawn cell is bound
// (with the texture on unit 0 unless texture is null) and drawn as triangles.
void batch_draw_flat_cells(const MicroVector<BatchCell>& cells, const CellTreeNode* node,
                           const GLuint* texture);

// Deletes each cell's vertex array and buffers, frees the cells with their hulls and the tree.
template <typename Cell>
void batch_free_cells(MicroVector<Cell>* cells, CellTreeNode** tree) {
  for (Cell& cell : *cells) {
    batch_gpu.delete_vertex_array(&cell.vertex_array);
    batch_gpu.delete_buffer(&cell.vertex_buffer);
    if constexpr (requires { cell.index_buffer; }) batch_gpu.delete_buffer(&cell.index_buffer);
    cell.hull.destroy();
  }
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
// items' vertices in the leaf's order; with strip, the items are triangle strips joined by two
// degenerate triangles each. A cell with a top gets the largest of 0 and its items' tops. The work
// arrays come from the arena; with no items the batch stays empty. fill(i, out) writes item i's
// count vertices to out: items whose vertices are made on demand need not all be held at once.
template <typename Vertex, typename Cell, typename Fill>
void batch_assemble_cells(MicroVector<Cell>* cells, CellTreeNode** tree, int cell_size, uint32_t weight_limit,
                          const BatchItem<Vertex>* items, uint32_t n, bool strip, ShaderProgramId program,
                          const VertexLayout* layout, ScratchArena* arena, Fill&& fill) {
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
  uint32_t max_vertices = 0, max_items = 0;
  for (const BatchLeaf& leaf : leaves) {
    uint32_t vertices = 0;
    for (uint16_t item : leaf.node->items) vertices += items[leaf.base + item].count + join;
    max_vertices = std::max(max_vertices, vertices);
    max_items = std::max(max_items, leaf.node->items.size);
  }
  auto* vertices = static_cast<Vertex*>(scratch_alloc(arena, max_vertices * sizeof(Vertex), 4));
  auto* points = static_cast<Vec2*>(scratch_alloc(arena, 4 * max_items * sizeof(Vec2), 8));
  cells->reserve_exact(leaves.size);
  MicroVector<Vec2> hull;
  for (uint32_t j = 0; j < leaves.size; ++j) {
    CellTreeNode* node = leaves[j].node;
    uint32_t vertex_count = 0, point_count = 0;
    float top = 0.0f;
    for (uint16_t index : node->items) {
      const uint32_t i = leaves[j].base + index;
      const BatchItem<Vertex>& item = items[i];
      if (strip && vertex_count > 0) {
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
    batch_number_leaf(node, j);
    Cell& cell = cells->append(Cell());
    if constexpr (requires { cell.top; }) cell.top = top;
    // The hull is built in room for twice the corners; a cell keeps it at its own size.
    geom_build_convex_hull(points, point_count, hull);
    cell.hull.assign(hull);
    cell.vertex_buffer =
        batch_gpu.create_vertex_buffer(vertices, static_cast<int>(vertex_count * sizeof(Vertex)));
    cell.vertex_count = vertex_count;
    cell.vertex_array = batch_gpu.create_vertex_array(program, cell.vertex_buffer, 0, layout);
  }
  scratch_release(arena, points);
  scratch_release(arena, vertices);
  scratch_release(arena, boxes);
}

// The same over items that hold their vertices.
template <typename Vertex, typename Cell>
void batch_assemble_cells(MicroVector<Cell>* cells, CellTreeNode** tree, int cell_size, uint32_t weight_limit,
                          const BatchItem<Vertex>* items, uint32_t n, bool strip, ShaderProgramId program,
                          const VertexLayout* layout, ScratchArena* arena) {
  batch_assemble_cells(cells, tree, cell_size, weight_limit, items, n, strip, program, layout, arena,
                       [items](uint32_t i, Vertex* out) {
                         std::copy(items[i].vertices, items[i].vertices + items[i].count, out);
                       });
}
