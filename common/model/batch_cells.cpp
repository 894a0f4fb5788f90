#include "common/model/batch_cells.h"

#include <algorithm>
#include <cmath>

#include "common/gfx/gfx_state.h"
#include "common/gfx/vertex_layout.h"
#include "common/mesh/gl_objects.h"

const BatchGpu batch_gpu_default = {gfx_create_vertex_buffer, gfx_create_index_buffer,
                                    gfx_create_vertex_array, gfx_delete_vertex_array, gfx_delete_buffer};
BatchGpu batch_gpu = batch_gpu_default;

float batch_area_limit(int cell_size) {
  float s = static_cast<float>(cell_size);
  return static_cast<float>(M_PI) * s * s * 0.5f;
}

CellTreeNode* batch_build_tree(const AxisBox* boxes, uint32_t n, const uint32_t* weights,
                               uint32_t weight_limit, int cell_size, ScratchArena* arena,
                               MicroVector<BatchLeaf>* leaves) {
  const float area_limit = batch_area_limit(cell_size);
  CellTreeNode* root = nullptr;
  MicroVector<CellTreeNode*> run_leaves;
  for (uint32_t base = 0; base < n; base += kCellTreeMaxItems) {
    uint32_t count = std::min(n - base, kCellTreeMaxItems);
    CellTreeNode* tree = celltree_build(boxes + base, count, weights + base, weight_limit, arena, area_limit);
    run_leaves.clear();
    celltree_collect_leaves(tree, &run_leaves);
    for (CellTreeNode* leaf : run_leaves) leaves->append({leaf, base});
    if (!root) {
      root = tree;
      continue;
    }
    // The new run goes first: the walks recurse into the first child and loop on the second.
    root = new CellTreeNode{tree, root, geom_box_union(tree->box, root->box), MicroVector<uint16_t>(), -1};
  }
  return root;
}

void batch_add_box_corners(const AxisBox& box, Vec2* points, uint32_t* count) {
  points[(*count)++] = {box.min_x, box.min_y};
  points[(*count)++] = {box.max_x, box.min_y};
  points[(*count)++] = {box.max_x, box.max_y};
  points[(*count)++] = {box.min_x, box.max_y};
}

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
  if (!box_visible(node, top)) return false;
  return gfx_is_polygon_visible(hull, 0.0f) || gfx_is_polygon_visible(hull, top);
}

void batch_draw_flat_cells(const MicroVector<BatchCell>& cells, const CellTreeNode* node,
                           const GLuint* texture) {
  while (node && gfx_is_rect_visible(&node->box.min_x)) {
    if (!node->first) {
      const BatchCell& cell = cells[static_cast<uint32_t>(node->cell_index)];
      if (!gfx_is_polygon_visible(cell.hull, 0.0f)) return;
      if (texture) gfx_bind_texture(*texture);
      gfx_bind_vertex_array(cell.vertex_array);
      gl.DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(cell.vertex_count));
      return;
    }
    batch_draw_flat_cells(cells, node->first, texture);
    node = node->second;
  }
}
