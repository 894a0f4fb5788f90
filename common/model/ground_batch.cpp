/*
 * Gathers the grid cells of one ground surface into two sets of culled cells, one for plain quads
 * and one for blend vertices. Each set has its own tree and buffers, so the two can be drawn
 * separately with different programs and textures. Building empties the batch first, then fills
 * both sets from a single pass over the grid.
 */
#include "common/model/ground_batch.h"

#include <algorithm>
#include <vector>

#include "common/gfx/vertex_layout.h"
#include "common/resources/daytime.h"

namespace {

constexpr uint32_t kGroundWeightLimit = 65536;

// The quad's corners are its vertices 0, 1, 2 and 4 (3 and 5 repeat 0 and 2).
AxisBox quad_bounds(const GroundQuadVertex* quad) {
  AxisBox box = {quad[0].x, quad[0].y, quad[0].x, quad[0].y};
  for (int k : {1, 2, 4}) box = geom_box_with_point(box, quad[k].x, quad[k].y);
  return box;
}

// Needs at least one vertex, since the box starts from vertices[0]; the build skips grid cells
// with none in use.
AxisBox blend_bounds(const GroundBlendVertex* vertices, uint32_t count) {
  AxisBox box = {vertices[0].x, vertices[0].y, vertices[0].x, vertices[0].y};
  for (uint32_t k = 1; k < count; ++k) box = geom_box_with_point(box, vertices[k].x, vertices[k].y);
  return box;
}

}  // namespace

void model_build_ground_batch(GroundBatch* batch, int cell_size, const GroundGridCells& grid,
                              uint8_t surface_index, ScratchArena* arena) {
  model_free_ground_batch(batch);
  std::vector<BatchItem<GroundQuadVertex>> quads;
  std::vector<BatchItem<GroundBlendVertex>> blends;
  for (uint32_t p = 0; p < grid.count; ++p) {
    if (grid.cells[p] != surface_index) continue;
    const GroundQuadVertex* quad = grid.quads + kGroundQuadVertices * p;
    quads.push_back({quad, kGroundQuadVertices, quad_bounds(quad), 0.0f});
    // The clamp keeps the read within the grid cell's own slots: a count of 60 gives 48, while 0
    // or -1 leaves the quad without blends. The comparison stays signed so that a negative count
    // is not taken for a huge one.
    const int32_t in_use = std::min(grid.blend_counts[p], static_cast<int32_t>(kGroundBlendSlots));
    if (in_use <= 0) continue;
    const GroundBlendVertex* blend = grid.blends + kGroundBlendSlots * p;
    const auto count = static_cast<uint32_t>(in_use);
    blends.push_back({blend, count, blend_bounds(blend, count), 0.0f});
  }
  // The weather is read once per build and decides which program each set's cells are assembled
  // for.
  const bool clear = current_weather == 1;
  batch_assemble_cells(&batch->quad_cells, &batch->quad_tree, &batch->quad_buffers, cell_size,
                       kGroundWeightLimit, quads.data(), static_cast<uint32_t>(quads.size()), false,
                       clear ? SHADER_DECAL : SHADER_DECAL_FOG, &vertex_layouts[1], arena);
  batch_assemble_cells(&batch->blend_cells, &batch->blend_tree, &batch->blend_buffers, cell_size,
                       kGroundWeightLimit, blends.data(), static_cast<uint32_t>(blends.size()), false,
                       clear ? SHADER_DECAL_TRANSPARENT : SHADER_DECAL_TRANSPARENT_FOG, &vertex_layouts[3],
                       arena);
}

void model_draw_ground_cells(GroundBatch* batch, GLuint texture, CellTreeNode* node) {
  // Needs the quad tree: a node's cell index counts within its own set, so a node of the blend
  // tree would select the wrong cells.
  batch_draw_flat_cells(batch->quad_cells, &batch->quad_buffers, node, &texture);
}

void model_draw_ground_layered_cells(GroundBatch* batch, GLuint texture, CellTreeNode* node) {
  batch_draw_flat_cells(batch->blend_cells, &batch->blend_buffers, node, &texture);
}

void model_free_ground_batch(GroundBatch* batch) {
  batch_free_cells(&batch->quad_cells, &batch->quad_tree, &batch->quad_buffers);
  batch_free_cells(&batch->blend_cells, &batch->blend_tree, &batch->blend_buffers);
}
