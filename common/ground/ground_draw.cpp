/*
 * Draws the painted ground as textured quads plus masked blend quads that soften the border
 * towards neighbouring cells. For the editor each call gathers the visible cells' vertices from
 * the shared grid, surface by surface, and draws them from client memory. For the race the grid is
 * loaded once, its values become surface indices, the cells are merged into batches and the
 * per-cell arrays are released. Race drawing then pairs batch i with surface texture i, so it
 * needs that build before it.
 */
#include "common/ground/ground_draw.h"

#include <cmath>

#include "common/gfx/gfx_state.h"
#include "common/gfx/shader_programs.h"
#include "common/gfx/vertex_layout.h"
#include "common/ground/ground_grid.h"
#include "common/resources/daytime.h"
#include "common/resources/game_resources.h"
#include "common/resources/theme.h"
#include "common/resources/track_area.h"
#include "common/texture/texture_cache.h"
#include "platform/base/log.h"

namespace {

// Client-side vertices with no vertex array or array buffer bound.
template <typename Vertex>
void draw_client_triangles(const MicroVector<Vertex>& vertices, int layout) {
  // GL reads the vertices from vertices.data during the draw; a bound array buffer would turn that
  // address into an offset. The program has to be current already, as the layout is enabled at its
  // locations.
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
  const Theme& theme = res_require_current_theme("ground drawn");
  const GroundGrid& grid = ground_grid;
  // Inner corners stray up to 2.6 units from the regular grid, so an extra cell on each side
  // catches quads that lean into the view.
  const CellWindow window = {ground_clamp_inner(std::trunc(rect.min_x / kGroundCellSize) - 1.0f, grid.width),
                             ground_clamp_inner(std::trunc(rect.min_y / kGroundCellSize) - 1.0f, grid.height),
                             ground_clamp_inner(std::ceil(rect.max_x / kGroundCellSize) + 1.0f, grid.width),
                             ground_clamp_inner(std::ceil(rect.max_y / kGroundCellSize) + 1.0f, grid.height)};
  if (window.lo_x > window.hi_x || window.lo_y > window.hi_y) return;

  MicroVector<GroundQuadVertex> quads(&heap_allocator);
  MicroVector<GroundBlendVertex> blends(&heap_allocator);
  for (uint32_t surface = 0; surface < theme.surfaces.size; ++surface) {
    // Cells store the surface index plus one, 0 being unpainted: surface 2 is drawn from the cells
    // holding 3.
    const uint32_t value = surface + 1;
    uint32_t quad_count = 0;
    uint32_t blend_count = 0;
    for_each_cell(window, [&](uint32_t pos) {
      if (grid.cells[pos] != value) return;
      quad_count += kGroundQuadVertices;
      blend_count += static_cast<uint32_t>(grid.blend_counts[pos]);
    });
    if (!quad_count) continue;
    // Both vectors are reused, so the previous surface's vertices must go before this one's are
    // added.
    quads.clear();
    blends.clear();
    quads.reserve_exact(quad_count);
    blends.reserve_exact(blend_count);
    for_each_cell(window, [&](uint32_t pos) {
      if (grid.cells[pos] != value) return;
      for (uint32_t v = 0; v < kGroundQuadVertices; ++v)
        quads.append(grid.quads[kGroundQuadVertices * pos + v]);
      for (int32_t v = 0; v < grid.blend_counts[pos]; ++v)
        blends.append(grid.blends[kGroundBlendSlots * pos + v]);
    });

    gfx_bind_texture(texture_get(theme.surfaces[surface].texture, true, false)->texture);
    gfx_bind_texture_unit(1, decal_mask_texture);
    gfx_use_program(SHADER_DECAL);
    gfx_set_render_state(0);
    draw_client_triangles(quads, 1);
    if (blends.empty()) continue;
    // A cell blends only onto neighbours of lower value. Any quads those have were drawn in
    // earlier rounds of this loop, so the blend lands on top of them.
    gfx_set_render_state(BLEND_ALPHA);
    gfx_use_program(SHADER_DECAL_TRANSPARENT);
    draw_client_triangles(blends, 3);
  }
}

MicroVector<GroundBatch*> ground_build_race_mesh(int cell_size, const char* decals, ScratchArena* arena) {
  const Theme& theme = res_require_current_theme("ground drawn");
  ground_init(decals);
  GroundGrid& grid = ground_grid;
  const uint32_t surfaces = theme.surfaces.size;
  for (uint32_t row = 0; row < grid.height; ++row) {
    for (uint32_t col = 0; col < grid.width; ++col) {
      uint8_t& value = grid.cells[row * grid.width + col];
      // A value that names no surface of this theme (paint of another theme) shows the base ground,
      // as in the editor, instead of leaving a hole.
      if (value != 0 && value <= surfaces) {
        // From here on the cell holds the plain surface index: value 4 becomes 3. ground_init has
        // already compared neighbours and built blends with the old numbering.
        value = static_cast<uint8_t>(value - 1);
        continue;
      }
      ground_build_cell_quad(static_cast<int32_t>(col), static_cast<int32_t>(row));
      value = static_cast<uint8_t>(area_surface_index);
      // A value unknown to the theme may have got blends in ground_init; now that the cell shows
      // the base surface they are dropped.
      grid.blend_counts[row * grid.width + col] = 0;
    }
  }
  const GroundGridCells cells = {grid.cells.size, grid.cells.data, grid.quads.data, grid.blends.data,
                                 grid.blend_counts.data};
  MicroVector<GroundBatch*> batches(&heap_allocator);
  batches.reserve_exact(surfaces);
  for (uint32_t i = 0; i < surfaces; ++i) {
    GroundBatch* batch = new GroundBatch;
    model_build_ground_batch(batch, cell_size, cells, static_cast<uint8_t>(i), arena);
    // Empty batches are kept too, so that a batch's position stays the surface index used for
    // surface_textures.
    batches.append(batch);
    if (batch->quad_tree || batch->blend_tree) {
      grid.surface_textures[i] = texture_get(theme.surfaces[i].texture, true, false)->texture;
    }
  }
  grid.cells.destroy();
  grid.quads.destroy();
  grid.blends.destroy();
  grid.blend_counts.destroy();
  return batches;
}

void ground_draw_race(const MicroVector<GroundBatch*>& batches) {
  if (batches.empty()) return;
  const bool fog = current_weather == 2 || current_weather == 3;
  const uint32_t* textures = ground_grid.surface_textures.data;
  gfx_bind_texture_unit(1, decal_mask_texture);
  gfx_use_program(fog ? SHADER_DECAL_FOG : SHADER_DECAL);
  gfx_set_render_state(DEPTH_LESS);
  // All quads come before any blend, because unpainted cells now have quads on the base surface.
  // With base surface 4, a blend of surface 1 onto such a cell would be covered if surface 4's
  // quads were drawn after it.
  for (uint32_t i = 0; i < batches.size; ++i) {
    if (batches[i]->quad_tree) model_draw_ground_cells(batches[i], textures[i], batches[i]->quad_tree);
  }
  for (uint32_t i = 0; i < batches.size; ++i) {
    if (!batches[i]->blend_tree) continue;
    gfx_use_program(fog ? SHADER_DECAL_TRANSPARENT_FOG : SHADER_DECAL_TRANSPARENT);
    gfx_set_render_state(BLEND_ALPHA | DEPTH_LESS);
    model_draw_ground_layered_cells(batches[i], textures[i], batches[i]->blend_tree);
  }
}
