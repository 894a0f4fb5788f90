/*
 * Checks a set of road and segment pairs: repeats are refused, and the order within a pair counts.
 */
#include "common/editor/segment_pair_set.h"

#include <gtest/gtest.h>

namespace {

TEST(SegmentPairSet, KeepsEachPairOnceAndGrowsBelowHalfLoad) {
  SegmentPairSet set;
  for (uint32_t road = 0; road < 3; ++road) {
    for (uint32_t segment = 0; segment < 40; ++segment) EXPECT_TRUE(set.insert({road, segment}));
  }
  EXPECT_FALSE(set.insert({2, 7}));
  EXPECT_EQ(set.count, 120u);
  // 120 pairs would overfill half of 128 slots, but not of 256.
  EXPECT_EQ(set.capacity(), 256u);
  EXPECT_TRUE(set.contains({1, 39}));
  EXPECT_FALSE(set.contains({39, 1}));
  EXPECT_FALSE(set.contains({3, 0}));
}

}  // namespace
