/*
 * Sorts wire triangles into square ground cells, uploads one vertex buffer per occupied cell and
 * joins those leaves into a binary tree of boxes. Building runs in that order: the grid is filled,
 * make_leaf creates the GL objects, and join_nodes pairs nodes until one root is left. Drawing
 * starts at the root and skips a whole subtree when its box is out of view. Freeing follows the
 * same links but leaves the root node to its owner.
 */
#include "common/model/wire_batch.h"

#include <algorithm>
#include <limits>
#include <span>
#include <vector>

#include "common/gfx/gfx_state.h"
#include "common/gfx/vertex_layout.h"
#include "common/model/batch_cells.h"
#include "common/resources/daytime.h"
#include "common/resources/track_area.h"

namespace {

void grow_box(WireNode* node, const float min[3], const float max[3]) {
  for (int a = 0; a < 3; ++a) {
    node->min[a] = std::min(node->min[a], min[a]);
    node->max[a] = std::max(node->max[a], max[a]);
  }
}

WireNode* empty_box_node() {
  // The box starts inside out, so the first point or child grown into it sets both bounds exactly.
  // The upper bound needs lowest(), as min() is the smallest positive float and would spoil boxes
  // with only negative coordinates.
  auto* node = new WireNode;
  std::fill(node->min, node->min + 3, std::numeric_limits<float>::max());
  std::fill(node->max, node->max + 3, std::numeric_limits<float>::lowest());
  return node;
}

uint32_t grid_index(float centre, float inverse_cell, uint32_t cells) {
  // centre is the sum of both bounds, and the 0.5 in inverse_cell halves it. With cells of 100,
  // bounds 150 and 350 give 500 * 0.005 = 2.5, so cell 2. Wires outside the area are clamped into
  // the border cells.
  float c = std::clamp(centre * inverse_cell, 0.0f, static_cast<float>(cells - 1));
  return static_cast<uint32_t>(c);
}

float perimeter(const WireNode* a, const WireNode* b) {
  float min_x = std::min(a->min[0], b->min[0]), min_y = std::min(a->min[1], b->min[1]);
  float max_x = std::max(a->max[0], b->max[0]), max_y = std::max(a->max[1], b->max[1]);
  return 2.0f * ((max_x + max_y) - (min_x + min_y));
}

// The wire's points up to its last whole triangle: a stray point would shift the triangles of every
// wire after it in the leaf.
std::span<const Point4> whole_triangles(const MicroVector<Point4>& wire) {
  return {wire.data, wire.size / 3 * 3};
}

WireNode* make_leaf(const MicroVector<Point4>* wires, const std::vector<uint32_t>& members) {
  WireNode* leaf = empty_box_node();
  std::vector<Point3> positions;
  for (uint32_t w : members) {
    for (const Point4& p : whole_triangles(wires[w])) {
      const float point[3] = {p.x, p.y, p.z};
      grow_box(leaf, point, point);
      positions.push_back({p.x, p.y, p.z});
    }
  }
  leaf->vertex_count = static_cast<uint32_t>(positions.size());
  leaf->vertex_buffer =
      batch_gpu.create_vertex_buffer(positions.data(), static_cast<int>(positions.size() * sizeof(Point3)));
  // The vertex array is created for one program, so current_weather must already be set when the
  // batch is built.
  ShaderProgramId program = current_weather == 1 ? SHADER_SOLID : SHADER_SOLID_FOG;
  leaf->vertex_array = batch_gpu.create_vertex_array(program, leaf->vertex_buffer, 0, &vertex_layouts[4]);
  return leaf;
}

// Joins the working list pairwise, always the pair whose union has the smallest ground perimeter.
WireNode* join_nodes(std::vector<WireNode*>& list) {
  while (list.size() > 1) {
    size_t best_i = 0, best_j = 1;
    float best = std::numeric_limits<float>::max();
    for (size_t i = 0; i < list.size(); ++i) {
      for (size_t j = i + 1; j < list.size(); ++j) {
        float p = perimeter(list[i], list[j]);
        if (p < best) {
          best = p;
          best_i = i;
          best_j = j;
        }
      }
    }
    WireNode* parent = empty_box_node();
    parent->first = list[best_i];
    parent->second = list[best_j];
    grow_box(parent, parent->first->min, parent->first->max);
    grow_box(parent, parent->second->min, parent->second->max);
    const size_t count = list.size();
    // Filling best_j first matters when best_j is count - 2: the last node then passes through
    // that slot into best_i. With five nodes and the pair 1 and 3, the list becomes 0, 4, 2,
    // parent.
    list[best_j] = list[count - 1];
    list[best_i] = list[count - 2];
    list[count - 2] = parent;
    list.pop_back();
  }
  return list[0];
}

}  // namespace

WireNode* model_build_wire_batch(int cell_size, const MicroVector<Point4>* wires, uint32_t count) {
  if (count == 0 || cell_size <= 0) return nullptr;
  const auto s = static_cast<uint32_t>(cell_size);
  const uint32_t nx = area_width * 400 / s;
  const uint32_t ny = area_height * 400 / s;
  // grid_index subtracts 1 from the cell count, which would wrap around at zero.
  if (nx == 0 || ny == 0) return nullptr;

  const float inverse_cell = 0.5f / static_cast<float>(cell_size);
  std::vector<std::vector<uint32_t>> grid(static_cast<size_t>(nx) * ny);
  for (uint32_t w = 0; w < count; ++w) {
    // Without a whole triangle the bounds below would stay inside out, and a cell could yield a
    // leaf with no vertices.
    if (wires[w].size < 3) continue;
    float min_x = std::numeric_limits<float>::max(), min_y = min_x;
    float max_x = std::numeric_limits<float>::lowest(), max_y = max_x;
    for (const Point4& p : whole_triangles(wires[w])) {
      min_x = std::min(min_x, p.x);
      min_y = std::min(min_y, p.y);
      max_x = std::max(max_x, p.x);
      max_y = std::max(max_y, p.y);
    }
    uint32_t cx = grid_index(min_x + max_x, inverse_cell, nx);
    uint32_t cy = grid_index(min_y + max_y, inverse_cell, ny);
    grid[static_cast<size_t>(cy) * nx + cx].push_back(w);
  }
  std::vector<WireNode*> list;
  for (const std::vector<uint32_t>& members : grid)
    if (!members.empty()) list.push_back(make_leaf(wires, members));
  if (list.empty()) return nullptr;
  return join_nodes(list);
}

void model_draw_wire_batch(const WireNode* node) {
  // Recursion handles the first child and the loop moves on to the second. In a leaf both are
  // null, so the walk ends after its draw call.
  while (node && gfx_is_box_visible(node->min, node->max)) {
    if (node->vertex_array) {
      gfx_bind_vertex_array(node->vertex_array);
      gl.DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(node->vertex_count));
    }
    model_draw_wire_batch(node->first);
    node = node->second;
  }
}

void model_free_wire_batch(WireNode* node) {
  if (!node) return;
  batch_gpu.delete_vertex_array(&node->vertex_array);
  batch_gpu.delete_buffer(&node->vertex_buffer);
  // Children are deleted here, after their own subtrees are freed, because each call leaves its
  // own node alone.
  for (WireNode* child : {node->first, node->second}) {
    model_free_wire_batch(child);
    delete child;
  }
  node->first = nullptr;
  node->second = nullptr;
}
