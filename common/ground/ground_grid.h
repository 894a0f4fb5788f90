#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "common/geometry/vec2.h"
#include "common/microstl/micro_vector.h"
#include "common/model/ground_batch.h"
#include "common/utils/byte_buffer.h"

// The painted ground of a track: a grid of 8 x 8 world-unit cells over the track area with one
// surface value per cell, its "decals" text, and each painted cell's jittered quad and the soft-edged
// blend quads it spills into lower neighbours. The editor paints it; the race turns it into ground
// batches once (common/ground/ground_draw.h). Module state, main (GL) thread only.

constexpr int kGroundCellSize = 8;
// Grid cells along one 400-unit cell of the track area.
constexpr uint32_t kGroundCellsPerAreaCell = 400 / kGroundCellSize;

// Cell (col, row) is element row x width + col and covers x from 8 col and y from 8 row, before
// jitter. In the editor a value v of 1 to 15 is theme surface v - 1 painted over the base surface
// (area_surface_index), 0 is unpainted; after ground_build_race_mesh every value is a surface index.
// The outer ring of cells is never painted.
struct GroundGrid {
  uint32_t width;   // cells per row: area_width x 50
  uint32_t height;  // rows: area_height x 50
  MicroVector<uint8_t> cells;
  MicroVector<uint32_t> surface_textures;  // GL name per theme surface (race drawing)
  MicroVector<GroundQuadVertex> quads;     // 6 per cell
  MicroVector<GroundBlendVertex> blends;   // 48 per cell
  MicroVector<int32_t> blend_counts;       // blend vertices in use per cell, a multiple of 6
};

extern GroundGrid ground_grid;

// The jittered position of grid corner (i, j), i from 0 to width and j from 0 to height: inner
// corners move up to 2.6 units each way by a fixed hash of (i, j); the outer corners lie 52 units
// beyond the area. Reads the grid's size and the track area.
Vec2 ground_corner_position(uint32_t i, uint32_t j);

// A cell index a of one axis of n cells (a whole number held in a float) clamped to the inner cells,
// 1 to n - 2; not a number gives 1.
int32_t ground_clamp_inner(float a, uint32_t n);

// The payload of a "decals" text for a grid of width x height cells (two cells a byte), or none
// (logged) when it does not decode to exactly that size.
std::optional<ByteBuffer> ground_decode_decals(const char* decals, uint32_t width, uint32_t height);

// Sizes the grid from the track area and loads a "decals" text (null for none). A text that does
// not decode to exactly the grid's payload (empty, damaged or made for another area) is logged and
// read as an unpainted grid; values in the outer ring become 0. Then binds the base surface's texture
// on unit 2 for the rough_hill program. The vectors grow to the grid's size and never shrink here, so
// memory follows the area size alone. No current theme stops the program.
void ground_init(const char* decals);

// Writes the jittered quad of cell (col, row), any cell including the outer ring, into quads.
void ground_build_cell_quad(int32_t col, int32_t row);

// Rebuilds the quad and blend quads of cell (col, row); nothing for unpainted and outer-ring cells.
void ground_rebuild_cell(int32_t col, int32_t row);

// Writes the six vertices of the blend quad of type 0 to 7 (the neighbour's place around the painted
// cell: 0 up-left, 1 up, 2 up-right, 3 left, 4 right, 5 down-left, 6 down, 7 down-right) into the
// neighbour cell (col, row).
void ground_build_blend_quad(uint32_t type, GroundBlendVertex* destination, int32_t col, int32_t row);

// The editor's ground brush: stores value (0 erases, else theme surface index + 1) in the inner cell
// whose centre is nearest to point and rebuilds it and its eight neighbours. Painting the base
// surface erases; painting the value a cell already holds changes nothing. A value above 15 does not
// fit the "decals" text and is logged and refused.
void ground_paint_at(Vec2 point, uint8_t value);

// Makes the theme surface of that name the base surface, clears the cells painted with it and binds
// its texture on unit 2. A name the theme lacks is logged and keeps the previous base surface.
void ground_select_surface(const char* name);

// The grid's "decals" text: cells two per byte (low nibble first), deflated, in base64.
std::string ground_encode_grid();

// The "decals" text of a grid made for an area of area_w x area_h 400-unit cells, remade for an area of
// new_area_w x new_area_h: every cell keeps its place on the ground, new cells are unpainted. No
// value when the text does not decode at the old size.
std::optional<std::string> ground_resize_decals(const char* decals, uint32_t area_w, uint32_t area_h,
                                                uint32_t new_area_w, uint32_t new_area_h);

// The editor's and the race's teardown: frees the cells, quads, blends and surface texture names; the
// grid is left 0 x 0 until the next ground_init.
void ground_destroy();
