#pragma once

#include <cstdint>
#include <string>
#include <vector>

// RGBA pictures painted by the garage content tool: fills, noise, stripes, rings and soft spots,
// written as packed textures.

struct Rgb {
  float r, g, b;  // 0 to 1
};

class GaragePicture {
 public:
  GaragePicture(int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }
  const std::vector<uint8_t>& rgba() const { return rgba_; }

  // Sets every pixel's alpha (pictures start opaque white).
  void fill_alpha(float alpha);

  // Rectangles in picture fractions (0 to 1, y down), as the models' UV rectangles.
  void fill(float x0, float y0, float x1, float y1, Rgb color, float alpha = 1);
  // Multiplies the rectangle's colour by 1 +- amount of value noise of the given cell size (pixels).
  void noise(float x0, float y0, float x1, float y1, float amount, int cell, uint32_t seed);
  // Stripes of the two colours at 45 degrees, `width` pixels each.
  void hazard(float x0, float y0, float x1, float y1, Rgb a, Rgb b, int width);
  // A ring (or disc with inner 0) at the centre with radii in pixels.
  void ring(float cx, float cy, float inner, float outer, Rgb color, float alpha = 1);
  // Darkens or lightens towards the colour with a soft round falloff (alpha at the centre).
  void spot(float cx, float cy, float radius, Rgb color, float alpha);
  // Horizontal lines every `step` pixels within the rectangle.
  void lines(float x0, float y0, float x1, float y1, int step, int thickness, Rgb color, bool vertical);
  // A soft dark rectangle for shadows: alpha falls off over `soft` pixels outside the core.
  void soft_box(float x0, float y0, float x1, float y1, float soft, float alpha);

  // The colour of a pixel (0 to 1), for tests of the tool.
  Rgb at(int x, int y) const;

  // Written as a packed texture: RGB 5-6-5 when opaque, RGBA 8-8-8-8 with alpha.
  bool write(const std::string& path, bool alpha) const;

 private:
  void blend(int x, int y, Rgb color, float alpha);
  int px(float f) const;
  int py(float f) const;

  int width_;
  int height_;
  std::vector<uint8_t> rgba_;
};
