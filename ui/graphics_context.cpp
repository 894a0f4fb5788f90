/*
 * Draws paths, gradients and images through one cairo context, which holds the transform, clip,
 * line style and current path. Path calls append to that path until a fill, stroke or clip
 * consumes it, while the rectangle and ellipse shortcuts start a path of their own. Colours reach
 * cairo only at the moment of painting, multiplied by the context's alpha. Images go through a
 * helper that stretches one piece at a time, either the whole picture or the nine parts that cap
 * insets cut it into.
 */
#include "ui/graphics_context.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace {

// Draws the image pixels (sx, sy, sw, sh) into (dx, dy, dw, dh) of the current user space. The
// piece's own edge pixels pad it, so a stretched piece never blends in its neighbours.
void draw_image_piece(cairo_t* cr, cairo_surface_t* surface, float sx, float sy, float sw, float sh, float dx,
                      float dy, float dw, float dh, const std::optional<Color>& tint) {
  // A zero scale factor would put the cairo context into an error state, which lasts and stops all
  // later drawing.
  if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;
  cairo_surface_t* piece = cairo_surface_create_for_rectangle(surface, sx, sy, sw, sh);
  cairo_save(cr);
  cairo_rectangle(cr, dx, dy, dw, dh);
  cairo_clip(cr);
  cairo_translate(cr, dx, dy);
  // From here one unit is one image pixel: a piece 10 pixels wide drawn 25 units wide gets a scale
  // of 2.5.
  cairo_scale(cr, dw / sw, dh / sh);
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(piece);
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
  if (tint) {
    cairo_set_source_rgba(cr, tint->r, tint->g, tint->b, tint->a);
    // The mask takes only the image's alpha, so the tint replaces the picture's own colours.
    cairo_mask(cr, pattern);
  } else {
    cairo_set_source(cr, pattern);
    cairo_paint(cr);
  }
  cairo_pattern_destroy(pattern);
  cairo_restore(cr);
  cairo_surface_destroy(piece);
}

// Moves a point to the nearest corner of the device's pixels.
void snap_to_device_pixels(cairo_t* cr, float* x, float* y) {
  // The rounding happens in device space, whatever the transform: at a scale of 2, 10.3 becomes
  // 20.6, then 21, and comes back as 10.5.
  double dx = *x, dy = *y;
  cairo_user_to_device(cr, &dx, &dy);
  dx = std::round(dx);
  dy = std::round(dy);
  cairo_device_to_user(cr, &dx, &dy);
  *x = static_cast<float>(dx);
  *y = static_cast<float>(dy);
}

}  // namespace

// Places an image in the rectangle according to the mode. The result may reach beyond the
// rectangle, so drawImage() clips to it.
Rect content_mode_rect(ContentMode mode, Size image_size, const Rect& rect) {
  float w = image_size.width, h = image_size.height;
  switch (mode) {
    case ContentMode::ScaleToFill:
      return rect;
    case ContentMode::ScaleAspectFit:
    case ContentMode::ScaleAspectFill: {
      // An image without a size has no aspect ratio, and the divisions below would be by zero.
      if (w <= 0 || h <= 0) return rect;
      float sx = rect.size.width / w, sy = rect.size.height / h;
      // A 100 by 50 image in a 200 by 200 rectangle has factors 2 and 4. Fit takes 2 and gives 200
      // by 100, with 50 free above and below; fill takes 4 and gives 400 by 200, with 100 cut off
      // at each side.
      float s = mode == ContentMode::ScaleAspectFit ? std::min(sx, sy) : std::max(sx, sy);
      return rect_make(rect.midX() - w * s / 2, rect.midY() - h * s / 2, w * s, h * s);
    }
    case ContentMode::Center:
      return rect_make(rect.midX() - w / 2, rect.midY() - h / 2, w, h);
    case ContentMode::Top:
      return rect_make(rect.midX() - w / 2, rect.minY(), w, h);
  }
  return rect;
}

// The current path is not part of the state cairo saves, so it carries on across a restore.
void GraphicsContext::saveGState() { cairo_save(cr_); }
void GraphicsContext::restoreGState() { cairo_restore(cr_); }
void GraphicsContext::translate(float x, float y) { cairo_translate(cr_, x, y); }
void GraphicsContext::scale(float sx, float sy) { cairo_scale(cr_, sx, sy); }
void GraphicsContext::rotate(float radians) { cairo_rotate(cr_, radians); }

void GraphicsContext::setLineWidth(float width) { cairo_set_line_width(cr_, width); }

void GraphicsContext::setLineCap(LineCap cap) {
  cairo_set_line_cap(cr_, cap == LineCap::Round    ? CAIRO_LINE_CAP_ROUND
                          : cap == LineCap::Square ? CAIRO_LINE_CAP_SQUARE
                                                   : CAIRO_LINE_CAP_BUTT);
}

void GraphicsContext::setLineJoin(LineJoin join) {
  cairo_set_line_join(cr_, join == LineJoin::Round   ? CAIRO_LINE_JOIN_ROUND
                           : join == LineJoin::Bevel ? CAIRO_LINE_JOIN_BEVEL
                                                     : CAIRO_LINE_JOIN_MITER);
}

// An empty list turns dashing off and gives a solid line again. cairo wants doubles, hence the
// copy.
void GraphicsContext::setLineDash(const std::vector<float>& lengths, float phase) {
  std::vector<double> dashes(lengths.begin(), lengths.end());
  cairo_set_dash(cr_, dashes.data(), static_cast<int>(dashes.size()), phase);
}

void GraphicsContext::beginPath() { cairo_new_path(cr_); }
void GraphicsContext::moveTo(Point p) { cairo_move_to(cr_, p.x, p.y); }
void GraphicsContext::addLineTo(Point p) { cairo_line_to(cr_, p.x, p.y); }
// The end point comes first here but last in cairo's call.
void GraphicsContext::addCurveTo(Point end, Point c1, Point c2) {
  cairo_curve_to(cr_, c1.x, c1.y, c2.x, c2.y, end.x, end.y);
}
void GraphicsContext::addArc(Point center, float radius, float startAngle, float endAngle, bool clockwise) {
  // y grows downwards, so growing angles turn clockwise on screen.
  if (clockwise) {
    cairo_arc(cr_, center.x, center.y, radius, startAngle, endAngle);
  } else {
    // cairo lowers the end angle by full turns until it lies below the start, so 0 to a quarter
    // turn runs the other three quarters. As with cairo_arc(), a line first joins the current
    // point, if there is one, to the arc's start.
    cairo_arc_negative(cr_, center.x, center.y, radius, startAngle, endAngle);
  }
}
void GraphicsContext::closePath() { cairo_close_path(cr_); }
void GraphicsContext::addRect(const Rect& r) {
  cairo_rectangle(cr_, r.minX(), r.minY(), r.size.width, r.size.height);
}
void GraphicsContext::addEllipseInRect(const Rect& rect) { addPath(BezierPath::withOvalInRect(rect)); }
void GraphicsContext::addPolygon(const std::vector<Point>& points) {
  addPath(BezierPath::withPolygon(points));
}

// Appends to the current path without starting a new one, so several shapes can be filled, stroked
// or clipped together.
void GraphicsContext::addPath(const BezierPath& path) {
  for (const BezierPath::Element& e : path.elements()) {
    switch (e.kind) {
      case BezierPath::Kind::Move:
        moveTo(e.p[0]);
        break;
      case BezierPath::Kind::Line:
        addLineTo(e.p[0]);
        break;
      case BezierPath::Kind::Curve:
        // The element keeps its two control points first and the end point third.
        addCurveTo(e.p[2], e.p[0], e.p[1]);
        break;
      case BezierPath::Kind::Arc:
        addArc(e.p[0], e.radius, e.startAngle, e.endAngle, e.clockwise);
        break;
      case BezierPath::Kind::Close:
        closePath();
        break;
    }
  }
}

// Called right before painting, because cairo has a single source that fills, strokes and
// gradients replace in turn.
void GraphicsContext::setSource(const Color& color) {
  cairo_set_source_rgba(cr_, color.r, color.g, color.b, color.a * alpha_);
}

// cairo_fill() clears the path, as cairo_stroke() does below, so filling and outlining one shape
// means building it twice.
void GraphicsContext::fillPath() {
  setSource(fill_);
  cairo_fill(cr_);
}

void GraphicsContext::strokePath() {
  setSource(stroke_);
  cairo_stroke(cr_);
}

// Strokes only the first part of the path, measured by length. For a path 10 right and then 10
// down, 0.75 of the total 20 is 15: the first line is drawn whole and the second to its half.
void GraphicsContext::strokePathToFraction(float fraction) {
  if (fraction >= 1) {
    strokePath();
    return;
  }
  // Flattening turns curves into short lines, whose lengths simply add up. The copy must be taken
  // before the path is cleared for rebuilding.
  cairo_path_t* flat = cairo_copy_path_flat(cr_);
  cairo_new_path(cr_);
  // Walk the flattened path twice: its length, then the lines up to the fraction of it.
  double total = 0;
  for (int pass = 0; pass < 2; ++pass) {
    // A negative fraction counts as 0, and then no line is added at all.
    double wanted = pass == 0 ? 0 : total * std::max(fraction, 0.0f);
    double walked = 0;
    double x = 0, y = 0, start_x = 0, start_y = 0;
    // An element is a header followed by its points, and the header's length covers both.
    for (int i = 0; i < flat->num_data; i += flat->data[i].header.length) {
      const cairo_path_data_t& header = flat->data[i];
      double nx = x, ny = y;
      bool is_line = false;
      if (header.header.type == CAIRO_PATH_MOVE_TO) {
        x = start_x = flat->data[i + 1].point.x;
        y = start_y = flat->data[i + 1].point.y;
        // The jump to a new subpath adds no length, and a subpath that starts beyond the wanted
        // length is left out.
        if (pass == 1 && walked < wanted) cairo_move_to(cr_, x, y);
        continue;
      }
      if (header.header.type == CAIRO_PATH_LINE_TO) {
        nx = flat->data[i + 1].point.x;
        ny = flat->data[i + 1].point.y;
        is_line = true;
      } else if (header.header.type == CAIRO_PATH_CLOSE_PATH) {
        // Closing counts as a line back to the subpath's start, so that edge can be drawn in part
        // too.
        nx = start_x;
        ny = start_y;
        is_line = true;
      }
      if (!is_line) continue;
      double length = std::hypot(nx - x, ny - y);
      if (pass == 0) {
        total += length;
      } else if (walked < wanted) {
        // The share of this line still wanted, at most all of it. A line of no length takes 1,
        // which avoids dividing by zero.
        double t = length > 0 ? std::min(1.0, (wanted - walked) / length) : 1.0;
        cairo_line_to(cr_, x + (nx - x) * t, y + (ny - y) * t);
      }
      walked += length;
      x = nx;
      y = ny;
    }
  }
  cairo_path_destroy(flat);
  strokePath();
}

// The new clip is the overlap with the present one, so it can only shrink; restoreGState() brings
// back the wider one.
void GraphicsContext::clip() { cairo_clip(cr_); }

void GraphicsContext::fillRect(const Rect& rect) {
  beginPath();
  addRect(rect);
  fillPath();
}

void GraphicsContext::strokeRect(const Rect& rect) {
  beginPath();
  addRect(rect);
  strokePath();
}

void GraphicsContext::fillEllipseInRect(const Rect& rect) {
  beginPath();
  addEllipseInRect(rect);
  fillPath();
}

void GraphicsContext::strokeEllipseInRect(const Rect& rect) {
  beginPath();
  addEllipseInRect(rect);
  strokePath();
}

// Paints the whole current clip, so a caller who wants a shape clips to it first. Beyond the start
// and end points the outermost colours continue.
void GraphicsContext::drawLinearGradient(const std::vector<Color>& colors,
                                         const std::vector<float>& locations, Point start, Point end) {
  if (colors.empty()) return;
  cairo_pattern_t* pattern = cairo_pattern_create_linear(start.x, start.y, end.x, end.y);
  for (size_t i = 0; i < colors.size(); ++i) {
    // Colours without a location are spread evenly by index: three of them land at 0, 0.5 and 1. A
    // single colour sits at 0, as the division would have a zero divisor.
    double offset = i < locations.size() ? locations[i]
                    : colors.size() > 1  ? static_cast<double>(i) / static_cast<double>(colors.size() - 1)
                                         : 0.0;
    const Color& c = colors[i];
    cairo_pattern_add_color_stop_rgba(pattern, offset, c.r, c.g, c.b, c.a * alpha_);
  }
  cairo_set_source(cr_, pattern);
  cairo_paint(cr_);
  cairo_pattern_destroy(pattern);
}

void GraphicsContext::drawImage(const UIImage& image, const Rect& rect, ContentMode mode,
                                std::optional<Color> tint) {
  // Only template images take a tint; the others keep their own colours.
  if (image.renderingMode() != ImageRenderingMode::Template) tint.reset();
  if (tint) tint->a *= alpha_;
  cairo_surface_t* surface = image.surface();
  float s = image.scale();
  float pw = static_cast<float>(image.pixelWidth()), ph = static_cast<float>(image.pixelHeight());
  const EdgeInsets& in = image.capInsets();
  // Cap insets matter only when stretching to fill; in the other modes the image is drawn as one
  // piece.
  if (in.isZero() || mode != ContentMode::ScaleToFill) {
    Rect dest = content_mode_rect(mode, image.size(), rect);
    cairo_save(cr_);
    cairo_rectangle(cr_, rect.minX(), rect.minY(), rect.size.width, rect.size.height);
    cairo_clip(cr_);
    draw_image_piece(cr_, surface, 0, 0, pw, ph, dest.minX(), dest.minY(), dest.size.width, dest.size.height,
                     tint);
    cairo_restore(cr_);
    return;
  }
  // Nine pieces: corners unscaled, edges stretched along one axis, the middle along both. Caps
  // wider than the rectangle shrink in proportion.
  float left = in.left, right = in.right, top = in.top, bottom = in.bottom;
  // Caps of 10 and 10 in a width of 15 give 0.75, so each becomes 7.5 wide and nothing is left for
  // the middle.
  float fx = left + right > rect.size.width && left + right > 0 ? rect.size.width / (left + right) : 1;
  float fy = top + bottom > rect.size.height && top + bottom > 0 ? rect.size.height / (top + bottom) : 1;
  // Source edges are in image pixels and destination edges in user space, so only the source is
  // multiplied by the image's scale: a cap of 10 at scale 2 covers 20 pixels.
  float src_x[4] = {0, left * s, pw - right * s, pw};
  float src_y[4] = {0, top * s, ph - bottom * s, ph};
  float dst_x[4] = {rect.minX(), rect.minX() + left * fx, rect.maxX() - right * fx, rect.maxX()};
  float dst_y[4] = {rect.minY(), rect.minY() + top * fy, rect.maxY() - bottom * fy, rect.maxY()};
  // Pieces that met inside a pixel would each cover it in part and let the background through.
  snap_to_device_pixels(cr_, dst_x + 1, dst_y + 1);
  // Only the inner cuts are snapped; the outer edges stay exactly on the rectangle.
  snap_to_device_pixels(cr_, dst_x + 2, dst_y + 2);
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      // Neighbours share the same edge values, so they meet without gap or overlap. A missing cap
      // gives a piece of no size, which the helper skips.
      draw_image_piece(cr_, surface, src_x[col], src_y[row], src_x[col + 1] - src_x[col],
                       src_y[row + 1] - src_y[row], dst_x[col], dst_y[row], dst_x[col + 1] - dst_x[col],
                       dst_y[row + 1] - dst_y[row], tint);
    }
  }
}
