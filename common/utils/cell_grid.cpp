/*
 * Copies the top-left rectangle that two grid sizes have in common into a zero-filled grid.
 */
#include "common/utils/cell_grid.h"

#include <algorithm>

std::vector<uint8_t> utils_resize_cell_grid(std::span<const uint8_t> cells, uint32_t width, uint32_t height,
                                            uint32_t new_width, uint32_t new_height) {
  std::vector<uint8_t> resized(static_cast<size_t>(new_width) * new_height, 0);
  const uint32_t columns = std::min(width, new_width);
  const uint32_t rows = std::min(height, new_height);
  for (uint32_t row = 0; row < rows; ++row) {
    // The source advances by the old width and the target by the new one: from 4 to 6 columns, row
    // 2 moves from index 8 to 12.
    const auto from = cells.begin() + static_cast<std::ptrdiff_t>(row) * width;
    std::copy(from, from + columns, resized.begin() + static_cast<std::ptrdiff_t>(row) * new_width);
  }
  return resized;
}
