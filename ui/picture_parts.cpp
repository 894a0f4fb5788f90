/*
 * Finds the rectangles of a picture worth drawing, and cuts a hidden rectangle out of such a list.
 * The first function tests the picture cell by cell, joins neighbouring kept cells into runs, then
 * stacks rows with identical runs into taller rectangles. The second works on those unit-square
 * rectangles alone and needs no pixels.
 */
#include "ui/picture_parts.h"

#include <algorithm>

namespace {

// Whether every texel of columns [x0, x1) and rows [y0, y1) is clear.
bool clear_block(const uint32_t* pixels, int stride, int x0, int y0, int x1, int y1) {
  for (int y = y0; y < y1; ++y) {
    // The stride counts bytes, so the row is found through a byte pointer before texels are
    // indexed.
    const auto* row = reinterpret_cast<const uint32_t*>(reinterpret_cast<const unsigned char*>(pixels) +
                                                        static_cast<size_t>(y) * stride);
    if (std::any_of(row + x0, row + x1, [](uint32_t texel) { return texel != 0; })) return false;
  }
  return true;
}

struct Run {
  int from, to;  // cells [from, to) of a row
  bool operator==(const Run&) const = default;
};

}  // namespace

std::optional<std::vector<Rect>> picture_shown_parts(const uint32_t* pixels, int width, int height,
                                                     int stride, int cell) {
  // Rounded up, so a partial cell at the edge counts: width 10 with cells of 4 gives 3 columns.
  // `cell` must be positive.
  const int columns = (width + cell - 1) / cell, rows = (height + cell - 1) / cell;
  std::vector<std::vector<Run>> runs(static_cast<size_t>(rows));
  bool any_clear = false;
  for (int row = 0; row < rows; ++row) {
    // The tested block reaches one texel past the cell on each side, within the picture: for cells
    // of 4, row 1 covers 4 to 8 but tests 3 to 9.
    const int y0 = std::max(0, row * cell - 1), y1 = std::min(height, (row + 1) * cell + 1);
    for (int column = 0; column < columns; ++column) {
      const int x0 = std::max(0, column * cell - 1), x1 = std::min(width, (column + 1) * cell + 1);
      if (clear_block(pixels, stride, x0, y0, x1, y1)) {
        any_clear = true;
        continue;
      }
      std::vector<Run>& row_runs = runs[static_cast<size_t>(row)];
      // A run ending at this column touches the cell and grows; a clear cell between leaves a gap
      // and starts a new run.
      if (!row_runs.empty() && row_runs.back().to == column) {
        row_runs.back().to = column + 1;
      } else {
        row_runs.push_back({column, column + 1});
      }
    }
  }
  // Distinct from an empty list, which means that every cell was clear.
  if (!any_clear) return std::nullopt;
  std::vector<Rect> parts;
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  const auto unit_rect = [&](const Run& run, int first_row, int end_row) {
    const float x0 = static_cast<float>(run.from * cell) / w;
    // The last cell may overhang: at width 10, cells of 4 would end at 12, so the edge is cut to
    // 10 and becomes 1.
    const float x1 = static_cast<float>(std::min(width, run.to * cell)) / w;
    const float y0 = static_cast<float>(first_row * cell) / h;
    const float y1 = static_cast<float>(std::min(height, end_row * cell)) / h;
    return rect_make(x0, y0, x1 - x0, y1 - y0);
  };
  for (int first = 0; first < rows;) {
    int end = first + 1;
    while (end < rows && runs[static_cast<size_t>(end)] == runs[static_cast<size_t>(first)]) ++end;
    for (const Run& run : runs[static_cast<size_t>(first)]) parts.push_back(unit_rect(run, first, end));
    first = end;
  }
  return parts;
}

void picture_parts_without(const std::vector<Rect>& parts, const Rect& hidden, std::vector<Rect>& kept) {
  // `kept` is emptied before `parts` is read, so they must not be the same vector.
  kept.clear();
  const auto add = [&kept](float x0, float y0, float x1, float y1) {
    if (x1 > x0 && y1 > y0) kept.push_back(rect_make(x0, y0, x1 - x0, y1 - y0));
  };
  for (const Rect& part : parts) {
    const float x0 = part.minX(), y0 = part.minY(), x1 = part.maxX(), y1 = part.maxY();
    // Clamped to the part, a hidden rectangle that misses it shrinks to zero width or height, and
    // the part is kept whole below.
    const float hx0 = std::clamp(hidden.minX(), x0, x1), hx1 = std::clamp(hidden.maxX(), x0, x1);
    const float hy0 = std::clamp(hidden.minY(), y0, y1), hy1 = std::clamp(hidden.maxY(), y0, y1);
    if (hx1 <= hx0 || hy1 <= hy0) {
      kept.push_back(part);
      continue;
    }
    // The rows above and below the hidden rectangle whole, the columns beside it between them.
    add(x0, y0, x1, hy0);
    add(x0, hy0, hx0, hy1);
    add(hx1, hy0, x1, hy1);
    add(x0, hy1, x1, y1);
  }
}
