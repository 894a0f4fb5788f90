/*
 * Tests a pool that carves one block from a parent allocator into 16-byte aligned pieces and keeps
 * the free space as a list of nodes sorted by address. A test allocates or frees, then compares
 * free_ranges with the expected offsets and sizes, which do not depend on where the block lies.
 * Because free_ranges also checks order, alignment and separation as it walks, calling it is a
 * test by itself. Requests that fit nowhere go to the parent, whose CountingAllocator record shows
 * them.
 */
#include "common/microstl/pool_allocator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <vector>

#include "tests/common/microstl/counting_allocator.h"
#include "tests/support/log_capture.h"

namespace {

struct Range {
  uint32_t offset;
  uint32_t size;
  bool operator==(const Range&) const = default;
};

void PrintTo(const Range& range, std::ostream* out) {
  *out << "{" << range.offset << ", " << range.size << "}";
}

uint32_t offset_of(const PoolAllocator& pool, const void* ptr) {
  return static_cast<uint32_t>(static_cast<const uint8_t*>(ptr) - pool.block());
}

// The free list as ranges, checked for the order and separation every pool operation must keep.
std::vector<Range> free_ranges(const PoolAllocator& pool) {
  std::vector<Range> ranges;
  for (const PoolAllocator::FreeNode* node = pool.free_list(); node; node = node->next) {
    Range range{offset_of(pool, node), node->size};
    EXPECT_EQ(range.offset % 16, 0u);
    EXPECT_EQ(range.size % 16, 0u);
    EXPECT_GE(range.size, 16u);
    EXPECT_LE(range.offset + range.size, pool.block_size());
    if (!ranges.empty()) {
      // Strictly greater: an equal offset would mean two neighbouring nodes that should have been
      // merged into one.
      EXPECT_GT(range.offset, ranges.back().offset + ranges.back().size)
          << "free nodes out of order or touching";
    }
    ranges.push_back(range);
  }
  return ranges;
}

TEST(PoolAllocator, StartsAsOneFreeNodeOverTheParentsBlock) {
  CountingAllocator parent;
  PoolAllocator pool(&parent, 4096);
  EXPECT_EQ(parent.allocations, 1);
  EXPECT_EQ(parent.last_size, 4096u);
  EXPECT_EQ(parent.last_alignment, 16u);
  EXPECT_EQ(free_ranges(pool), (std::vector<Range>{{0, 4096}}));
}

TEST(PoolAllocator, PadsEveryRequestAndAddsTheHead) {
  struct Case {
    uint32_t request;
    uint32_t block;
  };
  // The request is rounded up past the next multiple of 16 and gets a 16-byte head: 100 becomes
  // 112 + 16 = 128, and 16 becomes 32 + 16 = 48.
  const Case cases[] = {
      {0, 32},    {1, 32},  {15, 32},  // rounded up to 16
      {30, 48},                        // rounded up to 32
      {16, 48},   {32, 64},            // a multiple of 16 gains a whole 16
      {100, 128},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    PoolAllocator pool(&heap_allocator, 4096);
    void* ptr = pool.pool_allocate(c.request, 4);
    EXPECT_EQ(offset_of(pool, ptr), 16u);
    EXPECT_EQ(free_ranges(pool), (std::vector<Range>{{c.block, 4096 - c.block}}));
  }
}

TEST(PoolAllocator, SplitsOnlyWhenTheRestHoldsMoreThanAHead) {
  struct Case {
    uint32_t pool_size;
    std::vector<Range> free_after;
  };
  // A 1-byte request needs 32 bytes.
  const Case cases[] = {
      {32, {}},          // exact fit
      {48, {}},          // 16 bytes over: handed out whole, no 16-byte fragment
      {64, {{32, 32}}},  // 32 bytes over: split
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pool_size);
    PoolAllocator pool(&heap_allocator, c.pool_size);
    void* ptr = pool.pool_allocate(1, 1);
    ASSERT_TRUE(pool.owns(ptr));
    EXPECT_EQ(free_ranges(pool), c.free_after);
    pool.pool_free(ptr);
    // The 48-byte pool must come back as 48 and not 32, so the block has to remember the size it
    // was handed rather than the size it needed.
    EXPECT_EQ(free_ranges(pool), (std::vector<Range>{{0, c.pool_size}}));
  }
}

TEST(PoolAllocator, HandsOutSixteenByteAlignedBlocksThatDoNotOverlap) {
  PoolAllocator pool(&heap_allocator, 8192);
  std::vector<std::pair<uint8_t*, uint32_t>> blocks;
  for (uint32_t size : {1u, 3u, 8u, 17u, 24u, 33u, 63u, 64u, 100u, 7u}) {
    auto* ptr = static_cast<uint8_t*>(pool.pool_allocate(size, size >= 16 ? 16 : 8));
    ASSERT_TRUE(pool.owns(ptr));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(ptr) % 16, 0u) << size;
    // Each block gets its own fill byte and is checked once all are written, so an overlap shows
    // as a byte of a later block.
    std::memset(ptr, static_cast<int>(blocks.size() + 1), size);
    blocks.push_back({ptr, size});
  }
  for (size_t i = 0; i < blocks.size(); ++i) {
    for (uint32_t b = 0; b < blocks[i].second; ++b) ASSERT_EQ(blocks[i].first[b], i + 1) << "block " << i;
  }
}

TEST(PoolAllocator, FreedBlocksMergeBackIntoOneNodeInAnyOrder) {
  const std::vector<std::vector<int>> orders = {
      {0, 1, 2, 3}, {3, 2, 1, 0}, {1, 3, 0, 2}, {2, 0, 3, 1}, {0, 2, 1, 3}, {3, 1, 2, 0},
  };
  for (const auto& order : orders) {
    SCOPED_TRACE(::testing::PrintToString(order));
    PoolAllocator pool(&heap_allocator, 1024);
    void* blocks[4];
    // Each takes 48 + 16 = 64 bytes, leaving a 768-byte node after the four.
    for (void*& block : blocks) block = pool.pool_allocate(40, 8);
    // The order 1, 3, 0, 2 shows the cases: block 1 stands alone, 3 joins the node after it, 0
    // joins block 1, and 2 closes the gap on both sides.
    for (int index : order) {
      pool.pool_free(blocks[index]);
      free_ranges(pool);
    }
    EXPECT_EQ(free_ranges(pool), (std::vector<Range>{{0, 1024}}));
  }
}

TEST(PoolAllocator, BlockAboveEveryFreeNodeGoesToTheEndOfTheList) {
  // Room for exactly three 32-byte blocks, so the free list runs empty and the first frees start
  // it anew.
  PoolAllocator pool(&heap_allocator, 96);
  void* a = pool.pool_allocate(1, 1);
  void* b = pool.pool_allocate(1, 1);
  void* c = pool.pool_allocate(1, 1);
  EXPECT_TRUE(free_ranges(pool).empty());
  pool.pool_free(a);
  pool.pool_free(c);
  EXPECT_EQ(free_ranges(pool), (std::vector<Range>{{0, 32}, {64, 32}}));
  pool.pool_free(b);
  EXPECT_EQ(free_ranges(pool), (std::vector<Range>{{0, 96}}));
}

TEST(PoolAllocator, RequestThatFitsNoNodeIsServedAndFreedByTheParent) {
  CountingAllocator parent;
  PoolAllocator pool(&parent, 64);
  void* held = pool.pool_allocate(1, 1);
  LogCapture log;
  void* big = pool.pool_allocate(100, 8);
  EXPECT_TRUE(log.contains("couldn't find free block large enough! (size=128) -> backing allocator."));
  ASSERT_NE(big, nullptr);
  EXPECT_FALSE(pool.owns(big));
  EXPECT_EQ(parent.allocations, 2);
  EXPECT_EQ(parent.last_size, 128u);
  std::memset(big, 0xab, 100);

  pool.pool_free(big);
  // The parent gets back the very pointer it gave, so a block it served is handed out without
  // moving past a head.
  EXPECT_EQ(parent.freed.count(big), 1u);
  EXPECT_EQ(free_ranges(pool), (std::vector<Range>{{32, 32}}));
  pool.pool_free(held);
  EXPECT_EQ(free_ranges(pool), (std::vector<Range>{{0, 64}}));
}

TEST(PoolAllocator, DestructionReturnsTheBlockToTheParent) {
  CountingAllocator parent;
  const uint8_t* block = nullptr;
  {
    PoolAllocator pool(&parent, 256);
    block = pool.block();
    pool.pool_allocate(10, 4);
  }
  // The allocation above is still out at this point; the pool returns its block as a whole
  // whatever is in use.
  EXPECT_TRUE(parent.live.empty());
  EXPECT_EQ(parent.freed.count(const_cast<uint8_t*>(block)), 1u);
}

TEST(PoolAllocator, NullIsIgnored) {
  CountingAllocator parent;
  PoolAllocator pool(&parent, 64);
  pool.pool_free(nullptr);
  EXPECT_TRUE(parent.freed.empty());
  EXPECT_EQ(free_ranges(pool), (std::vector<Range>{{0, 64}}));
}

// Random allocations and frees against a record of what is live: blocks never overlap or lose
// their contents, and freeing everything leaves the whole block as one node again.
TEST(PoolAllocator, RandomWorkloadKeepsBlocksIntactAndMergesCompletely) {
  CountingAllocator parent;
  PoolAllocator pool(&parent, 8192);
  LogCapture fallback_lines;
  std::mt19937 random(1234);
  std::map<uint8_t*, std::pair<uint32_t, uint8_t>> live;  // pointer -> size, fill byte
  uint8_t next_fill = 1;
  for (int step = 0; step < 3000; ++step) {
    if (live.empty() || random() % 5 < 3) {
      // Zero is a possible size; it still needs a block of its own, since the pointer is the key
      // in live.
      uint32_t size = random() % 300;
      auto* ptr = static_cast<uint8_t*>(pool.pool_allocate(size, 16));
      ASSERT_EQ(reinterpret_cast<uintptr_t>(ptr) % 16, 0u);
      std::memset(ptr, next_fill, size);
      live[ptr] = {size, next_fill};
      // Runs from 1 to 250 and then starts over, so blocks allocated near each other in time carry
      // different bytes.
      next_fill = static_cast<uint8_t>(next_fill % 250 + 1);
    } else {
      auto it = live.begin();
      std::advance(it, random() % live.size());
      for (uint32_t b = 0; b < it->second.first; ++b) ASSERT_EQ(it->first[b], it->second.second);
      pool.pool_free(it->first);
      live.erase(it);
    }
    free_ranges(pool);
    // Bounds the live set: 41 blocks at about 174 bytes each, padding and head included, come near
    // the 8192-byte pool, so requests overflow it now and then without the parent taking over.
    if (live.size() > 40) {
      for (auto& [ptr, info] : live) pool.pool_free(ptr);
      live.clear();
    }
  }
  for (auto& [ptr, info] : live) pool.pool_free(ptr);
  EXPECT_EQ(free_ranges(pool), (std::vector<Range>{{0, 8192}}));
  EXPECT_EQ(parent.live.size(), 1u) << "every block the parent served was handed back";
  EXPECT_GT(parent.allocations, 1) << "the workload should overflow the pool sometimes";
}

TEST(PoolAllocatorDeathTest, RefusesWhatWouldCorruptIt) {
  PoolAllocator pool(&heap_allocator, 256);
  void* ptr = pool.pool_allocate(8, 8);
  EXPECT_DEATH(pool.pool_allocate(8, 32), "alignment 32");
  // Rounding this up to a multiple of 16 gives 2^32, which wraps to 0 in 32 bits and would look
  // like a tiny request.
  EXPECT_DEATH(pool.pool_allocate(UINT32_MAX - 8, 8), "exceeds 4 GB");
  pool.pool_free(ptr);
  EXPECT_DEATH(pool.pool_free(ptr), "already free");
}

TEST(ScratchAllocator, LaunchInstallsTheTwoMegabytePoolOverTheHeap) {
  PoolAllocator* pool = engine_install_scratch_allocator();
  EXPECT_EQ(scratch_allocator, pool);
  EXPECT_EQ(pool->block_size(), 2097152u);
  EXPECT_EQ(pool->parent(), &heap_allocator);
  EXPECT_EQ(engine_install_scratch_allocator(), pool);
  void* ptr = scratch_allocator->allocate(64, 8);
  EXPECT_TRUE(pool->owns(ptr));
  scratch_allocator->free(ptr);
  // The whole pool is one node again, which holds only while nothing else in the process has
  // scratch memory out, since the pool is shared.
  EXPECT_EQ(pool->free_list()->size, 2097152u);
}

}  // namespace
