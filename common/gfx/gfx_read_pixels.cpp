/*
 * Reads all rows into one buffer, then copies them in reverse order into another: with height 3,
 * GL's row 0 becomes row 2. Four bytes per pixel keep rows free of padding.
 */
#include "common/gfx/gfx_read_pixels.h"

#include <cstring>

#include "platform/gl/gl_api.h"

std::vector<uint8_t> gfx_read_pixels_top_down(int width, int height) {
  const size_t row = static_cast<size_t>(width) * 4;
  std::vector<uint8_t> bottom_up(row * static_cast<size_t>(height));
  gl.ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottom_up.data());
  std::vector<uint8_t> rows(bottom_up.size());
  for (int y = 0; y < height; ++y) {
    std::memcpy(&rows[static_cast<size_t>(height - 1 - y) * row], &bottom_up[static_cast<size_t>(y) * row],
                row);
  }
  return rows;
}
