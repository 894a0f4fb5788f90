/*
 * Reads points and counts pixels in boxes of a decoded picture, both given as fractions so that
 * one check fits pictures of different sizes; the reads go through pixel, which checks no bounds.
 */
#include "tests/e2e/race_picture.h"

#include <set>

#include "common/texture/image_file.h"

namespace {

Rgb pixel(const Image& image, int x, int y) {
  const uint8_t* p = image.pixels.data + (static_cast<size_t>(y) * image.width + x) * 4;
  return {p[0], p[1], p[2]};
}

}  // namespace

Rgb race_picture_at(const Image& image, float fx, float fy) {
  // A fraction of 1 would land one past the edge: 1280 in a picture 1280 wide is clamped to 1279.
  const int x = std::clamp(static_cast<int>(fx * static_cast<float>(image.width)), 0, image.width - 1);
  const int y = std::clamp(static_cast<int>(fy * static_cast<float>(image.height)), 0, image.height - 1);
  return pixel(image, x, y);
}

int race_picture_count(const Image& image, float x0, float y0, float x1, float y1,
                       const std::function<bool(const Rgb&)>& is) {
  // The end column and row are left out, so boxes that meet share no pixel. Nothing is clamped
  // here: the fractions must stay within 0 to 1.
  const auto column = [&image](float f) { return static_cast<int>(f * static_cast<float>(image.width)); };
  const auto row = [&image](float f) { return static_cast<int>(f * static_cast<float>(image.height)); };
  int count = 0;
  for (int y = row(y0); y < row(y1); ++y) {
    for (int x = column(x0); x < column(x1); ++x) count += is(pixel(image, x, y));
  }
  return count;
}

int race_picture_painted(const Image& image, float x0, float y0, float x1, float y1) {
  return race_picture_count(image, x0, y0, x1, y1, [](const Rgb& p) { return p.spread() > 60; });
}

int race_picture_colours(const Image& image) {
  std::set<int> colours;
  for (int i = 0; i < image.width * image.height; i += 7) {
    const Rgb p = pixel(image, i % image.width, i / image.width);
    // Dropping three bits a channel merges close shades: 128 and 135 both become 16.
    colours.insert((p.r >> 3) << 10 | (p.g >> 3) << 5 | p.b >> 3);
  }
  return static_cast<int>(colours.size());
}
