#pragma once

#include "common/geometry/rect.h"

// Drawing the painted ground of common/ground/ground_grid.h. The editor draws the painted cells of
// its view straight from the grid's per-cell quads and blend quads each frame. Main (GL) thread only.

// Draws the painted cells of the view rectangle (world units), one draw per theme surface for the
// quads and one for their blends over what lies below, with the unfogged decal programs. Unpainted
// cells and values that name no surface of the theme are not drawn. No current theme stops the
// program.
void ground_draw_editor(const AxisBox& rect);
