// Writes the pictures the track editor loads besides the themes' own, drawn here:
//   editortex bundle_dir
// transition_bg.jpg: the backdrop shown while the editor's screens change, a dusty sky fading into
// sand with a faint grain.

#include <stb_image_write.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/base/paths.h"

namespace {

constexpr int kSize = 512;

uint8_t mix(float a, float b, float f) { return static_cast<uint8_t>(std::lround(a + (b - a) * f)); }

std::vector<uint8_t> backdrop() {
  const float sky[3] = {196, 170, 132};
  const float sand[3] = {122, 88, 56};
  std::vector<uint8_t> rgb(static_cast<size_t>(kSize) * kSize * 3);
  uint32_t seed = 12345;
  for (int y = 0; y < kSize; ++y) {
    const float f = static_cast<float>(y) / (kSize - 1);
    const float fade = f * f * (3 - 2 * f);
    for (int x = 0; x < kSize; ++x) {
      seed = seed * 1664525u + 1013904223u;
      const float grain = static_cast<float>(seed >> 24) / 255.0f * 10.0f - 5.0f;
      uint8_t* p = &rgb[(static_cast<size_t>(y) * kSize + x) * 3];
      for (int c = 0; c < 3; ++c) p[c] = mix(sky[c] + grain, sand[c] + grain, fade);
    }
  }
  return rgb;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: editortex bundle_dir\n");
    return 2;
  }
  const std::string path = path_join(argv[1], "transition_bg.jpg");
  const std::vector<uint8_t> rgb = backdrop();
  if (!stbi_write_jpg(path.c_str(), kSize, kSize, 3, rgb.data(), 90)) {
    std::fprintf(stderr, "editortex: cannot write %s\n", path.c_str());
    return 1;
  }
  return 0;
}
