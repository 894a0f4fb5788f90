/*
 * Scans a picture for pixels that pass a test, and maps view bounds to picture pixels so that a
 * test can measure what was drawn there.
 */
#include "tests/support/picture_ink.h"

#include <algorithm>
#include <cmath>

Ink ink(const UIImage& image, Rect area, const PixelTest& test) {
  Ink found;
  // Both limits lose their fraction and the upper one is exclusive: an area from 2.7 to 5.9 scans
  // rows 2, 3 and 4.
  for (int y = std::max(0, static_cast<int>(area.minY()));
       y < std::min(image.pixelHeight(), static_cast<int>(area.maxY())); ++y) {
    for (int x = std::max(0, static_cast<int>(area.minX()));
         x < std::min(image.pixelWidth(), static_cast<int>(area.maxX())); ++x) {
      if (!test(image.pixelAt(x, y))) continue;
      ++found.count;
      found.x0 = std::min(found.x0, x);
      found.y0 = std::min(found.y0, y);
      found.x1 = std::max(found.x1, x);
      found.y1 = std::max(found.y1, y);
    }
  }
  return found;
}

Rect pixels_of(const View& view, const View& root) {
  const Rect bounds = view.bounds();
  const Point a = view.convertPointToView(bounds.origin, &root);
  // Opposite corners are converted and then ordered, so the size stays non-negative even when the
  // conversion swaps them.
  const Point b = view.convertPointToView({bounds.maxX(), bounds.maxY()}, &root);
  return rect_make(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

Rect inset(const Rect& r, float by) {
  return rect_make(r.minX() + by, r.minY() + by, r.size.width - 2 * by, r.size.height - 2 * by);
}
