#pragma once

#include "ui/geometry.h"

typedef struct _cairo_surface cairo_surface_t;

class View;
struct ViewLayer;
struct ViewPresentation;

// A view's own picture: its layer decorations (shadow, glow, background, gradient, border) and
// what its drawRect draws, at `scale` pixels per point. `rect` is the part of the view's plane it
// covers, relative to the bounds' top-left corner (shadows and glows reach outside the bounds).
struct ViewContentRaster {
  cairo_surface_t* surface = nullptr;  // premultiplied ARGB32; the caller destroys it
  Rect rect;
};

// Null surface when the view has nothing to draw at that size.
ViewContentRaster view_content_rasterise(View& view, const ViewPresentation& presentation, float scale);

// The layer's rounded rectangle in opaque white over the bounds (for clipping subviews).
ViewContentRaster view_clip_mask_rasterise(const ViewLayer& layer, Size size, float scale);

// Blurs the alpha of an A8 surface with three box passes of about `radius` pixels each way.
void alpha_surface_blur(cairo_surface_t* surface, int radius);
