/*
 * Sorts indices instead of rectangles, so positions land in the caller's order while the tallest
 * rectangles open the shelves.
 */
#include "tools/hud_assets/shelf_pack.h"

#include <algorithm>
#include <numeric>

PackResult shelf_pack(const std::vector<PackedRect>& sizes, int width, int padding) {
  std::vector<size_t> order(sizes.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return sizes[a].h > sizes[b].h; });

  PackResult result{sizes, width, 1};
  int x = padding, y = padding, shelf_height = 0;
  for (size_t index : order) {
    PackedRect& rect = result.rects[index];
    if (rect.w + 2 * padding > width) return {{}, width, 0};
    // With width 64 and padding 2, two 30-wide rectangles cannot share a shelf: 34 + 30 + 2 = 66
    // exceeds 64.
    if (x + rect.w + padding > width) {
      y += shelf_height + padding;
      x = padding;
      shelf_height = 0;
    }
    rect.x = x;
    rect.y = y;
    x += rect.w + padding;
    shelf_height = std::max(shelf_height, rect.h);
  }
  while (result.height < y + shelf_height + padding) result.height *= 2;
  return result;
}
