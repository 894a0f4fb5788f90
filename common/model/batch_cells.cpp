/*
 * Builds the cell tree of a batch, culls it against the view and draws the visible cells in joined
 * runs. Leaves are put in the order the walks meet them, so a walk yields buffer ranges in
 * ascending order. batch_add_visible relies on that order to extend the last run instead of
 * searching the list, and batch_draw_runs then issues one GL call per run.
 */
#include "common/model/batch_cells.h"

#include <algorithm>
#include <cmath>

#include "common/gfx/gfx_state.h"
#include "common/gfx/vertex_layout.h"
#include "common/mesh/gl_objects.h"

namespace {

// Writes into a buffer bound (through the cache) to target, outside any vertex array.
void write_buffer(GLenum target, GLuint buffer, int offset, const void* data, int size) {
  void (*bind)(GLuint) = target == GL_ARRAY_BUFFER ? gfx_bind_array_buffer : gfx_bind_element_buffer;
  // GL records the element buffer binding in the bound vertex array, so binding an index buffer
  // without this would change that array.
  gfx_bind_vertex_array(0);
  bind(buffer);
  gl.BufferSubData(target, offset, size, data);
  bind(0);
}

void write_vertex_buffer(GLuint buffer, int offset, const void* data, int size) {
  write_buffer(GL_ARRAY_BUFFER, buffer, offset, data, size);
}

void write_index_buffer(GLuint buffer, int offset, const void* data, int size) {
  write_buffer(GL_ELEMENT_ARRAY_BUFFER, buffer, offset, data, size);
}

}  // namespace

const BatchGpu batch_gpu_default = {
    gfx_create_vertex_buffer, gfx_create_index_buffer, write_vertex_buffer, write_index_buffer,
    gfx_create_vertex_array,  gfx_delete_vertex_array, gfx_delete_buffer};
BatchGpu batch_gpu = batch_gpu_default;

float batch_area_limit(int cell_size) {
  float s = static_cast<float>(cell_size);
  // The circle through the square's corners has radius s / sqrt(2), hence pi * s * s / 2: a cell
  // size of 10 gives about 157.
  return static_cast<float>(M_PI) * s * s * 0.5f;
}

CellTreeNode* batch_build_tree(const AxisBox* boxes, uint32_t n, const uint32_t* weights,
                               uint32_t weight_limit, int cell_size, ScratchArena* arena,
                               MicroVector<BatchLeaf>* leaves) {
  const float area_limit = batch_area_limit(cell_size);
  CellTreeNode* root = nullptr;
  MicroVector<CellTreeNode*> run_leaves;
  // The last run is built first, so that each earlier one goes before it in the walks.
  for (uint32_t run = (n - 1) / kCellTreeMaxItems + 1; run-- > 0;) {
    // With 70,000 items, run 1 holds the 4,464 items from base 65,536 and is built before run 0,
    // which is full.
    const uint32_t base = run * kCellTreeMaxItems;
    uint32_t count = std::min(n - base, kCellTreeMaxItems);
    CellTreeNode* tree = celltree_build(boxes + base, count, weights + base, weight_limit, arena, area_limit);
    run_leaves.clear();
    celltree_collect_leaves(tree, &run_leaves);
    // Leaves arrive with the last run's first; the sort below reorders the runs by base and, being
    // stable, keeps the leaf order within each run.
    for (CellTreeNode* leaf : run_leaves) leaves->append({leaf, base});
    if (!root) {
      root = tree;
      continue;
    }
    // The new run goes first: the walks recurse into the first child and loop on the second.
    root = new CellTreeNode{tree, root, geom_box_union(tree->box, root->box), MicroVector<uint16_t>(), -1};
  }
  // Cells are numbered in the walks' order, the runs' leaves by their items: a run of cells the walks
  // find visible one after another lies in one piece of the buffer.
  std::stable_sort(leaves->begin(), leaves->end(),
                   [](const BatchLeaf& a, const BatchLeaf& b) { return a.base < b.base; });
  return root;
}

void batch_add_box_corners(const AxisBox& box, Vec2* points, uint32_t* count) {
  points[(*count)++] = {box.min_x, box.min_y};
  points[(*count)++] = {box.max_x, box.min_y};
  points[(*count)++] = {box.max_x, box.max_y};
  points[(*count)++] = {box.min_x, box.max_y};
}

// Call this only after the leaf's items have been read; from then on the walks reach the cell
// through cell_index.
void batch_number_leaf(CellTreeNode* node, uint32_t j) {
  node->cell_index = static_cast<int32_t>(j);
  node->items.destroy();
}

namespace {

bool box_visible(const CellTreeNode* node, float top) {
  const float min[3] = {node->box.min_x, node->box.min_y, 0.0f};
  const float max[3] = {node->box.max_x, node->box.max_y, top};
  return gfx_is_box_visible(min, max);
}

}  // namespace

bool batch_interior_visible(const CellTreeNode* node) { return box_visible(node, 20.0f); }

bool batch_raised_cell_visible(const CellTreeNode* node, const MicroVector<Vec2>& hull, float top) {
  // The hull can be smaller than its box, so the prism test can still reject a cell whose box
  // passed.
  return box_visible(node, top) && gfx_is_prism_visible(hull, 0.0f, top);
}

void batch_add_visible(MicroVector<CellRange>* runs, const CellRange& range) {
  if (range.count == 0) return;
  if (!runs->empty()) {
    CellRange& run = (*runs)[runs->size - 1];
    const uint32_t end = run.first + run.count;
    // The first comparison keeps the unsigned subtraction from wrapping. For a run of 0 to 300, a
    // cell of 200 at 1,000 leaves a gap of 700 and makes the run 1,200 long; a cell at 1,400 would
    // start a new run.
    if (range.first >= end && range.first - end <= kBatchRunGapJoin) {
      run.count = range.first + range.count - run.first;
      return;
    }
  }
  runs->append(range);
}

void batch_draw_runs(const BatchBuffers& buffers, GLenum mode) {
  gfx_bind_vertex_array(buffers.vertex_array);
  for (const CellRange& run : buffers.runs) {
    if (buffers.index_buffer) {
      // The last argument is a byte offset into the index buffer: a run starting at index 300
      // begins at byte 1,200.
      gl.DrawElements(mode, static_cast<GLsizei>(run.count), GL_UNSIGNED_INT,
                      reinterpret_cast<const void*>(static_cast<uintptr_t>(run.first) * sizeof(uint32_t)));
    } else {
      gl.DrawArrays(mode, static_cast<GLint>(run.first), static_cast<GLsizei>(run.count));
    }
  }
}

namespace {

void collect_flat_cells(const MicroVector<BatchCell>& cells, const CellTreeNode* node,
                        MicroVector<CellRange>* runs) {
  // Only first children recurse, so a long chain of second children adds no stack depth. A null or
  // culled node ends this level, as its second child lies in the same subtree.
  while (node && gfx_is_rect_visible(&node->box.min_x)) {
    if (!node->first) {
      const BatchCell& cell = cells[static_cast<uint32_t>(node->cell_index)];
      if (gfx_is_polygon_visible(cell.hull, 0.0f)) batch_add_visible(runs, cell.range);
      return;
    }
    collect_flat_cells(cells, node->first, runs);
    node = node->second;
  }
}

}  // namespace

void batch_draw_flat_cells(const MicroVector<BatchCell>& cells, BatchBuffers* buffers,
                           const CellTreeNode* node, const GLuint* texture) {
  // The list is rebuilt for each draw, or ranges from the previous one would be drawn again.
  buffers->runs.clear();
  collect_flat_cells(cells, node, &buffers->runs);
  if (buffers->runs.empty()) return;
  if (texture) gfx_bind_texture(*texture);
  batch_draw_runs(*buffers, GL_TRIANGLES);
}
