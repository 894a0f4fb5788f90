#pragma once

#include "common/geometry/rect.h"
#include "common/microstl/micro_vector.h"

// Drawing the painted ground of common/ground/ground_grid.h. The editor draws the painted cells of
// its view straight from the grid's per-cell quads and blend quads each frame; the race turns the
// whole grid into one ground batch per theme surface once at its track load and draws those. Main
// (GL) thread only.

struct GroundBatch;
struct ScratchArena;

// Draws the painted cells of the view rectangle (world units), one draw per theme surface for the
// quads and one for their blends over what lies below, with the unfogged decal programs. Unpainted
// cells and values that name no surface of the theme are not drawn. No current theme stops the
// program.
void ground_draw_editor(const AxisBox& rect);

// The race's ground of a "decals" text (null for none): loads the grid, gives every unpainted cell
// (and every cell whose value names no surface of the theme) its quad on the base surface, the outer
// ring reaching 52 units beyond the area, and merges the cells of each theme surface into a ground
// batch of cells of about cell_size (the race passes 200) on the arena. Returns one batch per theme
// surface, in theme order; the caller frees each with model_free_ground_batch and deletes it. The
// grid's per-cell arrays are released afterwards; only the surface textures stay for drawing. No
// current theme stops the program.
MicroVector<GroundBatch*> ground_build_race_mesh(int cell_size, const char* decals, ScratchArena* arena);

// Draws the batches with the race's camera: every surface's quads, then every surface's blends over
// them, with the fog twins of the programs in rain and fog. Writes no depth.
void ground_draw_race(const MicroVector<GroundBatch*>& batches);
