#pragma once

#include <optional>
#include <string>

#include "tools/theme_content/pictures.h"

// Ground and road pictures that read as what they are made of at race distance: grain at several scales,
// stones, blades, ripples or cracks, and on roads the worn tracks of tyres. They tile over the picture.

enum class SurfaceKind { Asphalt, Gravel, Dirt, Grass, Snow, Ice, Sand, Rock, Salt, Cobbles };

struct Surface {
  SurfaceKind kind;
  Material material;  // its colours
  std::string look;   // the word the colours come from ("meadow", "dry", "frozen", "packed", ...)
};

// The material of a ground, road, border, bridge or editor picture: that of the first word of its name
// that names one, else the theme's own ground.
Material surface_look(const std::string& file_name);

// The surface a picture's file name names by its last word of a surface kind, in the colours of its first
// material word ("outback_ground_red_sand": sand in red); none for a name without such a word.
std::optional<Surface> find_surface(const std::string& file_name);

// A size x size picture of the surface. A road picture runs along x with the road (y goes across it) and
// carries two tyre tracks.
Picture surface_picture(const Surface& surface, int size, bool road, uint32_t seed);

// Takes out of a tiling picture its shapes larger than about `radius` pixels and its stripes: each
// channel loses its smoothed value (three wrapping box blurs of that radius), keeps its grain a little
// raised around the picture's mean, then every row and every column is brought to that mean. Every part of the tile is then as
// bright as any other, and a row or column of tiles shows no band.
void level_large_scales(Picture* picture, int radius);
