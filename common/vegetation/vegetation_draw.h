#pragma once

#include <memory>

#include "common/geometry/rect.h"

struct GlDrawable;

// The editor's forest drawing: every tree in view as one flat sprite showing its model rendered once
// from above into a 128 x 128 target (an impostor, one per tree model), with the sprites of the view
// cached until the view rectangle changes or the forest is edited. One draw call per tree model.

// Draws the trees of the view rectangle (world units) with the editor's camera and GL context
// current; view is the drawable the impostor targets bind again when they are left. A tree model
// without a foliage mesh cannot be pictured: it gets no impostor and its trees are not drawn.
void vegetation_draw_editor(const AxisBox& rect, const std::shared_ptr<GlDrawable>& view);
