#pragma once

#include <string>

#include "tools/ui_art/art_list.h"

typedef struct _cairo_surface cairo_surface_t;

// The picture drawn at `scale` pixels per point: an ARGB32 surface of (width, height) x scale
// pixels, which the caller destroys.
cairo_surface_t* art_draw(const ArtImage& image, int scale);

// Draws the picture at 1x and @2x into the folder (art_file_name); false, with the reason, when a
// file cannot be written.
bool art_write(const ArtImage& image, const std::string& dir, std::string* error);
