#pragma once

#include <cstdint>

#include "common/celltree/celltree.h"
#include "common/geometry/vec2.h"
#include "common/gfx/shader_programs.h"
#include "common/microstl/micro_vector.h"
#include "platform/gl/gl_api.h"

// What every static cell batch shares: putting cells on the GPU, the cell tree over any number of
// items, and the ground hull a cell is culled with. Main (GL) thread only.

struct ScratchArena;
struct VertexLayout;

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
