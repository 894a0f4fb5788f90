/*
 * Loads a flag's SVG with librsvg and draws it through cairo at a requested size. load settles the
 * drawing's own size and hands the handle to the ArtFlag, which releases it; draw divides by that
 * size, so load refuses one that is not positive.
 */
#include "tools/ui_art/art_flag.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

std::string art_flag_file(const std::string& flags_dir, const std::string& code) {
  return flags_dir + "/" + code + ".svg";
}

std::unique_ptr<ArtFlag> ArtFlag::load(const std::string& file, std::string* error) {
  GError* failure = nullptr;
  RsvgHandle* handle = rsvg_handle_new_from_file(file.c_str(), &failure);
  if (!handle) {
    *error = file + ": " + (failure ? failure->message : "not an SVG picture");
    if (failure) g_error_free(failure);
    return nullptr;
  }
  // A drawing of a width and height of its own, else of its view box (as the flag set's are).
  double width = 0, height = 0;
  // Fails when the width or height is missing or a percentage. A view box of 640 x 480 alone then
  // gives 640 and 480.
  if (!rsvg_handle_get_intrinsic_size_in_pixels(handle, &width, &height)) {
    gboolean has_width = false, has_height = false, has_box = false;
    RsvgLength given_width, given_height;
    RsvgRectangle box = {0, 0, 0, 0};
    rsvg_handle_get_intrinsic_dimensions(handle, &has_width, &given_width, &has_height, &given_height,
                                         &has_box, &box);
    width = has_box ? box.width : 0;
    height = has_box ? box.height : 0;
  }
  // Written as a negation so that a NaN is refused too.
  if (!(width > 0) || !(height > 0)) {
    g_object_unref(handle);
    *error = file + ": the picture has no size of its own";
    return nullptr;
  }
  return std::unique_ptr<ArtFlag>(new ArtFlag(handle, width, height));
}

ArtFlag::ArtFlag(RsvgHandle* handle, double width, double height)
    : handle_(handle), width_(width), height_(height) {}

ArtFlag::~ArtFlag() { g_object_unref(handle_); }

bool ArtFlag::draw(cairo_t* cr, double width, double height) const {
  cairo_save(cr);
  // The axes scale separately: 640 x 480 onto 32 x 32 uses 0.05 and about 0.067.
  cairo_scale(cr, width / width_, height / height_);
  const RsvgRectangle viewport = {0, 0, width_, height_};
  const bool drawn = rsvg_handle_render_document(handle_, cr, &viewport, nullptr);
  // Undone before the edge is drawn, so its line is 0.5 points thick on all sides. Inset by 0.25,
  // it stays inside the picture.
  cairo_restore(cr);
  if (!drawn) return false;
  cairo_rectangle(cr, 0.25, 0.25, width - 0.5, height - 0.5);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
  cairo_set_line_width(cr, 0.5);
  cairo_stroke(cr);
  return true;
}
