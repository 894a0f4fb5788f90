/*
 * Checks that the set made for a range holds each integer from first up to but not including last,
 * is empty when last is not above first, and takes its slots from the scratch pool.
 */
#include "common/utils/int_range_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "common/microstl/pool_allocator.h"

namespace {

TEST(IntRangeSet, HoldsEveryIntegerOfTheHalfOpenRange) {
  struct Case {
    int32_t first;
    int32_t last;
    std::vector<int32_t> keys;
  };
  const Case cases[] = {
      {3, 3, {}},
      {5, 1, {}},
      {-2, 2, {-2, -1, 0, 1}},
      {0, 1, {0}},
  };
  for (const Case& c : cases) {
    MicroHashSet set = utils_make_int_range_set(c.first, c.last);
    std::vector<int32_t> keys;
    for (int32_t key : set) keys.push_back(key);
    // A hash set promises no key order, so the keys are sorted before comparing.
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, c.keys) << c.first << ".." << c.last;
  }
}

TEST(IntRangeSet, IsReservedUpFrontOnTheScratchPool) {
  PoolAllocator* pool = engine_install_scratch_allocator();
  MicroHashSet set = utils_make_int_range_set(0, 100);
  EXPECT_EQ(set.allocator, scratch_allocator);
  EXPECT_TRUE(pool->owns(set.slots));
  // 128 slots could hold 100 keys, so 256 shows that spare room is kept.
  EXPECT_EQ(set.capacity(), 256u);
  EXPECT_EQ(set.count, 100u);
}

}  // namespace
