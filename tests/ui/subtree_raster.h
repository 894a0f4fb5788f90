#pragma once

#include <cairo.h>

#include <memory>

#include "ui/ui_image.h"
#include "ui/view.h"
#include "ui/view_content.h"

// A view with its subviews drawn by Cairo alone, one pixel per point: each view's content at its
// frame's place (no transforms, no clipping), for tests that check what a widget's parts draw
// without a GL context.
inline void subtree_raster_paint(cairo_t* cr, View& view, float x, float y, float alpha) {
  ViewPresentation shown = view.presentation();
  alpha *= shown.alpha;
  if (view.isHidden() || alpha <= 0) return;
  ViewContentRaster own = view_content_rasterise(view, shown, 1);
  if (own.surface) {
    cairo_set_source_surface(cr, own.surface, x + own.rect.minX(), y + own.rect.minY());
    cairo_paint_with_alpha(cr, alpha);
    cairo_surface_destroy(own.surface);
  }
  for (const auto& sub : view.subviews()) {
    Rect frame = sub->frame();
    subtree_raster_paint(cr, *sub, x + frame.minX() - view.bounds().minX(),
                         y + frame.minY() - view.bounds().minY(), alpha);
  }
}

inline std::shared_ptr<UIImage> subtree_raster(View& view) {
  int w = static_cast<int>(view.bounds().size.width);
  int h = static_cast<int>(view.bounds().size.height);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(surface);
  subtree_raster_paint(cr, view, 0, 0, 1);
  cairo_destroy(cr);
  return UIImage::imageWithSurface(surface, 1);
}
