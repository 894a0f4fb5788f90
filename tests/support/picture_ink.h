#pragma once

#include <functional>

#include "ui/geometry.h"
#include "ui/ui_image.h"
#include "ui/view.h"

// A test of one pixel's colour.
using PixelTest = std::function<bool(const UIImage::Pixel&)>;

// The pixels of an area that pass a test, and the box around them.
struct Ink {
  int count = 0;
  int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;
  int width() const { return count ? x1 - x0 + 1 : 0; }
  int height() const { return count ? y1 - y0 + 1 : 0; }
};

// The pixels of `area` (pixels, clipped to the image) that pass.
Ink ink(const UIImage& image, Rect area, const PixelTest& test);

// The rectangle of a view in the pixels of a picture of `root` drawn at one pixel per point.
Rect pixels_of(const View& view, const View& root);
// The rectangle shrunk by `by` on every side.
Rect inset(const Rect& r, float by);
