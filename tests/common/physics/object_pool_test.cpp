/*
 * Runs a pool of eight 64-byte blocks and judges it by the addresses it hands out. The fixture
 * builds a fresh pool for each test and destroys it afterwards, and block(i) turns an index into
 * the expected address inside the pool's memory. A block given back is reused before untouched
 * ones, while a request the pool can't meet is served from the heap and freed there.
 */
#include "common/physics/object_pool.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/physics/aligned_memory.h"

namespace {

class ObjectPoolTest : public testing::Test {
 protected:
  void SetUp() override { phys_object_pool_init(&pool, kBlock, kCount); }
  void TearDown() override { phys_object_pool_destroy(&pool); }
  void* block(int i) const { return pool.memory + i * kBlock; }

  static constexpr int kBlock = 64, kCount = 8;
  ObjectPool pool;
};

// Blocks come in ascending order, a block given back first (the last given back leading), so that a
// run's contacts land where they did in every earlier run.
TEST_F(ObjectPoolTest, BlocksComeInAscendingOrderAndGivenBackOnesFirst) {
  std::vector<void*> taken;
  for (int i = 0; i < 4; ++i) taken.push_back(phys_object_pool_take(&pool, kBlock));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(taken[i], block(i)) << i;
  phys_object_pool_give_back(&pool, taken[1]);
  phys_object_pool_give_back(&pool, taken[2]);
  EXPECT_EQ(pool.free_count, kCount - 2);
  EXPECT_EQ(phys_object_pool_take(&pool, kBlock), block(2));
  EXPECT_EQ(phys_object_pool_take(&pool, kBlock), block(1));
  EXPECT_EQ(phys_object_pool_take(&pool, kBlock), block(4));
}

TEST_F(ObjectPoolTest, AnEmptyPoolOrALargerBlockTakesFromTheHeap) {
  for (int i = 0; i < kCount; ++i) EXPECT_EQ(phys_object_pool_take(&pool, kBlock), block(i));
  EXPECT_EQ(pool.free_count, 0);
  void* heap = phys_object_pool_take(&pool, kBlock);
  EXPECT_FALSE(phys_object_pool_owns(&pool, heap));
  phys_object_pool_give_back(&pool, heap);
  EXPECT_EQ(pool.free_count, 0) << "a heap block is freed, not pooled";

  // One block is free again, so the 65-byte request goes to the heap for its size alone, and the
  // last take shows that block 5 stayed in the pool.
  phys_object_pool_give_back(&pool, block(5));
  void* larger = phys_object_pool_take(&pool, kBlock + 1);
  EXPECT_FALSE(phys_object_pool_owns(&pool, larger));
  phys_object_pool_give_back(&pool, larger);
  EXPECT_EQ(phys_object_pool_take(&pool, kBlock), block(5));
}

}  // namespace
