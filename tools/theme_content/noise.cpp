/*
 * Computes repeatable noise from integer hashes, with no stored state, so a pixel depends on
 * nothing but its arguments. The lattice functions scale pixels to cells and hash the cells around
 * them. Cell numbers are wrapped before hashing, which makes opposite edges meet.
 */
#include "tools/theme_content/noise.h"

#include <cmath>

namespace {

// In C++ the remainder of a negative number is negative; adding cells corrects it, so wrap(-1, 8)
// is 7.
int wrap(int i, int cells) { return ((i % cells) + cells) % cells; }

}  // namespace

float hash01(uint32_t seed, int i, int j) {
  uint32_t h =
      seed * 2246822519u + static_cast<uint32_t>(i) * 374761393u + static_cast<uint32_t>(j) * 668265263u;
  // Unsigned overflow wraps by definition, so results match across platforms.
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<float>((h ^ (h >> 16)) & 0xffff) / 65535.0f;
}

float value_noise(uint32_t seed, float x, float y, int size, int cells_x, int cells_y) {
  float fx = x * static_cast<float>(cells_x) / static_cast<float>(size);
  float fy = y * static_cast<float>(cells_y) / static_cast<float>(size);
  int i = static_cast<int>(std::floor(fx)), j = static_cast<int>(std::floor(fy));
  float u = fx - static_cast<float>(i), v = fy - static_cast<float>(j);
  // Flattens the slope at lattice points, which hides the grid.
  u = u * u * (3 - 2 * u);
  v = v * v * (3 - 2 * v);
  auto at = [&](int a, int b) { return hash01(seed, wrap(a, cells_x), wrap(b, cells_y)); };
  return (at(i, j) * (1 - u) + at(i + 1, j) * u) * (1 - v) +
         (at(i, j + 1) * (1 - u) + at(i + 1, j + 1) * u) * v;
}

float layered_noise(uint32_t seed, float x, float y, int size, int cells, int octaves) {
  float sum = 0, weight = 0, amplitude = 1;
  for (int k = 0; k < octaves; ++k) {
    sum +=
        amplitude * value_noise(seed + static_cast<uint32_t>(k) * 131u, x, y, size, cells << k, cells << k);
    weight += amplitude;
    amplitude *= 0.5f;
  }
  // Three octaves weigh 1.75 together; octaves must be at least 1.
  return sum / weight;
}

CellSample cell_noise(uint32_t seed, float x, float y, int size, int cells) {
  float fx = x * static_cast<float>(cells) / static_cast<float>(size);
  float fy = y * static_cast<float>(cells) / static_cast<float>(size);
  int i = static_cast<int>(std::floor(fx)), j = static_cast<int>(std::floor(fy));
  CellSample sample{1e9f, 1e9f, 0};
  for (int dj = -1; dj <= 1; ++dj) {
    for (int di = -1; di <= 1; ++di) {
      int ci = wrap(i + di, cells), cj = wrap(j + dj, cells);
      // Distance uses the unwrapped cell, the hash the wrapped one, so points across an edge stay
      // near.
      float px = static_cast<float>(i + di) + 0.1f + 0.8f * hash01(seed, ci, cj);
      float py = static_cast<float>(j + dj) + 0.1f + 0.8f * hash01(seed + 1, ci, cj);
      float d = std::hypot(px - fx, py - fy);
      if (d < sample.nearest) {
        sample.second = sample.nearest;
        sample.nearest = d;
        sample.id = hash01(seed + 2, ci, cj);
      } else if (d < sample.second) {
        sample.second = d;
      }
    }
  }
  return sample;
}
