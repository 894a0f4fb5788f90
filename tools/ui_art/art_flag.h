#pragma once

#include <string>
#include <vector>

#include "tools/ui_art/art_list.h"

// A flag of our own for a two-letter country code: a layout (stripes, cross, disc, diagonal,
// canton, hoist triangle) and three different colours of a flag palette, all chosen from the code,
// so every code has a steady picture and neighbouring codes differ. Shapes fill (width, height).
std::vector<ArtShape> art_flag_shapes(const std::string& code, double width, double height);

// Whether a name can be a flag's: two lower-case letters.
bool art_flag_code(const std::string& name);
