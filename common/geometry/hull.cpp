#include "common/geometry/hull.h"

#include <algorithm>

namespace {

// True when p does not turn left of the chain's last edge, so the last point is not a corner.
bool drops_last(const MicroVector<Vec2>& chain, Vec2 p) {
  Vec2 from = chain[chain.size - 2];
  return vec2_cross(chain[chain.size - 1] - from, p - from) <= 0;
}

}  // namespace

void geom_build_convex_hull(Vec2* points, uint32_t count, MicroVector<Vec2>& out) {
  out.reserve_exact(2 * count);
  out.clear();
  if (count == 0) return;
  std::sort(points, points + count, [](Vec2 a, Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  for (uint32_t i = 0; i < count; ++i) {
    while (out.size >= 2 && drops_last(out, points[i])) out.remove_at(out.size - 1);
    out.append(points[i]);
  }
  uint32_t lower = out.size;
  for (uint32_t i = count - 1; i-- > 0;) {
    while (out.size >= lower + 1 && drops_last(out, points[i])) out.remove_at(out.size - 1);
    out.append(points[i]);
  }
}
