#pragma once

#include <vector>

// Places rectangles on horizontal shelves, tallest first, in an image of a given width; the image's
// height is the smallest power of two that holds them.

struct PackedRect {
  int x, y, w, h;
};

struct PackResult {
  std::vector<PackedRect> rects;  // in the order of the sizes given
  int width, height;
};

// `padding` pixels stay free around every rectangle, so linear filtering never reaches a neighbour.
// No value (empty rects) when a rectangle is wider than the image.
PackResult shelf_pack(const std::vector<PackedRect>& sizes, int width, int padding);
