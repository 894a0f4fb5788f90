#include "common/ground/ground_draw.h"

#include <cmath>

#include "common/gfx/gfx_state.h"
#include "common/gfx/shader_programs.h"
#include "common/gfx/vertex_layout.h"
#include "common/ground/ground_grid.h"
#include "common/resources/game_resources.h"
#include "common/resources/theme.h"
#include "common/texture/texture_cache.h"
#include "platform/base/log.h"

namespace {

const Theme& theme_in_use() {
  if (!current_theme) FATAL("ground drawn without a current theme");
  return *current_theme;
}

// Client-side vertices with no vertex array or array buffer bound.
template <typename Vertex>
void draw_client_triangles(const MicroVector<Vertex>& vertices, int layout) {
  gfx_bind_vertex_array(0);
  gfx_bind_array_buffer(0);
  gfx_enable_vertex_layout(vertices.data, &vertex_layouts[layout]);
  gl.DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size));
  gfx_disable_vertex_layout(&vertex_layouts[layout]);
}

struct CellWindow {
  int32_t lo_x, lo_y, hi_x, hi_y;
};

template <typename Visit>
void for_each_cell(const CellWindow& window, Visit visit) {
  for (int32_t row = window.lo_y; row <= window.hi_y; ++row) {
    for (int32_t col = window.lo_x; col <= window.hi_x; ++col) {
      visit(static_cast<uint32_t>(row) * ground_grid.width + static_cast<uint32_t>(col));
    }
  }
}

}  // namespace

void ground_draw_editor(const AxisBox& rect) {
  const Theme& theme = theme_in_use();
  const GroundGrid& grid = ground_grid;
  const CellWindow window = {ground_clamp_inner(std::trunc(rect.min_x / kGroundCellSize) - 1.0f, grid.width),
                             ground_clamp_inner(std::trunc(rect.min_y / kGroundCellSize) - 1.0f, grid.height),
                             ground_clamp_inner(std::ceil(rect.max_x / kGroundCellSize) + 1.0f, grid.width),
                             ground_clamp_inner(std::ceil(rect.max_y / kGroundCellSize) + 1.0f, grid.height)};
  if (window.lo_x > window.hi_x || window.lo_y > window.hi_y) return;

  MicroVector<GroundVertex> quads(&heap_allocator);
  MicroVector<GroundBlendVertex> blends(&heap_allocator);
  for (uint32_t surface = 0; surface < theme.surfaces.size; ++surface) {
    const uint32_t value = surface + 1;
    uint32_t quad_count = 0;
    uint32_t blend_count = 0;
    for_each_cell(window, [&](uint32_t pos) {
      if (grid.cells[pos] != value) return;
      quad_count += kGroundQuadVertices;
      blend_count += static_cast<uint32_t>(grid.blend_counts[pos]);
    });
    if (!quad_count) continue;
    quads.clear();
    blends.clear();
    quads.reserve_exact(quad_count);
    blends.reserve_exact(blend_count);
    for_each_cell(window, [&](uint32_t pos) {
      if (grid.cells[pos] != value) return;
      for (int v = 0; v < kGroundQuadVertices; ++v) quads.append(grid.quads[kGroundQuadVertices * pos + v]);
      for (int32_t v = 0; v < grid.blend_counts[pos]; ++v)
        blends.append(grid.blends[kGroundBlendVertices * pos + v]);
    });

    gfx_bind_texture(texture_get(theme.surfaces[surface].texture, true, false)->texture);
    gfx_bind_texture_unit(1, decal_mask_texture);
    gfx_use_program(SHADER_DECAL);
    gfx_set_render_state(0);
    draw_client_triangles(quads, 1);
    if (blends.empty()) continue;
    gfx_set_render_state(BLEND_ALPHA);
    gfx_use_program(SHADER_DECAL_TRANSPARENT);
    draw_client_triangles(blends, 3);
  }
}
