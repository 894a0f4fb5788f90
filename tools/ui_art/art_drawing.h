#pragma once

#include <string>

#include "tools/ui_art/art_flag.h"
#include "tools/ui_art/art_list.h"

typedef struct _cairo_surface cairo_surface_t;

// The picture drawn at `scale` pixels per point: an ARGB32 surface of (width, height) x scale
// pixels, which the caller destroys. A flag is `flag`'s drawing; none when that fails.
cairo_surface_t* art_draw(const ArtImage& image, int scale, const ArtFlag* flag);

// Draws the picture at 1x and @2x into the folder (art_file_name), a flag from its file in the flag
// set's folder `flags_dir`; false, with the reason, when a flag cannot be read or drawn or a file
// cannot be written.
bool art_write(const ArtImage& image, const std::string& dir, const std::string& flags_dir,
               std::string* error);
