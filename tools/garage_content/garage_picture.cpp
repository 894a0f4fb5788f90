/*
 * Paints 8-bit RGBA pictures in memory and passes the finished pixels to the packed texture
 * writer. Rectangles arrive as fractions, become pixel bounds in px and py, and are mostly painted
 * pixel by pixel through blend; noise and soft_box write their bytes directly. Each call works on
 * what earlier calls left, so order matters: noise scales the colour already there, and a later
 * fill covers it. Colour and alpha stay apart: after construction only fill_alpha and soft_box
 * change the alpha bytes.
 */
#include "tools/garage_content/garage_picture.h"

#include <algorithm>
#include <cmath>

#include "common/texture/texture_container.h"

namespace {

// Unsigned overflow wraps, so the same coordinates and seed give the same value on every run.
uint32_t hash(uint32_t x, uint32_t y, uint32_t seed) {
  uint32_t h = x * 374761393u + y * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return h ^ (h >> 16);
}

// The low 16 bits over 65535 give 0 to 1, both ends included.
float lattice(int x, int y, uint32_t seed) {
  return static_cast<float>(hash(static_cast<uint32_t>(x), static_cast<uint32_t>(y), seed) & 0xffff) /
         65535.0f;
}

// Blends the four lattice values around the point. The weights are eased, not linear (0.25 becomes
// 0.156), so their slope is zero at cell borders and no creases show there.
float smooth_noise(float x, float y, uint32_t seed) {
  const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  const float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
  const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  const float a = lattice(x0, y0, seed), b = lattice(x0 + 1, y0, seed);
  const float c = lattice(x0, y0 + 1, seed), d = lattice(x0 + 1, y0 + 1, seed);
  return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

// Clamping comes first because converting an out-of-range float to an integer is undefined. Adding
// 0.5 rounds: 0.5 becomes 128.
uint8_t byte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

}  // namespace

GaragePicture::GaragePicture(int width, int height)
    : width_(width),
      height_(height),
      rgba_(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 255) {}

// Rectangles sharing an edge fraction round to the same pixel and so meet without gap or overlap.
// The upper limit is width_ itself because the loops treat it as an exclusive end.
int GaragePicture::px(float f) const {
  return std::clamp(static_cast<int>(std::lround(f * static_cast<float>(width_))), 0, width_);
}
int GaragePicture::py(float f) const {
  return std::clamp(static_cast<int>(std::lround(f * static_cast<float>(height_))), 0, height_);
}

void GaragePicture::blend(int x, int y, Rgb color, float alpha) {
  // Ring and spot walk bounding boxes that may reach past the picture and rely on this test.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  uint8_t* p =
      rgba_.data() + (static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4;
  const float c[3] = {color.r, color.g, color.b};
  for (int i = 0; i < 3; ++i) p[i] = byte(static_cast<float>(p[i]) / 255.0f * (1 - alpha) + c[i] * alpha);
}

// Has no range test, unlike blend: x and y must lie inside the picture.
Rgb GaragePicture::at(int x, int y) const {
  const uint8_t* p =
      rgba_.data() + (static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4;
  return {static_cast<float>(p[0]) / 255.0f, static_cast<float>(p[1]) / 255.0f,
          static_cast<float>(p[2]) / 255.0f};
}

void GaragePicture::fill_alpha(float alpha) {
  for (size_t i = 3; i < rgba_.size(); i += 4) rgba_[i] = byte(alpha);
}

void GaragePicture::fill(float x0, float y0, float x1, float y1, Rgb color, float alpha) {
  for (int y = py(y0); y < py(y1); ++y)
    for (int x = px(x0); x < px(x1); ++x) blend(x, y, color, alpha);
}

// Noise is sampled at picture coordinates, not relative to the rectangle, so neighbouring
// rectangles with equal seed and cell continue one pattern. The cell must not be 0.
void GaragePicture::noise(float x0, float y0, float x1, float y1, float amount, int cell, uint32_t seed) {
  const float scale = 1.0f / static_cast<float>(cell);
  for (int y = py(y0); y < py(y1); ++y) {
    for (int x = px(x0); x < px(x1); ++x) {
      const float fx = static_cast<float>(x) * scale, fy = static_cast<float>(y) * scale;
      // The weights add up to 1, which keeps n within 0 to 1.
      const float n = 0.6f * smooth_noise(fx, fy, seed) + 0.3f * smooth_noise(fx * 3, fy * 3, seed + 1) +
                      0.1f * lattice(x, y, seed + 2);
      // An amount of 0.18 gives factors from 0.82 to 1.18; bright channels may clamp in byte.
      const float f = 1 + amount * (2 * n - 1);
      uint8_t* p =
          rgba_.data() + (static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4;
      for (int i = 0; i < 3; ++i) p[i] = byte(static_cast<float>(p[i]) / 255.0f * f);
    }
  }
}

// The width is counted along a row or column. With width 16, x + y from 0 to 15 takes b, and 16 to
// 31 takes a.
void GaragePicture::hazard(float x0, float y0, float x1, float y1, Rgb a, Rgb b, int width) {
  for (int y = py(y0); y < py(y1); ++y)
    for (int x = px(x0); x < px(x1); ++x) blend(x, y, ((x + y) / width) % 2 ? a : b, 1);
}

void GaragePicture::ring(float cx, float cy, float inner, float outer, Rgb color, float alpha) {
  const float x = cx * static_cast<float>(width_), y = cy * static_cast<float>(height_);
  for (int j = static_cast<int>(y - outer - 1); j <= static_cast<int>(y + outer + 1); ++j) {
    for (int i = static_cast<int>(x - outer - 1); i <= static_cast<int>(x + outer + 1); ++i) {
      const float d = std::hypot(static_cast<float>(i) + 0.5f - x, static_cast<float>(j) + 0.5f - y);
      // Each edge fades over one pixel: a pixel centre exactly on the outer radius gets half
      // cover.
      const float cover = std::clamp(outer - d + 0.5f, 0.0f, 1.0f) * std::clamp(d - inner + 0.5f, 0.0f, 1.0f);
      if (cover > 0) blend(i, j, color, alpha * cover);
    }
  }
}

void GaragePicture::spot(float cx, float cy, float radius, Rgb color, float alpha) {
  const float x = cx * static_cast<float>(width_), y = cy * static_cast<float>(height_);
  for (int j = static_cast<int>(y - radius); j <= static_cast<int>(y + radius); ++j) {
    for (int i = static_cast<int>(x - radius); i <= static_cast<int>(x + radius); ++i) {
      const float d = std::hypot(static_cast<float>(i) - x, static_cast<float>(j) - y) / radius;
      // The squared falloff reaches zero smoothly at the rim; halfway out it leaves 0.5625 of
      // alpha.
      if (d < 1) blend(i, j, color, alpha * (1 - d * d) * (1 - d * d));
    }
  }
}

void GaragePicture::lines(float x0, float y0, float x1, float y1, int step, int thickness, Rgb color,
                          bool vertical) {
  for (int y = py(y0); y < py(y1); ++y) {
    for (int x = px(x0); x < px(x1); ++x) {
      // Counting starts at the rectangle's own edge, so the first line lies on it. Step 8 with
      // thickness 3 paints offsets 0 to 2 and skips 3 to 7.
      const int along = vertical ? x - px(x0) : y - py(y0);
      if (along % step < thickness) blend(x, y, color, 1);
    }
  }
}

// Visits the whole picture, since the soft margin reaches outside the core, where the distance is
// zero.
void GaragePicture::soft_box(float x0, float y0, float x1, float y1, float soft, float alpha) {
  const float ax = x0 * static_cast<float>(width_), bx = x1 * static_cast<float>(width_);
  const float ay = y0 * static_cast<float>(height_), by = y1 * static_cast<float>(height_);
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      const float dx = std::max({ax - static_cast<float>(x), static_cast<float>(x) - bx, 0.0f});
      const float dy = std::max({ay - static_cast<float>(y), static_cast<float>(y) - by, 0.0f});
      const float d = std::hypot(dx, dy) / soft;
      const float a = d >= 1 ? 0 : alpha * (1 - d) * (1 - d);
      uint8_t* p =
          rgba_.data() + (static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4;
      // Taking the maximum keeps overlapping boxes from adding up. A new picture is already
      // opaque, so fill_alpha must lower the alpha first for the box to show.
      p[3] = byte(std::max(static_cast<float>(p[3]) / 255.0f, a));
    }
  }
}

bool GaragePicture::write(const std::string& path, bool alpha) const {
  return texture_container_write_packed(path, rgba_.data(), width_, height_,
                                        alpha ? TEXTURE_RGBA8888 : TEXTURE_RGB565, true);
}
