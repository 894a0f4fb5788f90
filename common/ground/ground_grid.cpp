/*
 * Keeps the shared grid of ground cells and the geometry made from it. ground_init sizes the
 * arrays, unpacks the saved cells and rebuilds them; a painted inner cell gets a quad with
 * jittered corners and blend quads over its lower-valued neighbours. Painting or choosing another
 * base surface changes cell values and then rebuilds the cells whose geometry depends on them.
 * Corners are computed from their grid indices alone, so the saved text holds only cell values,
 * and encoding packs those back the way they were read.
 */
#include "common/ground/ground_grid.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "common/gfx/gfx_state.h"
#include "common/gfx/shader_programs.h"
#include "common/resources/theme.h"
#include "common/resources/track_area.h"
#include "common/texture/texture_cache.h"
#include "common/utils/cell_grid.h"
#include "common/utils/codecs.h"
#include "platform/base/log.h"

GroundGrid ground_grid;

namespace {

constexpr float kOuterMargin = 52.0f;
// A cell is saved in four bits.
constexpr uint8_t kGroundMaxValue = 15;
constexpr float kCornerShift = 2.6f;
// 65535 x this = 5.2: an inner corner moves up to 2.6 units either way.
constexpr float kJitterStep = 7.934691e-5f;
// A blend quad covers the part of the neighbour within 0.7 of the shared edge or corner.
constexpr float kBlendReach = 0.7f;
constexpr float kBlendStart = 0.3f;
constexpr float kThird = 1.0f / 3.0f;
constexpr float kTwoThirds = 2.0f / 3.0f;

// The eight neighbours of a cell in blend-type order.
constexpr int32_t kNeighbourOffsets[8][2] = {{-1, 1}, {0, 1},   {1, 1},  {-1, 0},
                                             {1, 0},  {-1, -1}, {0, -1}, {1, -1}};

// Relies on 32-bit unsigned arithmetic wrapping. Saved grids hold only cell values, so a change
// here would move the inner corners of existing ground.
uint32_t corner_hash_step(uint32_t a) {
  a = a + 0x479AB41Du + (a << 8);
  a = (a ^ 0xE4AA10CEu) ^ (a >> 5);
  a = a + 0x9942F0A6u - (a << 14);
  a = (a ^ 0x5AEDD67Du) ^ (a >> 3);
  a = a + 0x17BEA992u + (a << 7);
  return a;
}

uint32_t corner_hash(uint32_t i, uint32_t j) {
  uint32_t h = corner_hash_step(i);
  return h ^ (corner_hash_step(j) + 0x9E3779B9u + (h << 6) + (h >> 2));
}

// A row of count cells has corners 0 to count. The two end ones sit a fixed 52 units outside the
// area; an inner one starts 2.6 below its regular place and gains up to 5.2, so jitter 0 gives
// -2.6 and 65535 gives +2.6.
float corner_coordinate(uint32_t index, uint32_t count, uint32_t area_cells, uint32_t jitter) {
  if (index == 0) return -kOuterMargin;
  if (index == count) return static_cast<float>(area_cells * 400u) + kOuterMargin;
  float base = static_cast<float>(kGroundCellSize * index) - kCornerShift;
  return std::fma(static_cast<float>(jitter), kJitterStep, base);
}

// Whole cells to subtract from texture coordinates: corners at 12.8 and 13.1 cells give 12,
// leaving 0.8 and 1.1. As only a whole number is removed, a repeating texture still lines up with
// the next cell's.
float texture_origin(float a, float b) {
  return std::min(std::floor(a / kGroundCellSize), std::floor(b / kGroundCellSize));
}

Vec2 lerp(Vec2 p, Vec2 q, float k) { return {p.x + (q.x - p.x) * k, p.y + (q.y - p.y) * k}; }

// An inner cell has all eight neighbours inside the grid, which lets ground_rebuild_cell look them
// up without a bounds check.
bool is_inner_cell(int32_t col, int32_t row) {
  return row > 0 && col > 0 && col < static_cast<int32_t>(ground_grid.width) - 1 &&
         row < static_cast<int32_t>(ground_grid.height) - 1;
}

void rebuild_all_cells() {
  for (uint32_t row = 0; row < ground_grid.height; ++row) {
    for (uint32_t col = 0; col < ground_grid.width; ++col) {
      ground_rebuild_cell(static_cast<int32_t>(col), static_cast<int32_t>(row));
    }
  }
}

void bind_base_surface(const Theme& theme) {
  if (area_surface_index < 0 || static_cast<uint32_t>(area_surface_index) >= theme.surfaces.size) {
    FATAL("area surface %d is not a surface of theme %s", area_surface_index, theme.name);
  }
  gfx_bind_texture_unit(2, texture_get(theme.surfaces[area_surface_index].texture, true, false)->texture);
}

// The corners of cell (col, row): A = (col, row), B = (col + 1, row), C = (col + 1, row + 1),
// D = (col, row + 1).
struct CellCorners {
  Vec2 a, b, c, d;
};

// Cells sharing a corner pass the same indices for it and get the same point, which leaves no gap
// between their jittered quads.
CellCorners cell_corners(int32_t col, int32_t row) {
  const uint32_t c = static_cast<uint32_t>(col);
  const uint32_t r = static_cast<uint32_t>(row);
  return {ground_corner_position(c, r), ground_corner_position(c + 1, r),
          ground_corner_position(c + 1, r + 1), ground_corner_position(c, r + 1)};
}

}  // namespace

std::optional<ByteBuffer> ground_decode_decals(const char* decals, uint32_t width, uint32_t height) {
  std::optional<ByteBuffer> stream = utils_base64_decode(decals);
  if (!stream) {
    LOG("ground: \"decals\" is not base64, the ground is read unpainted");
    return std::nullopt;
  }
  // Two cells a byte: 100 x 50 cells make 2500 bytes. Callers read that many without a check of
  // their own, hence the exact length test below.
  const int32_t expected = static_cast<int32_t>(width * height / 2);
  std::optional<ByteBuffer> payload = utils_inflate_buffer(*stream, expected, expected);
  if (!payload || payload->length != expected) {
    LOG("ground: \"decals\" does not hold the %d bytes of a %u x %u grid, the ground is read unpainted",
        expected, width, height);
    return std::nullopt;
  }
  return payload;
}

int32_t ground_clamp_inner(float a, uint32_t n) {
  const float high = static_cast<float>(n) - 2.0f;
  // Written as a negation so that a NaN also ends up at 1 instead of reaching the cast. For n =
  // 100, 0.4 gives 1, 42.9 gives 42 and 99 gives 98.
  if (!(a >= 1.0f)) return 1;
  if (a > high) return static_cast<int32_t>(n) - 2;
  return static_cast<int32_t>(a);
}

// One hash serves both axes, the low 16 bits for x and the high 16 for y. The grid's size must be
// set first, as it decides which corners are outer ones.
Vec2 ground_corner_position(uint32_t i, uint32_t j) {
  uint32_t h = corner_hash(i, j);
  return {corner_coordinate(i, ground_grid.width, area_width, h & 0xFFFFu),
          corner_coordinate(j, ground_grid.height, area_height, h >> 16)};
}

// Here col and row name the neighbour the quad lies on, not the painted cell; type says where that
// neighbour is as seen from the painted one. Type 4, one column up, takes f from 0 to 0.7, the
// side touching the painted cell, and all of g, with mu from 2/3 to 1 and mv from 1/3 to 2/3. mv
// runs against y, so a neighbour one row up takes mv 0 to 1/3.
void ground_build_blend_quad(uint32_t type, GroundBlendVertex* destination, int32_t col, int32_t row) {
  const CellCorners k = cell_corners(col, row);
  // The column of the neighbour around the painted cell picks the f range and the mask column; its
  // row the g range and the mask row.
  const int32_t dx = kNeighbourOffsets[type][0];
  const int32_t dy = kNeighbourOffsets[type][1];
  const float fa = dx < 0 ? kBlendStart : 0.0f;
  const float fb = dx > 0 ? kBlendReach : 1.0f;
  const float ga = dy < 0 ? kBlendStart : 0.0f;
  const float gb = dy > 0 ? kBlendReach : 1.0f;
  const float mu_lo = dx < 0 ? 0.0f : dx == 0 ? kThird : kTwoThirds;
  const float mu_hi = dx < 0 ? kThird : dx == 0 ? kTwoThirds : 1.0f;
  const float mv_lo = dy > 0 ? 0.0f : dy == 0 ? kThird : kTwoThirds;
  const float mv_hi = dy > 0 ? kThird : dy == 0 ? kTwoThirds : 1.0f;
  auto at = [&](float f, float g) { return lerp(lerp(k.a, k.b, f), lerp(k.d, k.c, f), g); };
  const Vec2 p0 = at(fa, ga);
  const Vec2 p1 = at(fb, ga);
  const Vec2 p2 = at(fb, gb);
  const Vec2 p4 = at(fa, gb);
  const float ox = texture_origin(p0.x, p4.x);
  const float oy = texture_origin(p0.y, p1.y);
  auto vertex = [&](Vec2 p, float mu, float mv) {
    return GroundBlendVertex{p.x, p.y, p.x / kGroundCellSize - ox, p.y / kGroundCellSize - oy, mu, mv};
  };
  destination[0] = vertex(p0, mu_lo, mv_hi);
  destination[1] = vertex(p1, mu_hi, mv_hi);
  destination[2] = vertex(p2, mu_hi, mv_lo);
  destination[3] = destination[2];
  destination[4] = vertex(p4, mu_lo, mv_lo);
  destination[5] = destination[0];
}

// Works for outer cells too and ignores the cell's value; ground_build_race_mesh uses it for cells
// that ground_rebuild_cell passes over.
void ground_build_cell_quad(int32_t col, int32_t row) {
  const auto [a, b, cc, d] = cell_corners(col, row);
  const float ox = texture_origin(a.x, d.x);
  const float oy = texture_origin(a.y, b.y);
  auto vertex = [&](Vec2 p) {
    return GroundQuadVertex{p.x, p.y, p.x / kGroundCellSize - ox, p.y / kGroundCellSize - oy};
  };
  const uint32_t pos = static_cast<uint32_t>(row) * ground_grid.width + static_cast<uint32_t>(col);
  GroundQuadVertex* quad = &ground_grid.quads[kGroundQuadVertices * pos];
  quad[0] = vertex(a);
  quad[1] = vertex(b);
  quad[2] = vertex(cc);
  quad[3] = quad[2];
  quad[4] = vertex(d);
  quad[5] = quad[0];
}

void ground_rebuild_cell(int32_t col, int32_t row) {
  GroundGrid& grid = ground_grid;
  const uint32_t pos = static_cast<uint32_t>(row) * grid.width + static_cast<uint32_t>(col);
  // Reset before the early return, so that a cell just cleared loses its blends. Its old quad
  // stays in the array, but the editor skips value 0 and the race builds a new one.
  grid.blend_counts[pos] = 0;
  if (!is_inner_cell(col, row) || grid.cells[pos] == 0) return;
  ground_build_cell_quad(col, row);
  for (uint32_t type = 0; type < 8; ++type) {
    const int32_t nc = col + kNeighbourOffsets[type][0];
    const int32_t nr = row + kNeighbourOffsets[type][1];
    // Of two neighbours only the higher value blends onto the lower. A cell of 3 beside 0, 3 and 5
    // blends onto the 0 alone.
    if (grid.cells[static_cast<uint32_t>(nr) * grid.width + static_cast<uint32_t>(nc)] >= grid.cells[pos])
      continue;
    // Blends are packed from the front of the cell's slots, so blend_counts tells how many leading
    // vertices are valid.
    ground_build_blend_quad(type, &grid.blends[kGroundBlendSlots * pos + grid.blend_counts[pos]], nc, nr);
    grid.blend_counts[pos] += static_cast<int32_t>(kGroundQuadVertices);
  }
}

void ground_init(const char* decals) {
  const Theme& theme = res_require_current_theme("ground grid used");
  GroundGrid& grid = ground_grid;
  grid.width = area_width * kGroundCellsPerAreaCell;
  grid.height = area_height * kGroundCellsPerAreaCell;
  const uint32_t count = grid.width * grid.height;
  grid.cells.resize_exact(count);
  grid.quads.resize_exact(kGroundQuadVertices * count);
  grid.blends.resize_exact(kGroundBlendSlots * count);
  grid.blend_counts.resize_exact(count);
  // Without a payload no cell is rebuilt below, so the counts have to be zeroed here.
  for (int32_t& blend_count : grid.blend_counts) blend_count = 0;

  std::optional<ByteBuffer> payload;
  if (decals) payload = ground_decode_decals(decals, grid.width, grid.height);
  if (payload) {
    for (uint32_t k = 0; k < count / 2; ++k) {
      // Low nibble first: byte 0x52 gives 2, then 5.
      grid.cells[2 * k] = payload->data[k] & 0x0F;
      grid.cells[2 * k + 1] = payload->data[k] >> 4;
    }
    for (uint32_t row = 0; row < grid.height; ++row) {
      for (uint32_t col = 0; col < grid.width; ++col) {
        if (!is_inner_cell(static_cast<int32_t>(col), static_cast<int32_t>(row)))
          grid.cells[row * grid.width + col] = 0;
      }
    }
    // Only after the last cell is read, because a cell's blends depend on neighbours that come
    // later in the payload.
    rebuild_all_cells();
  } else if (count) {
    std::memset(grid.cells.data, 0, count);
  }

  bind_base_surface(theme);
  grid.surface_textures.resize_exact(theme.surfaces.size);
  for (uint32_t& texture : grid.surface_textures) texture = 0;
}

void ground_paint_at(Vec2 point, uint8_t value) {
  if (value > kGroundMaxValue) {
    LOG("ground: value %u does not fit a cell of the decals (at most %u), not painted", value,
        kGroundMaxValue);
    return;
  }
  GroundGrid& grid = ground_grid;
  const float qx = point.x / kGroundCellSize;
  const float qy = point.y / kGroundCellSize;
  // Candidate cells around the point, clamped to the inner ones: at 10.3 cells the range is 8 to
  // 13. A point outside the area thus paints the nearest inner cell.
  const int32_t lo_x = ground_clamp_inner(std::trunc(qx - 1.0f) - 1.0f, grid.width);
  const int32_t hi_x = ground_clamp_inner(std::ceil(qx + 1.0f) + 1.0f, grid.width);
  const int32_t lo_y = ground_clamp_inner(std::trunc(qy - 1.0f) - 1.0f, grid.height);
  const int32_t hi_y = ground_clamp_inner(std::ceil(qy + 1.0f) + 1.0f, grid.height);
  int32_t col = lo_x;
  int32_t row = lo_y;
  float best = FLT_MAX;
  for (int32_t r = lo_y; r <= hi_y; ++r) {
    for (int32_t c = lo_x; c <= hi_x; ++c) {
      // Distances go to the regular cell centres, without the corner jitter; on a tie the first
      // cell found, lower row and then lower column, is kept.
      const float dx = static_cast<float>(kGroundCellSize * c + 4) - point.x;
      const float dy = static_cast<float>(kGroundCellSize * r + 4) - point.y;
      const float distance = std::sqrt(dx * dx + dy * dy);
      if (distance < best) {
        best = distance;
        col = c;
        row = r;
      }
    }
  }
  // Paint of the base surface is stored as unpainted: with area_surface_index 2, value 3 becomes
  // 0.
  const uint8_t stored = static_cast<int32_t>(value) - 1 == area_surface_index ? 0 : value;
  uint8_t& cell = grid.cells[static_cast<uint32_t>(row) * grid.width + static_cast<uint32_t>(col)];
  if (cell == stored) return;
  cell = stored;
  ground_rebuild_cell(col, row);
  // The new value can add or remove the neighbours' blends onto this cell; cells two steps away
  // are unaffected.
  for (const auto& offset : kNeighbourOffsets) ground_rebuild_cell(col + offset[0], row + offset[1]);
}

void ground_select_surface(const char* name) {
  const Theme& theme = res_require_current_theme("ground grid used");
  const int32_t index = res_find_surface(theme, name);
  if (index < 0) {
    LOG("theme %s has no surface \"%s\", the area surface stays %d", theme.name, name ? name : "",
        area_surface_index);
    return;
  }
  area_surface_index = index;
  bool cleared = false;
  // Cells painted with the new base surface become unpainted, matching what ground_paint_at
  // stores.
  for (uint8_t& cell : ground_grid.cells) {
    if (cell == index + 1) {
      cell = 0;
      cleared = true;
    }
  }
  // Geometry depends on cell values, not on the base surface, so a change of base alone needs no
  // rebuild.
  if (cleared) rebuild_all_cells();
  bind_base_surface(theme);
}

namespace {

// Cells two a byte (low nibble first), deflated, in base64.
std::string encode_cells(const uint8_t* cells, uint32_t count) {
  const uint32_t payload_bytes = count / 2;
  ByteBuffer payload = byte_buffer_make(static_cast<int32_t>(payload_bytes));
  for (uint32_t k = 0; k < payload_bytes; ++k) {
    payload.data[k] = static_cast<uint8_t>((cells[2 * k] & 0x0F) | (cells[2 * k + 1] << 4));
  }
  payload.length = static_cast<int32_t>(payload_bytes);
  return utils_base64_encode(utils_deflate_buffer(payload));
}

}  // namespace

// Call it while the cells still hold painted values; ground_build_race_mesh renumbers and then
// releases them.
std::string ground_encode_grid() { return encode_cells(ground_grid.cells.data, ground_grid.cells.size); }

// Works on the text alone and leaves the live grid untouched. The old size must be the one the
// text was saved with, since the decoded length is tested against it.
std::optional<std::string> ground_resize_decals(const char* decals, uint32_t area_w, uint32_t area_h,
                                                uint32_t new_area_w, uint32_t new_area_h) {
  const uint32_t width = area_w * kGroundCellsPerAreaCell, height = area_h * kGroundCellsPerAreaCell;
  std::optional<ByteBuffer> payload = ground_decode_decals(decals, width, height);
  if (!payload) return std::nullopt;
  std::vector<uint8_t> cells(static_cast<size_t>(width) * height);
  for (uint32_t k = 0; k < cells.size() / 2; ++k) {
    cells[2 * k] = payload->data[k] & 0x0F;
    cells[2 * k + 1] = payload->data[k] >> 4;
  }
  const uint32_t new_width = new_area_w * kGroundCellsPerAreaCell,
                 new_height = new_area_h * kGroundCellsPerAreaCell;
  const std::vector<uint8_t> resized = utils_resize_cell_grid(cells, width, height, new_width, new_height);
  return encode_cells(resized.data(), new_width * new_height);
}

// Releases surface_textures as well, which ground_draw_race reads, so race drawing has to end
// first.
void ground_destroy() {
  GroundGrid& grid = ground_grid;
  grid.width = 0;
  grid.height = 0;
  grid.cells.destroy();
  grid.surface_textures.destroy();
  grid.quads.destroy();
  grid.blends.destroy();
  grid.blend_counts.destroy();
}
