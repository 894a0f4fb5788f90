// Writes the textures the game loads at launch besides its atlases and fonts, drawn here until the
// bundle's own pictures arrive:
//   launchtex bundle_dir
// timer_1..3.plz: the start countdown's digits; decal_mask.plz: the cover of painted ground's soft edges;
// rough_mask.plz: the cover of rough road edges across their width, tiling along the road;
// skybox.plz: the sky the car body reflects; blob_shadow.plz: the soft round shadow under objects;
// flare_front.plz and flare_rear.plz: the glow added over a car's lamps (white reversing lamps, red
// brake lamps) on black.

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/texture/texture_container.h"
#include "platform/base/paths.h"

namespace {

struct Picture {
  int width;
  int height;
  std::vector<uint8_t> rgba;

  Picture(int w, int h) : width(w), height(h), rgba(static_cast<size_t>(w) * h * 4, 0) {}
  uint8_t* at(int x, int y) { return rgba.data() + (static_cast<size_t>(y) * width + x) * 4; }
};

bool write(const std::string& dir, const char* name, const Picture& picture, TextureFormat format,
           bool mipmaps) {
  std::string path = path_join(dir, name);
  if (texture_container_write_packed(path, picture.rgba.data(), picture.width, picture.height, format,
                                     mipmaps)) {
    return true;
  }
  std::fprintf(stderr, "launchtex: cannot write %s\n", path.c_str());
  return false;
}

// A countdown digit as the HUD shows it, on a square it stretches to: a heavy white numeral shading to
// a pale grey at its foot, in a dark outline over a soft drop shadow, its ink centred on the square.
Picture digit(int value) {
  constexpr int kSize = 256;
  constexpr double kFontSize = 250, kOutline = 16, kShadowOffset = 7;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSize, kSize);
  cairo_t* cr = cairo_create(surface);
  cairo_select_font_face(cr, "Inter", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, kFontSize);
  const char text[2] = {static_cast<char>('0' + value), 0};
  cairo_text_extents_t ink;
  cairo_text_extents(cr, text, &ink);
  const double x = (kSize - ink.width) / 2 - ink.x_bearing - kShadowOffset / 2;
  const double y = (kSize - ink.height) / 2 - ink.y_bearing - kShadowOffset / 2;
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  // The shadow: the outlined numeral, moved down and right, widened in steps toward transparent.
  for (int step = 3; step >= 1; --step) {
    cairo_new_path(cr);
    cairo_move_to(cr, x + kShadowOffset, y + kShadowOffset);
    cairo_text_path(cr, text);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.18);
    cairo_set_line_width(cr, kOutline + 4.0 * step);
    cairo_stroke_preserve(cr);
    cairo_fill(cr);
  }
  cairo_new_path(cr);
  cairo_move_to(cr, x, y);
  cairo_text_path(cr, text);
  cairo_set_source_rgba(cr, 0.08, 0.09, 0.1, 0.92);
  cairo_set_line_width(cr, kOutline);
  cairo_stroke_preserve(cr);
  cairo_pattern_t* shade =
      cairo_pattern_create_linear(0, y + ink.y_bearing, 0, y + ink.y_bearing + ink.height);
  cairo_pattern_add_color_stop_rgb(shade, 0, 1, 1, 1);
  cairo_pattern_add_color_stop_rgb(shade, 0.55, 0.97, 0.97, 0.95);
  cairo_pattern_add_color_stop_rgb(shade, 1, 0.78, 0.79, 0.8);
  cairo_set_source(cr, shade);
  cairo_fill(cr);
  cairo_pattern_destroy(shade);
  cairo_surface_flush(surface);

  // Cairo's premultiplied native-endian words to straight RGBA.
  Picture picture(kSize, kSize);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int row = 0; row < kSize; ++row) {
    for (int column = 0; column < kSize; ++column) {
      uint32_t word;
      std::memcpy(&word, data + static_cast<size_t>(row) * stride + column * 4, 4);
      const uint32_t alpha = word >> 24;
      uint8_t* p = picture.at(column, row);
      for (int c = 0; c < 3; ++c) {
        const uint32_t premultiplied = (word >> (16 - 8 * c)) & 0xff;
        p[c] = alpha
                   ? static_cast<uint8_t>(std::min<uint32_t>(255, (premultiplied * 255 + alpha / 2) / alpha))
                   : 0;
      }
      p[3] = static_cast<uint8_t>(alpha);
    }
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return picture;
}

// Smooth value noise in 0..1 at (x, y) in lattice units, repeating every `cells` lattice cells.
float periodic_noise(float x, float y, int cells) {
  auto lattice = [cells](int i, int j) {
    uint32_t h =
        static_cast<uint32_t>(i % cells) * 374761393u + static_cast<uint32_t>(j % cells) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xffff) / 65535.0f;
  };
  int i = static_cast<int>(x);
  int j = static_cast<int>(y);
  float u = x - static_cast<float>(i);
  float v = y - static_cast<float>(j);
  u = u * u * (3 - 2 * u);
  v = v * v * (3 - 2 * v);
  return (lattice(i, j) * (1 - u) + lattice(i + 1, j) * u) * (1 - v) +
         (lattice(i, j + 1) * (1 - u) + lattice(i + 1, j + 1) * u) * v;
}

// Smooth value noise in 0..1 that tiles over a picture of `size` pixels.
float tiling_noise(int x, int y, int size, int period) {
  const float p = static_cast<float>(period);
  return periodic_noise(static_cast<float>(x) / p, static_cast<float>(y) / p, size / period);
}

// Cover of painted ground's soft edge, a 3 x 3 atlas laid out like the neighbourhood of a painted
// cell: full in and next to the centre cell, none at the outer border, rounded towards the corners.
// The line between wanders with noise that repeats per atlas cell, so the edges of two painted
// neighbours meet without a seam; it stays clear of both ends, so the blend starts at the painted
// cell's full colour and ends where its quad ends.
Picture decal_mask(int size) {
  Picture picture(size, size);
  const float third = 1.0f / 3.0f;
  for (int y = 0; y < size; ++y) {
    const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(size);
    for (int x = 0; x < size; ++x) {
      const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(size);
      const float du = std::max({third - u, u - 2 * third, 0.0f});
      const float dv = std::max({third - v, v - 2 * third, 0.0f});
      const float away = std::sqrt(du * du + dv * dv) / third;  // 1 at the middle of the outer border
      const float n = 0.65f * periodic_noise(u * 12, v * 12, 4) + 0.35f * periodic_noise(u * 48, v * 48, 16);
      const float line = 0.5f + 0.4f * (n - 0.5f);
      const float t = std::clamp((line - away) / 0.5f + 0.5f, 0.0f, 1.0f);
      picture.at(x, y)[3] = static_cast<uint8_t>(t * t * (3 - 2 * t) * 255.0f);
    }
  }
  return picture;
}

// Cover of a road's rough edge: rows run across the edge from its outer line (row 0, bare) to the
// road (last row, covered), and the line between them wanders with the noise along the road.
Picture edge_mask(int size, int period) {
  Picture picture(size, size);
  for (int y = 0; y < size; ++y) {
    const float across = (static_cast<float>(y) + 0.5f) / static_cast<float>(size);
    for (int x = 0; x < size; ++x) {
      const float n = 0.65f * tiling_noise(x, y, size, period) + 0.35f * tiling_noise(x, y, size, period / 4);
      const float line = 0.42f + 0.44f * (n - 0.5f);
      const float t = std::clamp((across - line + 0.08f) / 0.16f, 0.0f, 1.0f);
      picture.at(x, y)[3] = static_cast<uint8_t>(t * t * (3 - 2 * t) * 255.0f);
    }
  }
  return picture;
}

// Horizon at the middle row: pale near it, deeper blue above, dusty ground below.
Picture sky() {
  Picture picture(128, 64);
  for (int y = 0; y < picture.height; ++y) {
    float t = static_cast<float>(y) / (picture.height - 1);
    for (int x = 0; x < picture.width; ++x) {
      uint8_t* p = picture.at(x, y);
      if (t < 0.5f) {
        float k = t * 2.0f;
        p[0] = static_cast<uint8_t>(60 + 150 * k);
        p[1] = static_cast<uint8_t>(110 + 110 * k);
        p[2] = static_cast<uint8_t>(200 + 40 * k);
      } else {
        float k = (t - 0.5f) * 2.0f;
        p[0] = static_cast<uint8_t>(150 - 60 * k);
        p[1] = static_cast<uint8_t>(130 - 50 * k);
        p[2] = static_cast<uint8_t>(100 - 40 * k);
      }
      p[3] = 255;
    }
  }
  return picture;
}

// Black with alpha falling from the centre to 0 at the edge.
Picture blob() {
  Picture picture(64, 64);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      float dx = (x + 0.5f - 32.0f) / 32.0f;
      float dy = (y + 0.5f - 32.0f) / 32.0f;
      float falloff = std::clamp(1.0f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
      picture.at(x, y)[3] = static_cast<uint8_t>(falloff * falloff * (3 - 2 * falloff) * 255.0f);
    }
  }
  return picture;
}

// A round glow of the colour on black, bright in its core: the flare program adds it to the frame.
Picture glow(float r, float g, float b) {
  Picture picture(64, 64);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      const float dx = (x + 0.5f - 32.0f) / 32.0f, dy = (y + 0.5f - 32.0f) / 32.0f;
      const float d = std::sqrt(dx * dx + dy * dy);
      const float halo = std::clamp(1.0f - d, 0.0f, 1.0f);
      const float core = std::clamp(1.0f - d * 4.0f, 0.0f, 1.0f);
      const float light = std::min(1.0f, halo * halo * 0.8f + core);
      uint8_t* p = picture.at(x, y);
      // The core burns towards white.
      p[0] = static_cast<uint8_t>(std::min(1.0f, light * r + core * 0.6f) * 255.0f);
      p[1] = static_cast<uint8_t>(std::min(1.0f, light * g + core * 0.6f) * 255.0f);
      p[2] = static_cast<uint8_t>(std::min(1.0f, light * b + core * 0.6f) * 255.0f);
      p[3] = 255;
    }
  }
  return picture;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: launchtex bundle_dir\n");
    return 2;
  }
  std::string dir = argv[1];
  bool ok = write(dir, "timer_1.plz", digit(1), TEXTURE_RGBA8888, false) &&
            write(dir, "timer_2.plz", digit(2), TEXTURE_RGBA8888, false) &&
            write(dir, "timer_3.plz", digit(3), TEXTURE_RGBA8888, false) &&
            write(dir, "decal_mask.plz", decal_mask(256), TEXTURE_A8, true) &&
            write(dir, "rough_mask.plz", edge_mask(128, 16), TEXTURE_A8, true) &&
            write(dir, "skybox.plz", sky(), TEXTURE_RGB888, false) &&
            write(dir, "blob_shadow.plz", blob(), TEXTURE_A8, true) &&
            write(dir, "flare_front.plz", glow(1.0f, 0.95f, 0.85f), TEXTURE_RGB888, true) &&
            write(dir, "flare_rear.plz", glow(1.0f, 0.12f, 0.08f), TEXTURE_RGB888, true);
  return ok ? 0 : 1;
}
