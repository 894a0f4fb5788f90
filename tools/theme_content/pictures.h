#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/texture/texture_container.h"

// Procedural pictures of the bundle: tiling noise, planks, bricks, stripes and the like, written as
// PNG or as packed textures.

struct Picture {
  int width;
  int height;
  std::vector<uint8_t> rgba;

  Picture(int w, int h);
  uint8_t* at(int x, int y) { return rgba.data() + (static_cast<size_t>(y) * width + x) * 4; }
};

enum class Pattern {
  Noise,    // mottled, as ground, sand, snow or rock
  Speckle,  // coarse grains, as gravel
  Planks,   // boards along u
  Bricks,   // stones or bricks in courses
  Stripes,  // two colours in diagonal bands
  Checker,  // two colours in squares
  Foliage,  // leaves with clear gaps (cut out by the foliage program)
  Bark,     // streaks along v
  Window,   // a wall (first colour) with a window (second colour)
  Arrow,    // a sign face (first colour) with an arrow (second colour)
  Blades,   // grass tufts
};

struct Material {
  Pattern pattern;
  uint8_t color[3];
  uint8_t second[3];
};

// The material a word of a file name stands for ("grass", "asphalt", "planks", ...), if any.
std::optional<Material> find_material(const std::string& word);
// The same with a neutral grey for a word it does not know.
Material material_for(const std::string& word);

// Fills the rectangle of the picture with the material; the pattern tiles over the rectangle.
void paint_material(Picture* picture, int x0, int y0, int w, int h, const Material& material, uint32_t seed);

// Four materials in the four quarters (left top, right top, left bottom, right bottom).
Picture quarters_picture(const Material (&slots)[4], int size, uint32_t seed);

// Alpha falling to 0 over the last quarter of v, for road borders that fade into the ground.
void fade_bottom(Picture* picture);

// The soft round puff of dust and smoke, white with alpha.
Picture puff_picture(int size);
// A short bright streak in the leftmost 30/255 of the width (rain) or a six-armed star (snow), white with
// alpha.
Picture drop_picture(bool snow);
// The cone of a headlight from the lamp (u 0, v 0.5): narrow at the lamp and widening along u, soft at its
// sides, faded in over the first part of its length and out toward its end; no alpha, so the light adds
// to the ground it falls on.
Picture beam_picture(int size);
// A tyre print across v, dark with alpha.
Picture tread_picture(int size);

// Tree shadow sprites: a soft dark ellipse in each rectangle (x, y, w, h) of the atlas.
Picture shadow_atlas(int width, int height, const std::vector<std::array<int, 4>>& sprites);

uint32_t name_seed(const std::string& name);

bool write_png(const Picture& picture, const std::string& path);
bool write_packed(const Picture& picture, TextureFormat format, bool mipmaps, const std::string& path);
