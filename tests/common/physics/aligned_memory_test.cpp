/*
 * Checks a block allocator that returns 16-byte aligned memory, and a growable array whose storage
 * keeps the same alignment. The array tests pin down when storage is replaced and when it stays,
 * by watching the capacity and the data pointer across pushes, resizes, removal, clearing and
 * moves.
 */
#include "common/physics/aligned_memory.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "common/physics/aligned_array.h"

TEST(PhysAlignedAlloc, BlocksAreSixteenByteAlignedAndFreeable) {
  // Sizes on both sides of the alignment, and 0, which must still yield a block that can be freed.
  for (std::size_t size : {0, 1, 15, 16, 17, 1000}) {
    void* block = phys_aligned_alloc(size);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 16, 0u) << size;
    phys_aligned_free(block);
  }
  phys_aligned_free(nullptr);
}

TEST(PhysAlignedAllocDeathTest, FailedAllocationStopsWithItsReason) {
  // No machine can supply this size. The call runs in a child process, which must die with this
  // text on its error output.
  EXPECT_DEATH(phys_aligned_alloc(static_cast<std::size_t>(PTRDIFF_MAX)),
               "physics: cannot allocate a block of");
}

TEST(AlignedArray, PushDoublesTheCapacityFromOne) {
  AlignedArray<int> array;
  EXPECT_EQ(array.capacity(), 0);
  EXPECT_EQ(array.data(), nullptr);
  // capacity after each push
  const int expected[] = {1, 2, 4, 4, 8, 8, 8, 8, 16};
  // Storage grows only when full: the fifth push finds 4 of 4 used and goes to 8, the ninth goes
  // to 16.
  for (int i = 0; i < 9; ++i) {
    array.push(i * 10);
    EXPECT_EQ(array.capacity(), expected[i]) << "push " << i;
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(array.data()) % 16, 0u);
  }
  for (int i = 0; i < 9; ++i) EXPECT_EQ(array[i], i * 10);
}

TEST(AlignedArray, PushOfItsOwnElementSurvivesTheMove) {
  AlignedArray<int> array;
  array.push(7);
  array.push(array[0]);  // full at capacity 1: the block moves while the value is read
  // Size and capacity are both 2 here, so this push moves the block as well.
  array.push(array[1]);
  EXPECT_EQ(array.size(), 3);
  EXPECT_EQ(array[2], 7);
}

TEST(AlignedArray, ResizeGrowsToExactlyTheSizeAndShrinksOnlyTheSize) {
  AlignedArray<int> array;
  array.push(1);
  array.push(2);
  // Doubling from 2 would pass through 4 to 8; a resize takes exactly 5.
  array.resize(5, 9);
  EXPECT_EQ(array.capacity(), 5);
  const int grown[] = {1, 2, 9, 9, 9};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(array[i], grown[i]);

  const int* storage = array.data();
  array.resize(1);
  EXPECT_EQ(array.size(), 1);
  EXPECT_EQ(array.capacity(), 5);
  EXPECT_EQ(array.data(), storage);
  array.resize(3, 4);  // within the capacity: storage kept, new elements filled
  EXPECT_EQ(array.data(), storage);
  EXPECT_EQ(array[1], 4);
  EXPECT_EQ(array[2], 4);
}

TEST(AlignedArray, RemoveMovesTheLastElementAndClearFreesTheStorage) {
  AlignedArray<int> array;
  for (int v : {10, 20, 30, 40}) array.push(v);
  // The last element, 40, fills the gap, so order is not kept and an index held for the last
  // element goes stale.
  array.remove_at(1);
  ASSERT_EQ(array.size(), 3);
  EXPECT_EQ(array[0], 10);
  EXPECT_EQ(array[1], 40);
  EXPECT_EQ(array[2], 30);
  array.clear();
  EXPECT_EQ(array.size(), 0);
  EXPECT_EQ(array.capacity(), 0);
  EXPECT_EQ(array.data(), nullptr);
  array.push(5);
  EXPECT_EQ(array.capacity(), 1);
}

TEST(AlignedArray, MoveHandsTheStorageOver) {
  AlignedArray<int> a;
  a.push(3);
  const int* storage = a.data();
  AlignedArray<int> b(std::move(a));
  EXPECT_EQ(b.data(), storage);
  // The source must let go of the block, or both arrays would free it.
  EXPECT_EQ(a.data(), nullptr);
  a = std::move(b);
  EXPECT_EQ(a.data(), storage);
  EXPECT_EQ(a[0], 3);
}
