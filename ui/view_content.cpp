/*
 * Paints a view's own picture with cairo, back to front: shadow, glow, then the content made of
 * background, gradient, drawRect output and border. The content is drawn first on its own surface,
 * because its alpha also shapes the glow; with nothing around it, that surface is handed back
 * directly. ViewLayer::outset sets how far the picture extends past the bounds, and shadow, glow
 * and content are shifted by it so that they line up. Shadow and glow take one route: an A8 mask
 * is blurred in place and a flat colour is painted through it.
 */
#include "ui/view_content.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "ui/graphics_context.h"
#include "ui/view.h"

namespace {

// One box pass along a line of `count` samples `step` apart.
void box_pass(uint8_t* line, int count, int step, int radius, std::vector<int>& scratch) {
  // The copy keeps the original samples, since the line is overwritten while the window still has
  // to subtract them.
  scratch.assign(static_cast<size_t>(count), 0);
  for (int i = 0; i < count; ++i) scratch[static_cast<size_t>(i)] = line[i * step];
  int window = 2 * radius + 1;
  int sum = 0;
  for (int i = -radius; i <= radius; ++i) sum += (i >= 0 && i < count) ? scratch[static_cast<size_t>(i)] : 0;
  for (int i = 0; i < count; ++i) {
    line[i * step] = static_cast<uint8_t>(sum / window);
    int out = i - radius, in = i + radius + 1;
    if (out >= 0) sum -= scratch[static_cast<size_t>(out)];
    if (in < count) sum += scratch[static_cast<size_t>(in)];
  }
}

// The layer's rounded rectangle of the bounds at the origin.
BezierPath layer_shape(const ViewLayer& layer, Size size) {
  return BezierPath::withRoundedRect(rect_make(0, 0, size.width, size.height), layer.cornerRadius,
                                     layer.maskedCorners);
}

// Paints the colour through the blurred alpha of `mask`.
void paint_blurred_mask(cairo_t* cr, cairo_surface_t* mask, int radius, const Color& color, float alpha) {
  alpha_surface_blur(mask, radius);
  cairo_set_source_rgba(cr, color.r, color.g, color.b, color.a * alpha);
  cairo_mask_surface(cr, mask, 0, 0);
}

}  // namespace

// The larger of the two reaches, rounded up. The default shadow values give 3 * 2 + 3 = 9 points,
// and a glow of radius 5 raises that to 10. Glow intensity is left out, so the picture keeps its
// size while an animation pulses it.
float ViewLayer::outset() const {
  float out = 0;
  if (hasShadow())
    out = shadowRadius * 2 + std::max(std::fabs(shadowOffset.width), std::fabs(shadowOffset.height));
  if (hasGlow()) out = std::max(out, glowRadius * 2);
  return std::ceil(out);
}

void alpha_surface_blur(cairo_surface_t* surface, int radius) {
  if (radius <= 0) return;
  cairo_surface_flush(surface);
  uint8_t* data = cairo_image_surface_get_data(surface);
  int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
  int stride = cairo_image_surface_get_stride(surface);
  // Three passes of this half-width spread alpha by 3 * box pixels: radius 6 gives box 3 and a
  // reach of 9, inside the 12 pixels that outset reserves.
  int box = std::max(1, radius / 2);
  std::vector<int> scratch;
  for (int pass = 0; pass < 3; ++pass) {
    for (int y = 0; y < h; ++y) box_pass(data + y * stride, w, 1, box, scratch);
    for (int x = 0; x < w; ++x) box_pass(data + x, h, stride, box, scratch);
  }
  cairo_surface_mark_dirty(surface);
}

ViewContentRaster view_clip_mask_rasterise(const ViewLayer& layer, Size size, float scale) {
  ViewContentRaster raster;
  raster.rect = rect_make(0, 0, size.width, size.height);
  int pw = static_cast<int>(std::ceil(size.width * scale)),
      ph = static_cast<int>(std::ceil(size.height * scale));
  if (pw <= 0 || ph <= 0) return raster;
  raster.surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pw, ph);
  cairo_t* cr = cairo_create(raster.surface);
  cairo_scale(cr, scale, scale);
  GraphicsContext gc(cr);
  gc.setFillColor(Color::rgba(1, 1, 1, 1));
  gc.addPath(layer_shape(layer, size));
  gc.fillPath();
  cairo_destroy(cr);
  cairo_surface_flush(raster.surface);
  return raster;
}

ViewContentRaster view_content_rasterise(View& view, const ViewPresentation& presentation, float scale) {
  const ViewLayer& layer = view.layer();
  Size size = presentation.bounds.size;
  float outset = layer.outset();
  ViewContentRaster raster;
  // A 100 x 50 view with an outset of 9 covers (-9, -9, 118, 68), which is 236 x 136 pixels at
  // scale 2.
  raster.rect = rect_make(-outset, -outset, size.width + 2 * outset, size.height + 2 * outset);
  int pw = static_cast<int>(std::ceil(raster.rect.size.width * scale));
  int ph = static_cast<int>(std::ceil(raster.rect.size.height * scale));
  if (pw <= 0 || ph <= 0) return raster;

  // The content itself: background, gradient, drawRect, border.
  int cw = static_cast<int>(std::ceil(size.width * scale)),
      ch = static_cast<int>(std::ceil(size.height * scale));
  // Stays null for empty bounds; the later steps test for that, because an outset can still make
  // the picture itself non-empty.
  cairo_surface_t* content = nullptr;
  if (cw > 0 && ch > 0) {
    content = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cw, ch);
    cairo_t* cr = cairo_create(content);
    cairo_scale(cr, scale, scale);
    GraphicsContext gc(cr);
    BezierPath shape = layer_shape(layer, size);
    Rect rect = rect_make(0, 0, size.width, size.height);
    if (layer.cornerRadius > 0) {
      gc.addPath(shape);
      gc.clip();
    }
    if (presentation.backgroundColor.a > 0) {
      gc.setFillColor(presentation.backgroundColor);
      gc.fillRect(rect);
    }
    const LayerGradient& g = layer.gradient;
    if (!g.colors.empty()) {
      gc.drawLinearGradient(g.colors, g.locations,
                            {g.startPoint.x * size.width, g.startPoint.y * size.height},
                            {g.endPoint.x * size.width, g.endPoint.y * size.height});
    }
    // Without clipping the content may reach past the rounded corners.
    if (layer.cornerRadius > 0 && !view.clipsToBounds()) cairo_reset_clip(cr);
    if (view.drawsContent()) {
      gc.saveGState();
      view.drawRect(gc, rect);
      gc.restoreGState();
    }
    if (layer.borderWidth > 0) {
      // The border lies inside the bounds, over the content.
      gc.beginPath();
      gc.addPath(shape);
      gc.clip();
      gc.addPath(shape);
      // A stroke is centred on its path and the clip cuts off the outer half, so a border of 2 is
      // stroked at 4 to show 2.
      gc.setLineWidth(layer.borderWidth * 2);
      gc.setStrokeColor(layer.borderColor);
      gc.setLineDash({});
      gc.strokePath();
    }
    cairo_destroy(cr);
  }

  const float glow = std::min(1.0f, view.presentationValue("glowIntensity", layer.glowIntensity));
  const bool glows = content && layer.hasGlow() && glow > 0;
  // With nothing around it the content is the picture: no second surface to clear and copy into.
  if (content && outset == 0 && pw == cw && ph == ch && !layer.hasShadow() && !glows) {
    // Ownership of content passes to the caller here, so it is not destroyed.
    cairo_surface_flush(content);
    raster.surface = content;
    return raster;
  }
  raster.surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pw, ph);
  cairo_t* cr = cairo_create(raster.surface);
  if (layer.hasShadow()) {
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, pw, ph);
    cairo_t* mcr = cairo_create(mask);
    cairo_scale(mcr, scale, scale);
    // Runs after the scale, so these shifts are in points; the bounds' origin sits outset inside
    // the surface.
    cairo_translate(mcr, outset + layer.shadowOffset.width, outset + layer.shadowOffset.height);
    GraphicsContext mask_gc(mcr);
    mask_gc.setFillColor(Color::rgba(0, 0, 0, 1));
    mask_gc.addPath(layer_shape(layer, size));
    mask_gc.fillPath();
    cairo_destroy(mcr);
    paint_blurred_mask(cr, mask, static_cast<int>(layer.shadowRadius * scale), layer.shadowColor,
                       layer.shadowOpacity);
    cairo_surface_destroy(mask);
  }
  // In pixels, because cr has no scale set: an outset of 9 at scale 2 shifts by 18.
  float offset = outset * scale;
  if (glows) {
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, pw, ph);
    cairo_t* mcr = cairo_create(mask);
    // An A8 target keeps only alpha, so the halo follows whatever the content painted, not the
    // layer's rectangle as the shadow does.
    cairo_set_source_surface(mcr, content, offset, offset);
    cairo_paint(mcr);
    cairo_destroy(mcr);
    paint_blurred_mask(cr, mask, static_cast<int>(layer.glowRadius * scale), layer.glowColor, glow);
    cairo_surface_destroy(mask);
  }
  if (content) {
    cairo_set_source_surface(cr, content, offset, offset);
    cairo_paint(cr);
    cairo_surface_destroy(content);
  }
  cairo_destroy(cr);
  cairo_surface_flush(raster.surface);
  return raster;
}
