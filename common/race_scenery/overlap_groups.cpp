/*
 * Assigns groups greedily in one pass, comparing each draw with all earlier ones, so the work
 * grows with the square of n.
 */
#include "common/race_scenery/overlap_groups.h"

#include <algorithm>

namespace {

bool overlap(const AxisBox& a, const AxisBox& b) {
  return a.min_x <= b.max_x && b.min_x <= a.max_x && a.min_y <= b.max_y && b.min_y <= a.max_y;
}

}  // namespace

uint32_t overlap_groups_assign(const AxisBox* rects, const uint32_t* keys, uint32_t n, uint32_t* out,
                               std::vector<uint32_t>* keys_out) {
  keys_out->clear();
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t earliest = 0;
    for (uint32_t j = 0; j < i; ++j) {
      if (overlap(rects[i], rects[j])) earliest = std::max(earliest, out[j]);
    }
    // With keys A, B, A and the third draw overlapping only the second (group 1), the search
    // starts at 1, passes over A's group 0 and opens group 2.
    uint32_t group = earliest;
    while (group < keys_out->size() && (*keys_out)[group] != keys[i]) ++group;
    if (group == keys_out->size()) keys_out->push_back(keys[i]);
    out[i] = group;
  }
  return static_cast<uint32_t>(keys_out->size());
}
