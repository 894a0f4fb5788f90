/*
 * Checks that grids stored row by row keep each cell at its column and row when the size changes.
 * The first test works on plain cells; the second sends ground and forest texts through decoding,
 * resizing and encoding again. One marked cell is followed to its new index, which moves because
 * the row width changes.
 */
#include "common/utils/cell_grid.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/ground/ground_grid.h"
#include "common/utils/codecs.h"
#include "common/vegetation/vegetation_grid.h"

namespace {

// Cells are listed row by row, width times height of them. Cells outside the new size are dropped
// and new ones are 0: growing {1, 2, 3, 4} from 2x2 to 3x3 puts a 0 after each old row and adds a
// row of zeros.
struct Resize {
  const char* name;
  uint32_t width, height, new_width, new_height;
  std::vector<uint8_t> cells, expected;
};

TEST(CellGrid, CellsKeepTheirColumnAndRow) {
  const Resize cases[] = {
      {"grow", 2, 2, 3, 3, {1, 2, 3, 4}, {1, 2, 0, 3, 4, 0, 0, 0, 0}},
      {"shrink", 3, 2, 2, 1, {1, 2, 3, 4, 5, 6}, {1, 2}},
      {"wider, lower", 2, 2, 3, 1, {1, 2, 3, 4}, {1, 2, 0}},
      {"same", 2, 1, 2, 1, {7, 8}, {7, 8}},
  };
  for (const Resize& c : cases) {
    EXPECT_EQ(utils_resize_cell_grid(c.cells, c.width, c.height, c.new_width, c.new_height), c.expected)
        << c.name;
  }
}

// A grid text made at one area size reads back at another with its cells in place.
TEST(CellGrid, GroundAndForestTextsAreRemadeForAnotherArea) {
  // Ground has 50 cells to a side for each unit of area, and its packed form holds two cells in a
  // byte, the even one in the low four bits.
  std::vector<uint8_t> ground(50 * 50, 0);
  ground[10 * 50 + 20] = 3;
  std::vector<uint8_t> packed(ground.size() / 2);
  for (size_t k = 0; k < packed.size(); ++k)
    packed[k] = static_cast<uint8_t>(ground[2 * k] | (ground[2 * k + 1] << 4));
  const std::string decals = utils_base64_encode(
      utils_deflate_buffer(byte_buffer_from_bytes(packed.data(), static_cast<int32_t>(packed.size()))));
  const std::optional<std::string> resized = ground_resize_decals(decals.c_str(), 1, 1, 2, 3);
  ASSERT_TRUE(resized);
  std::optional<ByteBuffer> payload = ground_decode_decals(resized->c_str(), 100, 150);
  ASSERT_TRUE(payload);
  // Column 20 of row 10 was cell 520 and is cell 1020 at a width of 100, so it moves from byte 260
  // to byte 510. The index is even and its neighbour is 0, so the whole byte equals 3.
  EXPECT_EQ(payload->data[(10 * 100 + 20) / 2], 3);
  EXPECT_FALSE(ground_resize_decals(decals.c_str(), 2, 1, 2, 2)) << "decoded at a size it was not made for";

  std::vector<uint8_t> forest(100 * 100, 0);
  // Forest has 100 cells to a side for each unit and one byte per cell. This one lies in the last
  // row of the old grid and moves from index 9901 to 29701.
  forest[99 * 100 + 1] = 2;
  const std::string coverage = utils_base64_encode(
      utils_deflate_buffer(byte_buffer_from_bytes(forest.data(), static_cast<int32_t>(forest.size()))));
  const std::optional<std::string> grown = vegetation_resize_coverage(coverage.c_str(), 1, 1, 3, 2);
  ASSERT_TRUE(grown);
  std::optional<ByteBuffer> cells = vegetation_decode_coverage(grown->c_str(), 300, 200);
  ASSERT_TRUE(cells);
  EXPECT_EQ(cells->data[99 * 300 + 1], 2);
  // Counting the non-zero cells shows that the mark was moved and not also left at its old index.
  int forest_cells = 0;
  for (int32_t i = 0; i < cells->length; ++i) forest_cells += cells->data[i] != 0;
  EXPECT_EQ(forest_cells, 1);
}

}  // namespace
