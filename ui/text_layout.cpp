/*
 * Measures and draws text with Pango on a Cairo context. Measuring and drawing each build a fresh
 * layout in make_layout() and unref it when done, with the same unhinted font options, so that
 * sizes agree. text_draw() measures first, chooses the layout width from the result, then builds
 * the layout with its colour ranges and places it in the rectangle. Sizes are in points outside
 * and in units of 1/PANGO_SCALE inside Pango.
 */
#include "ui/text_layout.h"

#include <cairo.h>
#include <glib.h>
#include <pango/pangocairo.h>

#include <algorithm>

namespace {

// Outlines without hinting: a text measures the same at every scale and as it is drawn.
cairo_font_options_t* unhinted_options() {
  // The caller destroys the returned options.
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  return options;
}

PangoFontDescription* font_description(const UIFont& font) {
  FontFace face = ui_font_face(font.name);
  PangoFontDescription* description = pango_font_description_new();
  pango_font_description_set_family(description, face.family.c_str());
  // The face's weight must be on Pango's scale, where 400 is normal and 700 bold.
  pango_font_description_set_weight(description, static_cast<PangoWeight>(face.weight));
  // An absolute size is not scaled by the font map's resolution. Sizes below 1 are raised to 1.
  pango_font_description_set_absolute_size(description, std::max(1.0f, font.size) * PANGO_SCALE);
  return description;
}

// 0.5 becomes 32767; values outside 0 to 1 are clamped first, so the cast can't overflow.
guint16 color_part(float c) { return static_cast<guint16>(std::clamp(c, 0.0f, 1.0f) * 65535.0f); }

// A layout of the text with the style's font, letter spacing and colour ranges; `width` > 0 sets
// the wrapping (or truncating) width. The caller unrefs it.
PangoLayout* make_layout(const std::string& text, const TextStyle& style, float width,
                         const std::vector<TextColorRange>& ranges) {
  PangoContext* context = pango_font_map_create_context(pango_cairo_font_map_get_default());
  cairo_font_options_t* options = unhinted_options();
  pango_cairo_context_set_font_options(context, options);
  cairo_font_options_destroy(options);
  PangoLayout* layout = pango_layout_new(context);
  g_object_unref(context);

  pango_layout_set_text(layout, text.c_str(), static_cast<int>(text.size()));
  PangoFontDescription* description = font_description(style.font);
  pango_layout_set_font_description(layout, description);
  pango_font_description_free(description);

  PangoAttrList* attributes = pango_attr_list_new();
  if (style.kerning != 0) {
    pango_attr_list_insert(attributes,
                           pango_attr_letter_spacing_new(static_cast<int>(style.kerning * PANGO_SCALE)));
  }
  for (const TextColorRange& range : ranges) {
    if (range.location >= text.size()) continue;
    PangoAttribute* colour = pango_attr_foreground_new(color_part(range.color.r), color_part(range.color.g),
                                                       color_part(range.color.b));
    colour->start_index = static_cast<guint>(range.location);
    // The end is exclusive and kept within the text: location 3 and length 10 in 5 bytes colour
    // bytes 3 and 4.
    colour->end_index = static_cast<guint>(std::min(text.size(), range.location + range.length));
    pango_attr_list_insert(attributes, colour);
    // Never 0, which Pango takes as no alpha set rather than as fully transparent.
    PangoAttribute* alpha = pango_attr_foreground_alpha_new(std::max<guint16>(1, color_part(range.color.a)));
    alpha->start_index = colour->start_index;
    alpha->end_index = colour->end_index;
    pango_attr_list_insert(attributes, alpha);
  }
  pango_layout_set_attributes(layout, attributes);
  // The layout holds its own reference to the list, and the list owns the attributes inserted.
  pango_attr_list_unref(attributes);

  if (width > 0) {
    pango_layout_set_width(layout, static_cast<int>(width * PANGO_SCALE));
    if (style.numberOfLines == 1) {
      pango_layout_set_ellipsize(layout, style.lineBreakMode == LineBreakMode::TruncateTail
                                             ? PANGO_ELLIPSIZE_END
                                             : PANGO_ELLIPSIZE_NONE);
    } else {
      pango_layout_set_wrap(
          layout, style.lineBreakMode == LineBreakMode::CharWrap ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);
      if (style.numberOfLines > 0) {
        // A negative height is a number of lines to Pango, not a size. It takes effect only with a
        // width and ellipsizing set, so the next call is needed too.
        pango_layout_set_height(layout, -style.numberOfLines);
        pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
      }
    }
  }
  return layout;
}

Size layout_size(PangoLayout* layout) {
  PangoRectangle logical;
  // The logical extents follow the font's line height and advances, not the ink, so "ace" and
  // "gyp" in one font are equally high.
  pango_layout_get_extents(layout, nullptr, &logical);
  return {static_cast<float>(logical.width) / PANGO_SCALE, static_cast<float>(logical.height) / PANGO_SCALE};
}

}  // namespace

Size text_measure(const std::string& text, const TextStyle& style, float width) {
  // One line ignores the width, which lets text_draw() see that a text is wider than its
  // rectangle.
  PangoLayout* layout = make_layout(text, style, style.numberOfLines == 1 ? 0 : width, {});
  Size size = layout_size(layout);
  g_object_unref(layout);
  return size;
}

Size text_size(const std::string& text, const UIFont& font) { return text_measure(text, TextStyle{font}); }

void text_draw(cairo_t* cr, const std::string& text, const TextStyle& style, const Rect& rect,
               const Color& color, const std::vector<TextColorRange>& ranges) {
  if (text.empty()) return;
  float natural_width = text_measure(text, style, rect.size.width).width;
  bool one_line = style.numberOfLines == 1;
  // One line is laid out at its own width and placed; it gets the rectangle's width only to be cut.
  bool cut =
      one_line && natural_width > rect.size.width && style.lineBreakMode == LineBreakMode::TruncateTail;
  // A text 120 wide in a rectangle of 100 is laid out at 100 and gets an ellipsis with
  // TruncateTail. With Clip it keeps its 120 and runs over the edge, as no clip is set here; the
  // caller sets one.
  float width = one_line ? (cut ? rect.size.width : 0) : rect.size.width;
  PangoLayout* layout = make_layout(text, style, width, ranges);
  // Pango can align several lines because the layout has a width; a single uncut line has none and
  // is placed through x below.
  if (!one_line) {
    pango_layout_set_alignment(layout, style.alignment == TextAlignment::Center  ? PANGO_ALIGN_CENTER
                                       : style.alignment == TextAlignment::Right ? PANGO_ALIGN_RIGHT
                                                                                 : PANGO_ALIGN_LEFT);
  }
  Size size = layout_size(layout);
  float x = rect.minX();
  if (one_line && !cut) {
    // A text 60 wide in 100 leaves 40: centred it moves by 20, right-aligned by 40.
    float room = rect.size.width - size.width;
    if (style.alignment == TextAlignment::Center) x += room / 2;
    if (style.alignment == TextAlignment::Right) x += room;
  }
  // A text higher than the rectangle sticks out equally above and below: 24 in 20 starts 2 above
  // the top.
  float y = rect.minY() + (rect.size.height - size.height) / 2;

  cairo_save(cr);
  cairo_font_options_t* options = unhinted_options();
  cairo_set_font_options(cr, options);
  cairo_font_options_destroy(options);
  // Brings the layout in line with the context's current transformation before it is shown.
  pango_cairo_update_layout(cr, layout);
  cairo_move_to(cr, x, y);
  // Colours the text outside the ranges; inside them the layout's attributes take over.
  cairo_set_source_rgba(cr, color.r, color.g, color.b, color.a);
  pango_cairo_show_layout(cr, layout);
  cairo_restore(cr);
  g_object_unref(layout);
}

std::string text_uppercase(const std::string& utf8) {
  // Invalid UTF-8, or a text with a NUL byte in it, comes back unchanged, since g_utf8_strup needs
  // valid input.
  if (!g_utf8_validate(utf8.c_str(), static_cast<gssize>(utf8.size()), nullptr)) return utf8;
  gchar* upper = g_utf8_strup(utf8.c_str(), static_cast<gssize>(utf8.size()));
  std::string result(upper);
  g_free(upper);
  return result;
}
