#pragma once

#include <cstdint>
#include <span>
#include <vector>

// The cells of a width x height grid (row after row) in a grid of new_width x new_height: each cell
// keeps its column and row, cells outside the old grid are 0 and those outside the new one are left.
std::vector<uint8_t> utils_resize_cell_grid(std::span<const uint8_t> cells, uint32_t width, uint32_t height,
                                            uint32_t new_width, uint32_t new_height);
