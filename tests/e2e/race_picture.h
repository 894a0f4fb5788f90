#pragma once

#include <algorithm>
#include <functional>

struct Image;

// Reading a race's picture that a run wrote (--last-frame): its pixels by fractions of its size.
struct Rgb {
  int r, g, b;
  int spread() const { return std::max({r, g, b}) - std::min({r, g, b}); }
};

// The pixel at a fraction of the picture's width and height.
Rgb race_picture_at(const Image& image, float fx, float fy);

// How many pixels of the region (fractions of the picture) match `is`.
int race_picture_count(const Image& image, float x0, float y0, float x1, float y1,
                       const std::function<bool(const Rgb&)>& is);

// How many pixels of the region (fractions of the picture) carry paint: a strong colour, unlike the
// grey road and the white HUD figures over it.
int race_picture_painted(const Image& image, float x0, float y0, float x1, float y1);

// How many colours (5 bits a channel) every 7th pixel shows: a whole scene holds hundreds, a cover or
// a plain screen a few.
int race_picture_colours(const Image& image);
