#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "ui/geometry.h"

// The parts of a picture that can show anything, for drawing large pictures with wide clear areas
// (a logo's or a splatter's surroundings) without filling their clear pixels. The picture is cut
// into square cells of `cell` texels; a cell is left out when every texel within one texel of it is
// clear (all four bytes zero), so that no pixel it covers can blend in a neighbour's texel either.
// The kept cells come as rectangles in the picture's unit square (0 to 1 across and down), runs of a
// row joined and rows of equal runs joined; none at all when nothing can show; no list when no cell is
// left out (the whole picture is drawn). `pixels` are 32-bit texels, `stride` bytes a row.
std::optional<std::vector<Rect>> picture_shown_parts(const uint32_t* pixels, int width, int height,
                                                     int stride, int cell);

// `parts` (rectangles of the unit square) less what lies within `hidden` (of the same square), into
// `kept`: each part cut into at most four rectangles around the hidden one, their shared edges the
// same numbers so that no pixel between them is left out or drawn twice.
void picture_parts_without(const std::vector<Rect>& parts, const Rect& hidden, std::vector<Rect>& kept);
