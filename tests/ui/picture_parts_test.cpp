/*
 * Checks the two steps that reduce a picture to the rectangles worth drawing: finding the cells
 * with something to show, then cutting a hidden rectangle out of a list of parts. Parts are
 * fractions of the picture, from 0 to 1, and their order counts in the comparison. The finder has
 * two special answers that must not be mixed up: an empty list means nothing to show, and no list
 * at all means the whole picture.
 */
#include "ui/picture_parts.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A clear 100 x 70 picture (cells of 32: 4 across, the last 4 texels wide; 3 down, the last 6 high)
// with the texels given set.
std::vector<uint32_t> picture(std::initializer_list<std::pair<int, int>> set) {
  // Zero is a clear texel. The value set below has the smallest nonzero top byte, and the tests
  // expect even that to keep its cell.
  std::vector<uint32_t> texels(100 * 70, 0);
  for (auto [x, y] : set) texels[static_cast<size_t>(y * 100 + x)] = 0x01000000;
  return texels;
}

std::optional<std::vector<Rect>> parts_of(const std::vector<uint32_t>& texels) {
  return picture_shown_parts(texels.data(), 100, 70, 100 * 4, 32);
}

// A rectangle in texels of the 100 x 70 picture.
Rect texels(float x, float y, float w, float h) { return rect_make(x / 100, y / 70, w / 100, h / 70); }

void expect_parts(const std::optional<std::vector<Rect>>& parts, const std::vector<Rect>& wanted,
                  const char* what) {
  // A failed ASSERT leaves only this helper, so the remaining rows of a table still run. It also
  // guards the dereference and the indexing that follow.
  ASSERT_TRUE(parts) << what;
  const std::vector<Rect>& got = *parts;
  ASSERT_EQ(got.size(), wanted.size()) << what;
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_FLOAT_EQ(got[i].minX(), wanted[i].minX()) << what << " part " << i;
    EXPECT_FLOAT_EQ(got[i].minY(), wanted[i].minY()) << what << " part " << i;
    EXPECT_FLOAT_EQ(got[i].maxX(), wanted[i].maxX()) << what << " part " << i;
    EXPECT_FLOAT_EQ(got[i].maxY(), wanted[i].maxY()) << what << " part " << i;
  }
}

TEST(PictureShownParts, KeepsTheCellsWhosePixelsCanShowATexel) {
  // Cells that touch are joined. The texel at column 32 is the first of the second cell, so the
  // cell to its left is kept too, giving one part 64 wide. Row 63 is the last of its cell, so the
  // short row below joins in: 32 + 6 = 38 high.
  const struct {
    const char* what;
    std::vector<uint32_t> texels;
    std::vector<Rect> parts;
  } cases[] = {
      {"one texel inside a cell", picture({{40, 40}}), {texels(32, 32, 32, 32)}},
      // Pixels at the edge of the cell before it blend this texel in.
      {"a texel on a cell's first column", picture({{32, 40}}), {texels(0, 32, 64, 32)}},
      {"a texel on a cell's last row", picture({{40, 63}}), {texels(32, 32, 32, 38)}},
      {"the last, narrow cells", picture({{99, 69}}), {texels(96, 64, 4, 6)}},
      {"two columns of cells over two rows",
       picture({{5, 5}, {5, 40}, {70, 5}, {70, 40}}),
       {texels(0, 0, 32, 64), texels(64, 0, 32, 64)}},
      {"nothing to show", picture({}), {}},
  };
  for (const auto& c : cases) expect_parts(parts_of(c.texels), c.parts, c.what);
}

TEST(PictureShownParts, TheWholePictureWhenNoCellIsClear) {
  std::vector<uint32_t> texels(100 * 70, 0);
  // Steps of 16 put texels in all 12 cells, the narrow ones included: column 96 and row 64 are
  // both reached.
  for (int y = 0; y < 70; y += 16) {
    for (int x = 0; x < 100; x += 16) texels[static_cast<size_t>(y * 100 + x)] = 0xFF000000;
  }
  EXPECT_FALSE(parts_of(texels));
}

TEST(PicturePartsWithout, CutsEachPartAroundWhatIsHidden) {
  const Rect whole = rect_make(0, 0, 1, 1);
  const struct {
    const char* what;
    std::vector<Rect> parts;
    Rect hidden;
    std::vector<Rect> kept;
  } cases[] = {
      {"a hole in the middle",
       {whole},
       rect_make(0.25f, 0.5f, 0.5f, 0.25f),
       {rect_make(0, 0, 1, 0.5f), rect_make(0, 0.5f, 0.25f, 0.25f), rect_make(0.75f, 0.5f, 0.25f, 0.25f),
        rect_make(0, 0.75f, 1, 0.25f)}},
      {"a hole reaching past the left and top edges",
       {whole},
       rect_make(-1, -1, 1.5f, 1.25f),
       {rect_make(0.5f, 0, 0.5f, 0.25f), rect_make(0, 0.25f, 1, 0.75f)}},
      {"all of it hidden", {whole}, rect_make(-1, -1, 3, 3), {}},
      {"parts beside the hole kept as they are, the one it touches cut",
       {rect_make(0, 0, 0.25f, 1), rect_make(0.5f, 0, 0.5f, 0.5f)},
       rect_make(0.5f, 0.25f, 1, 1),
       {rect_make(0, 0, 0.25f, 1), rect_make(0.5f, 0, 0.5f, 0.25f)}},
      {"a hole of no area", {whole}, rect_make(0.5f, 0.5f, 0, 0.25f), {whole}},
  };
  // One list serves all rows, so each call has to replace what the row before left in it; the
  // fully hidden row expects it empty.
  std::vector<Rect> kept;
  for (const auto& c : cases) {
    picture_parts_without(c.parts, c.hidden, kept);
    expect_parts(kept, c.kept, c.what);
  }
}

}  // namespace
