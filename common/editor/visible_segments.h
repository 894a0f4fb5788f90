#pragma once

#include "common/geometry/rect.h"

// Refills the editor's visible segments: every segment, of every road with at least two points,
// whose footprint (its hill outline) overlaps the visible ground rectangle. The frame drawing calls
// it with the view's rectangle; the road hit tests only search what it found.
void editor_fill_visible_segments(const AxisBox& visible);
