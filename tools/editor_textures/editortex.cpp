// Writes the pictures the track editor loads besides the themes' own, drawn here:
//   editortex bundle_dir
// transition_bg.jpg: the backdrop shown while the editor's screens change, a dusty sky fading into
// sand with a faint grain. editor_road_point.png: the handle on a road's control points, a white
// ring around a dark dot. editor_road_point_draw.png: the handle on a road's end in the draw-road
// mode, a ring with an arrow pointing along +x (the editor turns it along the road). Its size is
// the finger's reach when a road is continued, so it is larger than the point handle.
// editor_object_rotation_gizmo.png: the rotation handle of the selected object, a circular arrow.
// editor_road_point_selected.png: the selected control point, the point handle in amber.
// editor_object_selection_glow.png: a soft amber halo drawn under the selected object.
// editor_direction_arrow.png: the race direction on a road segment, an arrow along +x.
// track_preview_icon_start_white.png, track_preview_icon_finish_white.png: the minimap's start (a
// white flag on a pole, its pole along the gate) and finish (a chequered disc) icons.
// track_preview_icon_start_grey.png, track_preview_icon_finish_grey.png: the same in mid grey, for
// outlines on light backgrounds.
// The handles are PNGs with even sides; the editor measures them to size its hit tests.

#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "platform/base/paths.h"

namespace {

constexpr int kBackdropSize = 512;
constexpr int kPointSize = 64;
constexpr int kRoadEndSize = 96;
constexpr int kGizmoSize = 64;
constexpr int kGlowSize = 128;
constexpr int kArrowSize = 64;
constexpr int kIconSize = 32;
constexpr float kPi = std::numbers::pi_v<float>;

uint8_t mix(float a, float b, float f) { return static_cast<uint8_t>(std::lround(a + (b - a) * f)); }

std::vector<uint8_t> backdrop() {
  const float sky[3] = {196, 170, 132};
  const float sand[3] = {122, 88, 56};
  std::vector<uint8_t> rgb(static_cast<size_t>(kBackdropSize) * kBackdropSize * 3);
  uint32_t seed = 12345;
  for (int y = 0; y < kBackdropSize; ++y) {
    const float f = static_cast<float>(y) / (kBackdropSize - 1);
    const float fade = f * f * (3 - 2 * f);
    for (int x = 0; x < kBackdropSize; ++x) {
      seed = seed * 1664525u + 1013904223u;
      const float grain = static_cast<float>(seed >> 24) / 255.0f * 10.0f - 5.0f;
      uint8_t* p = &rgb[(static_cast<size_t>(y) * kBackdropSize + x) * 3];
      for (int c = 0; c < 3; ++c) p[c] = mix(sky[c] + grain, sand[c] + grain, fade);
    }
  }
  return rgb;
}

// A square RGBA picture painted in layers; each layer's coverage comes from a signed distance
// (negative inside), blurred over one pixel so the edges are smooth.
struct Picture {
  int size;
  std::vector<float> rgba;  // straight alpha, 0..1

  explicit Picture(int s) : size(s), rgba(static_cast<size_t>(s) * s * 4, 0.0f) {}

  template <typename Distance>
  void paint(const float colour[4], Distance distance) {
    const float half = 0.5f * static_cast<float>(size);
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        // Centred coordinates with y up, so +x and counter-clockwise read as on the ground.
        const float px = static_cast<float>(x) + 0.5f - half;
        const float py = half - (static_cast<float>(y) + 0.5f);
        const float cover = std::clamp(0.5f - distance(px, py), 0.0f, 1.0f) * colour[3];
        float* p = &rgba[(static_cast<size_t>(y) * size + x) * 4];
        const float alpha = cover + p[3] * (1 - cover);
        for (int c = 0; c < 3; ++c) {
          p[c] = alpha > 0 ? (colour[c] * cover + p[c] * p[3] * (1 - cover)) / alpha : 0.0f;
        }
        p[3] = alpha;
      }
    }
  }

  std::vector<uint8_t> bytes() const {
    std::vector<uint8_t> out(rgba.size());
    for (size_t i = 0; i < rgba.size(); ++i) out[i] = static_cast<uint8_t>(std::lround(rgba[i] * 255.0f));
    return out;
  }
};

constexpr float kWhite[4] = {1, 1, 1, 1};
constexpr float kGrey[4] = {0.55f, 0.55f, 0.55f, 1};
constexpr float kShade[4] = {0.1f, 0.08f, 0.06f, 0.6f};
constexpr float kAmber[4] = {1.0f, 0.75f, 0.25f, 1};

float ring(float x, float y, float radius, float half_width) {
  return std::fabs(std::hypot(x, y) - radius) - half_width;
}

float disc(float x, float y, float radius) { return std::hypot(x, y) - radius; }

// The distance to the triangle a, b, c (counter-clockwise), negative inside.
float triangle(float x, float y, const float (&p)[3][2]) {
  float inside = -1e9f;
  float outside = 1e9f;
  for (int i = 0; i < 3; ++i) {
    const float* a = p[i];
    const float* b = p[(i + 1) % 3];
    const float ex = b[0] - a[0], ey = b[1] - a[1];
    const float len = std::hypot(ex, ey);
    const float side = ((x - a[0]) * ey - (y - a[1]) * ex) / len;  // positive right of the edge: outside
    inside = std::max(inside, side);
    const float f = std::clamp(((x - a[0]) * ex + (y - a[1]) * ey) / (len * len), 0.0f, 1.0f);
    outside = std::min(outside, std::hypot(x - a[0] - f * ex, y - a[1] - f * ey));
  }
  return inside <= 0 ? inside : outside;
}

Picture road_point() {
  Picture picture(kPointSize);
  picture.paint(kShade, [](float x, float y) { return disc(x, y, 30); });
  picture.paint(kWhite, [](float x, float y) { return ring(x, y, 24, 3.5f); });
  picture.paint(kWhite, [](float x, float y) { return disc(x, y, 7); });
  return picture;
}

Picture road_end() {
  Picture picture(kRoadEndSize);
  picture.paint(kShade, [](float x, float y) { return disc(x, y, 46); });
  picture.paint(kAmber, [](float x, float y) { return ring(x, y, 38, 4); });
  const float head[3][2] = {{28, 0}, {4, 18}, {4, -18}};
  picture.paint(kWhite, [&head](float x, float y) { return triangle(x, y, head); });
  picture.paint(kWhite, [](float x, float y) { return std::max(std::fabs(y) - 6, std::fabs(x + 10) - 16); });
  return picture;
}

Picture rotation_gizmo() {
  Picture picture(kGizmoSize);
  picture.paint(kShade, [](float x, float y) { return disc(x, y, 30); });
  // Two thirds of a ring, open towards +x, with an arrow head at its upper end turning clockwise.
  picture.paint(kWhite, [](float x, float y) {
    return std::fabs(std::atan2(y, x)) < kPi / 3 ? 1e9f : ring(x, y, 20, 3.5f);
  });
  const float head[3][2] = {{20.4f, 11.3f}, {14.5f, 25.1f}, {5.5f, 9.5f}};
  picture.paint(kWhite, [&head](float x, float y) { return triangle(x, y, head); });
  return picture;
}

Picture selected_road_point() {
  Picture picture(kPointSize);
  picture.paint(kShade, [](float x, float y) { return disc(x, y, 30); });
  picture.paint(kAmber, [](float x, float y) { return ring(x, y, 24, 4.5f); });
  picture.paint(kAmber, [](float x, float y) { return disc(x, y, 9); });
  return picture;
}

// Alpha falls from the centre to nothing at the rim, so the halo has no visible edge; the bundle's
// PNGs are drawn premultiplied and blended by alpha again, which squares it into a linear fall.
Picture selection_glow() {
  Picture picture(kGlowSize);
  const float half = 0.5f * kGlowSize;
  for (int y = 0; y < kGlowSize; ++y) {
    for (int x = 0; x < kGlowSize; ++x) {
      const float r =
          std::hypot(static_cast<float>(x) + 0.5f - half, static_cast<float>(y) + 0.5f - half) / half;
      const float f = std::clamp(1.0f - r, 0.0f, 1.0f);
      float* p = &picture.rgba[(static_cast<size_t>(y) * kGlowSize + x) * 4];
      p[0] = kAmber[0];
      p[1] = kAmber[1];
      p[2] = kAmber[2];
      p[3] = 0.75f * std::sqrt(f);
    }
  }
  return picture;
}

Picture direction_arrow() {
  Picture picture(kArrowSize);
  const float head[3][2] = {{26, 0}, {2, 20}, {2, -20}};
  picture.paint(kShade, [&head](float x, float y) { return triangle(x, y, head) - 3; });
  picture.paint(kWhite, [&head](float x, float y) { return triangle(x, y, head); });
  picture.paint(kWhite, [](float x, float y) { return std::max(std::fabs(y) - 7, std::fabs(x + 12) - 15); });
  return picture;
}

Picture start_icon(const float (&colour)[4]) {
  Picture picture(kIconSize);
  picture.paint(colour,
                [](float x, float y) { return std::max(std::fabs(x + 9) - 1.5f, std::fabs(y) - 14); });
  picture.paint(colour,
                [](float x, float y) { return std::max(std::fabs(x - 2) - 10, std::fabs(y - 7) - 6); });
  return picture;
}

Picture finish_icon(const float (&colour)[4]) {
  Picture picture(kIconSize);
  const float dark[4] = {0.1f, 0.1f, 0.1f, 1};
  picture.paint(colour, [](float x, float y) { return disc(x, y, 14); });
  picture.paint(dark, [](float x, float y) {
    const bool odd = ((static_cast<int>(std::floor(x / 7)) + static_cast<int>(std::floor(y / 7))) & 1) != 0;
    return odd ? disc(x, y, 12) : 1e9f;
  });
  return picture;
}

bool write_png(const std::string& dir, const char* name, const Picture& picture) {
  const std::string path = path_join(dir, name);
  const std::vector<uint8_t> rgba = picture.bytes();
  if (stbi_write_png(path.c_str(), picture.size, picture.size, 4, rgba.data(), picture.size * 4)) return true;
  std::fprintf(stderr, "editortex: cannot write %s\n", path.c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: editortex bundle_dir\n");
    return 2;
  }
  const std::string path = path_join(argv[1], "transition_bg.jpg");
  const std::vector<uint8_t> rgb = backdrop();
  if (!stbi_write_jpg(path.c_str(), kBackdropSize, kBackdropSize, 3, rgb.data(), 90)) {
    std::fprintf(stderr, "editortex: cannot write %s\n", path.c_str());
    return 1;
  }
  const bool written = write_png(argv[1], "editor_road_point.png", road_point()) &&
                       write_png(argv[1], "editor_road_point_draw.png", road_end()) &&
                       write_png(argv[1], "editor_object_rotation_gizmo.png", rotation_gizmo()) &&
                       write_png(argv[1], "editor_road_point_selected.png", selected_road_point()) &&
                       write_png(argv[1], "editor_object_selection_glow.png", selection_glow()) &&
                       write_png(argv[1], "editor_direction_arrow.png", direction_arrow()) &&
                       write_png(argv[1], "track_preview_icon_start_white.png", start_icon(kWhite)) &&
                       write_png(argv[1], "track_preview_icon_finish_white.png", finish_icon(kWhite)) &&
                       write_png(argv[1], "track_preview_icon_start_grey.png", start_icon(kGrey)) &&
                       write_png(argv[1], "track_preview_icon_finish_grey.png", finish_icon(kGrey));
  return written ? 0 : 1;
}
