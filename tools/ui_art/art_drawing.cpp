/*
 * Draws an ArtImage with cairo and writes it as PNG or JPEG. art_write loads a flag's drawing if
 * one is needed, then for 1x and 2x has art_draw make a surface and encodes it. art_draw scales
 * the context, so the drawing functions work in points whatever the scale. Noise works on finished
 * pixels instead, so it comes after the context is gone. Coordinate lists are indexed without
 * checking their lengths, which relies on a list that art_read_list accepted.
 */
#include "tools/ui_art/art_drawing.h"

#include <cairo.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "tools/cairo_shapes/rounded_rectangle.h"

namespace {

// The strength is shared over the layers, so each is painted at 0.5 / 12, about 0.042, of the
// glow's alpha. At the button's edge all twelve overlap and an opaque glow builds up to about
// 0.40; at the margin's outer edge one layer is left.
constexpr int kGlowLayers = 12;
constexpr double kGlowStrength = 0.5;
constexpr double kInsetShadowDepth = 6;  // points
constexpr double kInsetShadowAlpha = 0.45;
constexpr int kJpegQuality = 90;

void set_color(cairo_t* cr, const ArtColor& c, double alpha = 1) {
  cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a * alpha);
}

void add_linear_stop(cairo_pattern_t* pattern, double offset, const ArtColor& c, double alpha = 1) {
  cairo_pattern_add_color_stop_rgba(pattern, offset, c.r, c.g, c.b, c.a * alpha);
}

void draw_shapes(cairo_t* cr, const std::vector<ArtShape>& shapes);

void draw_button(cairo_t* cr, const ArtImage& b) {
  const double x = b.margin, y = b.margin, w = b.width - 2 * b.margin, h = b.height - 2 * b.margin;
  // The whole button goes into a group so that the opacity applies once, to the finished picture.
  // Applied part by part, it would let the fill show through the border and the shapes.
  cairo_push_group(cr);
  if (b.glow) {
    // Layers growing into the margin, fainter outwards.
    for (int layer = kGlowLayers; layer >= 1; --layer) {
      // A margin of 6 gives spreads from 6 down to 0.5. The radius grows by the same amount, which
      // keeps the corners concentric with the button's own.
      const double spread = b.margin * layer / kGlowLayers;
      shape_rounded_rectangle(cr, x - spread, y - spread, w + 2 * spread, h + 2 * spread, b.radius + spread);
      set_color(cr, *b.glow, kGlowStrength / kGlowLayers);
      cairo_fill(cr);
    }
  }
  shape_rounded_rectangle(cr, x, y, w, h, b.radius);
  cairo_pattern_t* fill = cairo_pattern_create_linear(0, y, 0, y + h);
  add_linear_stop(fill, 0, b.fill_top);
  add_linear_stop(fill, 1, b.fill_bottom);
  cairo_set_source(cr, fill);
  // The path is kept for the clip below, which holds the gloss and the inset shadow inside the
  // rounded corners although both are plain rectangles.
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(fill);
  cairo_save(cr);
  cairo_clip(cr);
  if (b.gloss > 0) {
    // The gloss covers the top half only and fades to a fifth of its strength, not to nothing, so
    // it ends in an edge halfway down.
    cairo_pattern_t* gloss = cairo_pattern_create_linear(0, y, 0, y + h / 2);
    cairo_pattern_add_color_stop_rgba(gloss, 0, 1, 1, 1, b.gloss);
    cairo_pattern_add_color_stop_rgba(gloss, 1, 1, 1, 1, b.gloss * 0.2);
    cairo_rectangle(cr, x, y, w, h / 2);
    cairo_set_source(cr, gloss);
    cairo_fill(cr);
    cairo_pattern_destroy(gloss);
  }
  if (b.inset) {
    cairo_pattern_t* shadow = cairo_pattern_create_linear(0, y, 0, y + kInsetShadowDepth);
    cairo_pattern_add_color_stop_rgba(shadow, 0, 0, 0, 0, kInsetShadowAlpha);
    cairo_pattern_add_color_stop_rgba(shadow, 1, 0, 0, 0, 0);
    cairo_rectangle(cr, x, y, w, kInsetShadowDepth);
    cairo_set_source(cr, shadow);
    cairo_fill(cr);
    cairo_pattern_destroy(shadow);
  }
  // Lifts the clip, so the shapes drawn later may reach out of the button's body into the margin.
  cairo_restore(cr);
  if (b.border) {
    // A stroke lies half on each side of its path, so the path moves in by half the width to keep
    // the border within the body. A border of 2 on a radius of 8 runs 1 point inside with radius 7
    // and covers the outer 2 points.
    const double inner = b.border_width / 2;
    shape_rounded_rectangle(cr, x + inner, y + inner, w - 2 * inner, h - 2 * inner, b.radius - inner);
    set_color(cr, *b.border);
    cairo_set_line_width(cr, b.border_width);
    cairo_stroke(cr);
  }
  draw_shapes(cr, b.shapes);
  cairo_pop_group_to_source(cr);
  cairo_paint_with_alpha(cr, b.opacity);
}

void add_path(cairo_t* cr, const std::vector<ArtPathOp>& ops) {
  cairo_new_path(cr);
  for (const ArtPathOp& op : ops) {
    switch (op.command) {
      case 'M':
        cairo_move_to(cr, op.v[0], op.v[1]);
        break;
      case 'L':
        cairo_line_to(cr, op.v[0], op.v[1]);
        break;
      case 'C':
        cairo_curve_to(cr, op.v[0], op.v[1], op.v[2], op.v[3], op.v[4], op.v[5]);
        break;
      case 'Q': {
        // The quadratic as the cubic with the same shape.
        double x0 = 0, y0 = 0;
        // The curve's start is the current point, so it has to be read before the curve is added.
        // From (0, 0) with control (3, 3) to (6, 0), the cubic's controls become (2, 2) and (4,
        // 2).
        cairo_get_current_point(cr, &x0, &y0);
        cairo_curve_to(cr, x0 + 2.0 / 3 * (op.v[0] - x0), y0 + 2.0 / 3 * (op.v[1] - y0),
                       op.v[2] + 2.0 / 3 * (op.v[0] - op.v[2]), op.v[3] + 2.0 / 3 * (op.v[1] - op.v[3]),
                       op.v[2], op.v[3]);
        break;
      }
      // Every other command closes the subpath, so a new kind of command needs a case of its own
      // above.
      default:
        cairo_close_path(cr);
        break;
    }
  }
}

// The word's outline, centred on its anchor's x with its baseline on the anchor's y.
void add_text(cairo_t* cr, const ArtShape& shape) {
  cairo_select_font_face(cr, shape.font.c_str(),
                         shape.italic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                         shape.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, shape.size);
  cairo_text_extents_t extents;
  cairo_text_extents(cr, shape.text.c_str(), &extents);
  cairo_new_path(cr);
  // Centres the ink, not the advance width. With the anchor at 100, a bearing of 2 and a width of
  // 40, the origin goes to 78 and the ink spans 80 to 120.
  cairo_move_to(cr, shape.at[0] - extents.x_bearing - extents.width / 2, shape.at[1]);
  cairo_text_path(cr, shape.text.c_str());
}

// A shape's outline comes from the first of path, circle and rect that is not empty, else from its
// text. Shapes are painted in list order, so later ones cover earlier ones.
void draw_shapes(cairo_t* cr, const std::vector<ArtShape>& shapes) {
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  for (const ArtShape& shape : shapes) {
    if (!shape.path.empty()) {
      add_path(cr, shape.path);
    } else if (!shape.circle.empty()) {
      cairo_new_path(cr);
      cairo_arc(cr, shape.circle[0], shape.circle[1], shape.circle[2], 0, 2 * M_PI);
    } else if (!shape.rect.empty()) {
      cairo_new_path(cr);
      shape_rounded_rectangle(cr, shape.rect[0], shape.rect[1], shape.rect[2], shape.rect[3], shape.rect[4]);
    } else {
      add_text(cr, shape);
    }
    // Fill and stroke share one outline, so both calls keep it. The stroke comes second and its
    // inner half covers the edge of the fill.
    if (shape.fill) {
      set_color(cr, *shape.fill);
      cairo_fill_preserve(cr);
    }
    if (shape.stroke) {
      set_color(cr, *shape.stroke);
      cairo_set_line_width(cr, shape.width);
      cairo_stroke_preserve(cr);
    }
    // Drops the outline the preserving calls kept. The current path is not part of the state cairo
    // saves and restores, so it would otherwise stay for whatever is drawn next.
    cairo_new_path(cr);
  }
}

// A value in -1..1 for the lattice point, the same for every scale.
double lattice_value(unsigned seed, int64_t i, int64_t j) {
  // Unsigned arithmetic wraps by definition, so large products and negative lattice points, cast
  // to 32 bits, are fine here.
  uint32_t h = seed * 0x9E3779B1u;
  for (uint32_t part : {static_cast<uint32_t>(i), static_cast<uint32_t>(j)}) {
    h = (h ^ part) * 0x85EBCA77u;
    // Multiplying carries bits only upwards; the shift brings high bits back down, where the
    // result is taken from.
    h ^= h >> 13;
  }
  h *= 0xC2B2AE3Du;
  h ^= h >> 16;
  // The low 16 bits, 0 to 65535, map onto -1 to 1 with both ends included.
  return static_cast<double>(h & 0xFFFF) / 32767.5 - 1;
}

// Blotches of `cell` points: the lattice values blended smoothly between their points.
double blotch(unsigned seed, double x, double y, double cell) {
  const double gx = x / cell, gy = y / cell;
  const int64_t i = static_cast<int64_t>(std::floor(gx)), j = static_cast<int64_t>(std::floor(gy));
  // The slope is 0 at both ends, so neighbouring cells meet without a crease. A quarter of the way
  // across, the weight is 0.15625.
  auto smooth = [](double t) { return t * t * (3 - 2 * t); };
  const double fx = smooth(gx - static_cast<double>(i)), fy = smooth(gy - static_cast<double>(j));
  const double top = lattice_value(seed, i, j) * (1 - fx) + lattice_value(seed, i + 1, j) * fx;
  const double bottom = lattice_value(seed, i, j + 1) * (1 - fx) + lattice_value(seed, i + 1, j + 1) * fx;
  return top * (1 - fy) + bottom * fy;
}

// Blotches of `cell` points with finer ones of half and a quarter the size over them.
double layered_blotches(unsigned seed, double x, double y, double cell) {
  // The weights add up to 1, which keeps the sum within -1..1.
  constexpr double kWeights[] = {0.55, 0.3, 0.15};
  double sum = 0;
  for (double weight : kWeights) {
    // Each layer takes the next seed, so the finer blotches do not repeat the coarse pattern.
    // Cells stop shrinking at one point: a cell of 2 gives layers of 2, 1 and 1.
    sum += weight * blotch(seed++, x, y, std::max(cell, 1.0));
    cell /= 2;
  }
  return sum;
}

void draw_background(cairo_t* cr, const ArtImage& bg) {
  cairo_pattern_t* gradient = nullptr;
  if (bg.direction == "radial") {
    // The radius is the distance from the centre to a corner, so a stop at offset 1 lands on the
    // corners. A 300 x 400 picture gets a radius of 250.
    const double cx = bg.width / 2, cy = bg.height / 2;
    gradient = cairo_pattern_create_radial(cx, cy, 0, cx, cy, std::hypot(cx, cy));
  } else if (bg.direction == "right") {
    gradient = cairo_pattern_create_linear(0, 0, bg.width, 0);
  } else {
    gradient = cairo_pattern_create_linear(0, 0, 0, bg.height);
  }
  for (const ArtStop& stop : bg.stops) add_linear_stop(gradient, stop.offset, stop.color);
  cairo_set_source(cr, gradient);
  cairo_paint(cr);
  // Gives up this function's reference only; the context holds its own while the gradient is its
  // source.
  cairo_pattern_destroy(gradient);
}

// Lightens and darkens the pixels by the noise, sampled in points so both scales look alike.
void add_noise(cairo_surface_t* surface, const ArtImage& bg, int scale) {
  if (bg.noise <= 0) return;
  // Cairo must finish pending drawing before the pixels are touched directly, and be told
  // afterwards that they changed.
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int width = cairo_image_surface_get_width(surface), height = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int py = 0; py < height; ++py) {
    auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(py) * stride);
    for (int px = 0; px < width; ++px) {
      // Pixel centres are sampled: pixel 3 at 1x reads at 3.5 points, and the two that cover it at
      // 2x read at 3.25 and 3.75.
      const double delta =
          bg.noise * 255 * layered_blotches(bg.seed, (px + 0.5) / scale, (py + 0.5) / scale, bg.noise_cell);
      const uint32_t p = row[px];
      const int alpha = static_cast<int>(p >> 24);
      // Channels are premultiplied, so the change is scaled by alpha and the result may not exceed
      // alpha. A delta of 12.75 adds 13 to an opaque pixel but 6 at alpha 128. All three channels
      // shift alike.
      auto channel = [&](int shift) {
        const int value =
            static_cast<int>((p >> shift) & 255) + static_cast<int>(std::lround(delta * alpha / 255));
        return static_cast<uint32_t>(std::clamp(value, 0, alpha)) << shift;
      };
      row[px] = (p & 0xFF000000u) | channel(16) | channel(8) | channel(0);
    }
  }
  cairo_surface_mark_dirty(surface);
}

// Repacks the surface's 32-bit pixels into tight RGB rows, since the surface's stride may include
// padding. Premultiplied channels already equal the colour over black, so they are copied without
// using alpha.
bool write_jpeg(cairo_surface_t* surface, const std::string& path) {
  cairo_surface_flush(surface);
  const int width = cairo_image_surface_get_width(surface), height = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
    for (int x = 0; x < width; ++x) {
      uint8_t* out = &rgb[(static_cast<size_t>(y) * width + x) * 3];
      // Over black: a JPEG has no alpha.
      out[0] = static_cast<uint8_t>(row[x] >> 16);
      out[1] = static_cast<uint8_t>(row[x] >> 8);
      out[2] = static_cast<uint8_t>(row[x]);
    }
  }
  return stbi_write_jpg(path.c_str(), width, height, 3, rgb.data(), kJpegQuality) != 0;
}

}  // namespace

cairo_surface_t* art_draw(const ArtImage& image, int scale, const ArtFlag* flag) {
  // Each scale is rounded on its own, so 10.5 points give 11 pixels at 1x and 21 at 2x.
  const int width = static_cast<int>(std::lround(image.width * scale));
  const int height = static_cast<int>(std::lround(image.height * scale));
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(surface);
  cairo_scale(cr, scale, scale);
  bool drawn = true;
  if (image.draw == "button") {
    draw_button(cr, image);
  } else if (image.draw == "glyph") {
    draw_shapes(cr, image.shapes);
  } else if (image.draw == "flag") {
    // A missing flag counts as a failed drawing, and the surface is then released below instead of
    // being returned half drawn.
    drawn = flag && flag->draw(cr, image.width, image.height);
  } else {
    draw_background(cr, image);
  }
  cairo_destroy(cr);
  if (!drawn) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  if (image.draw == "background") add_noise(surface, image, scale);
  return surface;
}

// The flag is parsed once for both scales. A failure at 2x leaves the 1x file already written.
bool art_write(const ArtImage& image, const std::string& dir, const std::string& flags_dir,
               std::string* error) {
  std::unique_ptr<ArtFlag> flag;
  if (image.draw == "flag") {
    flag = ArtFlag::load(art_flag_file(flags_dir, image.name), error);
    if (!flag) return false;
  }
  for (int scale : {1, 2}) {
    const std::string path = dir + "/" + art_file_name(image, scale);
    cairo_surface_t* surface = art_draw(image, scale, flag.get());
    if (!surface) {
      *error = image.name + ": the flag set's drawing could not be drawn";
      return false;
    }
    const bool written = image.format == "jpg"
                             ? write_jpeg(surface, path)
                             : cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    // Released before the result is looked at, so the failure path does not leak it.
    cairo_surface_destroy(surface);
    if (!written) {
      *error = "cannot write " + path;
      return false;
    }
  }
  return true;
}
