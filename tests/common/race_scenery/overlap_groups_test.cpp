// Draws gathered into groups by key without changing the order of any two that overlap.
#include "common/race_scenery/overlap_groups.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// The draws' order once grouped: group by group, each in the order its draws joined.
std::vector<uint32_t> grouped_order(const std::vector<uint32_t>& group_of) {
  std::vector<uint32_t> order(group_of.size());
  for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  // Draws of one group compare equal here, so the sort has to be stable to leave them in index
  // order: groups {0, 1, 0} give the order 0, 2, 1.
  std::stable_sort(order.begin(), order.end(),
                   [&](uint32_t a, uint32_t b) { return group_of[a] < group_of[b]; });
  return order;
}

TEST(OverlapGroups, DrawsOfOneKeyShareAGroupUnlessAnOverlapKeepsThemApart) {
  // left, middle and right stand apart with gaps of 1 along x; touching shares the edge x = 1 with
  // left and x = 2 with middle without entering either.
  const AxisBox left{0, 0, 1, 1}, middle{2, 0, 3, 1}, right{4, 0, 5, 1}, wide{0, 0, 5, 1},
      touching{1, 0, 2, 1};
  struct Row {
    const char* what;
    std::vector<AxisBox> rects;
    std::vector<uint32_t> keys;
    std::vector<uint32_t> groups;
  };
  // In the last row draw 2 lies on draw 1 of group 1, so group 0 of its own key comes too early
  // and it opens group 2; draw 3 overlaps nothing and can still join group 1.
  const Row rows[] = {
      {"apart, keys mixed", {left, middle, right}, {7, 8, 7}, {0, 1, 0}},
      {"a later draw over an earlier one of the other key", {left, wide, left}, {7, 8, 7}, {0, 1, 2}},
      {"an overlap with a draw of the same key", {left, left, middle}, {7, 7, 8}, {0, 0, 1}},
      {"touching edges count", {left, middle, touching}, {7, 8, 7}, {0, 1, 2}},
      {"joins the first group of its key at or after the overlap",
       {left, middle, left, middle},
       {7, 8, 9, 9},
       {0, 1, 2, 2}},
      {"an earlier group of its key before the overlap is passed by",
       {left, middle, middle, right},
       {7, 8, 7, 8},
       {0, 1, 2, 1}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const auto n = static_cast<uint32_t>(row.rects.size());
    std::vector<uint32_t> group_of(n), keys;
    EXPECT_EQ(overlap_groups_assign(row.rects.data(), row.keys.data(), n, group_of.data(), &keys),
              *std::max_element(row.groups.begin(), row.groups.end()) + 1);
    EXPECT_EQ(group_of, row.groups);
    for (uint32_t i = 0; i < n; ++i) EXPECT_EQ(keys[group_of[i]], row.keys[i]);
  }
}

TEST(OverlapGroups, EveryOverlappingPairKeepsItsOrder) {
  // A crowd of draws on a line, each overlapping a few neighbours, keys cycling through four.
  const uint32_t n = 60;
  std::vector<AxisBox> rects;
  std::vector<uint32_t> keys;
  // 37 and 50 share no factor, so the first 50 starts all differ and the last ten repeat the first
  // ten. Boxes 3 wide overlap when their starts are at most 3 apart.
  for (uint32_t i = 0; i < n; ++i) {
    const float x = static_cast<float>((i * 37) % 50);
    rects.push_back({x, 0, x + 3, 1});
    keys.push_back((i * 7) % 4);
  }
  std::vector<uint32_t> group_of(n), group_keys;
  const uint32_t groups = overlap_groups_assign(rects.data(), keys.data(), n, group_of.data(), &group_keys);
  // One group per draw would keep the order too, so some gathering is demanded as well.
  EXPECT_LT(groups, n);
  const std::vector<uint32_t> order = grouped_order(group_of);
  std::vector<uint32_t> position(n);
  for (uint32_t k = 0; k < n; ++k) position[order[k]] = k;
  for (uint32_t i = 0; i < n; ++i) {
    EXPECT_EQ(group_keys[group_of[i]], keys[i]);
    for (uint32_t j = i + 1; j < n; ++j) {
      // Every box spans y from 0 to 1, so the x ranges decide alone; <= counts touching edges as
      // an overlap.
      const bool overlapping = rects[i].min_x <= rects[j].max_x && rects[j].min_x <= rects[i].max_x;
      if (overlapping) {
        EXPECT_LT(position[i], position[j]) << i << " before " << j;
      }
    }
  }
}

}  // namespace
