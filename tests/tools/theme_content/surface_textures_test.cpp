// The bundle's ground and road textures, as the race samples them from near to the horizon: packed with
// their whole mipmap chain, tiling without a seam, and still textured at the small levels a distant view
// reads.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/texture/texture_container.h"
#include "common/utils/codecs.h"
#include "common/utils/files.h"
#include "tests/support/theme_fixture.h"

namespace {

// The brightness of each texel of one RGB level, rows from the top.
struct Level {
  int width, height;
  std::vector<float> brightness;

  float at(int x, int y) const { return brightness[static_cast<size_t>(y) * width + x]; }
};

Level rgb_level(const TextureContainer& container, int index) {
  const uint8_t* pixels = container.levels;
  Level level{container.width, container.height, {}};
  for (int i = 0;; ++i) {
    const int stride = (level.width * 3 + 3) / 4 * 4;
    if (i == index) {
      for (int y = 0; y < level.height; ++y) {
        for (int x = 0; x < level.width; ++x) {
          const uint8_t* p = pixels + y * stride + x * 3;
          level.brightness.push_back((p[0] + p[1] + p[2]) / 3.0f);
        }
      }
      return level;
    }
    pixels += static_cast<size_t>(stride) * level.height;
    level.width = std::max(1, level.width / 2);
    level.height = std::max(1, level.height / 2);
  }
}

// The mean brightness step from one column to the next along x (rows along y): the largest inside the
// picture, and the one across its wrap (the last column to the first).
struct Steps {
  float largest_inside, wrap;
};
Steps steps(const Level& level, bool along_x) {
  const int n = along_x ? level.width : level.height, m = along_x ? level.height : level.width;
  auto at = [&](int i, int j) { return along_x ? level.at(i, j) : level.at(j, i); };
  auto step = [&](int from, int to) {
    double sum = 0;
    for (int j = 0; j < m; ++j) sum += std::fabs(at(to, j) - at(from, j));
    return static_cast<float>(sum / m);
  };
  Steps s{0, step(n - 1, 0)};
  for (int i = 0; i + 1 < n; ++i) s.largest_inside = std::max(s.largest_inside, step(i, i + 1));
  return s;
}

float deviation(const Level& level) {
  double sum = 0, squares = 0;
  for (float b : level.brightness) {
    sum += b;
    squares += b * b;
  }
  const double n = static_cast<double>(level.brightness.size()), mean = sum / n;
  return static_cast<float>(std::sqrt(std::max(0.0, squares / n - mean * mean)));
}

TEST(SurfaceTextures, WholeMipChainSeamlessAndTexturedAtADistance) {
  for (const std::string& desc : test_bundle_surface_textures()) {
    const std::string file = desc.substr(0, desc.find('|'));
    SCOPED_TRACE(file);
    std::optional<ByteBuffer> bytes = utils_lz4_unpack(utils_read_bundle_file(file.c_str()));
    ASSERT_TRUE(bytes);
    TextureContainer container;
    std::string error;
    ASSERT_TRUE(
        texture_container_parse(bytes->data, static_cast<uint32_t>(bytes->length), &container, &error))
        << error;
    ASSERT_EQ(container.format, TEXTURE_RGB888);
    int levels = 1;
    for (int size = std::max(container.width, container.height); size > 1; size /= 2) ++levels;
    EXPECT_EQ(container.level_count, levels);

    const Level full = rgb_level(container, 0);
    for (bool along_x : {true, false}) {
      const Steps s = steps(full, along_x);
      // A crack or joint may run along the edge; a seam stands out from every line inside.
      EXPECT_LE(s.wrap, 1.25f * s.largest_inside) << (along_x ? "seam along x" : "seam along y");
    }
    // The 32-texel level stands for the ground some way off: it keeps a visible pattern.
    int distant = 0;
    while ((container.width >> distant) > 32) ++distant;
    EXPECT_GT(deviation(rgb_level(container, distant)), 4.0f) << "flat at a distance";
  }
}

}  // namespace
