/*
 * Tests the integer and pointer hash sets through their capacity, their probing and their use of
 * the allocator. Capacities are powers of two, and a set grows once its count reaches half of
 * them, so a probe always meets an empty slot. The erase tests pick keys that share a home slot,
 * because removing one must not cut the probe path to the others. CountingAllocator shows whether
 * slots were allocated again or left behind.
 */
#include "common/microstl/micro_hash_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "tests/common/microstl/counting_allocator.h"

namespace {

// Iteration follows the slots, not the keys, so the keys are sorted before they are compared. The
// iterator has to return keys by value, as a vector can't hold references.
template <typename Set>
auto sorted_keys(const Set& set) {
  std::vector<decltype(*set.begin())> keys;
  for (auto key : set) keys.push_back(key);
  std::sort(keys.begin(), keys.end());
  return keys;
}

TEST(MicroHashSet, CapacityStaysAtLeastTwiceTheCount) {
  struct Case {
    int keys;
    uint32_t capacity;
  };
  // The key that reaches half the capacity triggers the growth: 3 keys fit in 8 slots, the 4th
  // moves the set to 16 and the 8th to 32. 100 keys need 256, since half of 128 is only 64.
  const Case cases[] = {{0, 0}, {1, 8}, {3, 8}, {4, 16}, {7, 16}, {8, 32}, {100, 256}};
  for (const Case& c : cases) {
    MicroHashSet set;
    for (int32_t key = 0; key < c.keys; ++key) set.insert(key * 37);
    EXPECT_EQ(set.capacity(), c.capacity) << c.keys << " keys";
    EXPECT_EQ(set.count, static_cast<uint32_t>(c.keys));
  }
}

TEST(MicroHashSet, ReserveRoundsUpAndNeverShrinks) {
  MicroHashSet set;
  set.reserve(10);
  // 16 slots would be half full at 8 keys, so 10 keys need 32. For the same reason 15 still fits
  // below, and 16 asks for 64.
  EXPECT_EQ(set.capacity(), 32u);
  set.reserve(15);  // below half: nothing
  EXPECT_EQ(set.capacity(), 32u);
  set.reserve(16);
  EXPECT_EQ(set.capacity(), 64u);
  set.reserve(3);
  EXPECT_EQ(set.capacity(), 64u);
}

TEST(MicroHashSet, InsertContainsAndIterateWithNegativeKeysAndDuplicates) {
  CountingAllocator allocator;
  MicroHashSet set(&allocator);
  EXPECT_FALSE(set.contains(0)) << "an empty set has no storage to probe";
  // In 32 slots several of these share a home: -1 with INT32_MAX, 0 with INT32_MIN, and 23 with
  // -9. The extremes also check that negative keys give a valid slot.
  const std::vector<int32_t> keys = {-1, 0, 7, INT32_MIN, INT32_MAX, 15, 23, -9};
  for (int32_t key : keys) EXPECT_TRUE(set.insert(key));
  EXPECT_FALSE(set.insert(7));
  EXPECT_EQ(set.count, keys.size());
  for (int32_t key : keys) EXPECT_TRUE(set.contains(key)) << key;
  // The absent key 31 shares its home with -1 and INT32_MAX, so the lookup has to pass occupied
  // slots before it can answer no.
  EXPECT_FALSE(set.contains(31));
  std::vector<int32_t> expected = keys;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(sorted_keys(set), expected);
  EXPECT_EQ(allocator.last_alignment, alignof(MicroHashSet::Slot));
  set.destroy();
  EXPECT_TRUE(allocator.live.empty());
}

// Keys k, k + 32, k + 64 ... share a home slot in 32 slots; starting near the end the cluster wraps
// around to slot 0. Erasing any one of them must leave the others findable.
TEST(MicroHashSet, EraseInsideACollisionClusterKeepsTheOthersFindable) {
  for (int32_t home : {5, 30}) {
    // home + 1 belongs to the next slot but finds it taken, so the cluster mixes two homes. An
    // erase that closes the gap has to respect each key's own home.
    const std::vector<int32_t> cluster = {home, home + 32, home + 64, home + 96, home + 1, home + 128};
    for (size_t erased = 0; erased < cluster.size(); ++erased) {
      SCOPED_TRACE(testing::Message() << "home " << home << ", erasing " << cluster[erased]);
      MicroHashSet set;
      // Reserving first fixes the capacity at 32, and six keys stay below the limit of 16. No
      // growth can therefore spread the cluster out.
      set.reserve(10);
      ASSERT_EQ(set.capacity(), 32u);
      for (int32_t key : cluster) set.insert(key);
      EXPECT_TRUE(set.erase(cluster[erased]));
      EXPECT_FALSE(set.erase(cluster[erased]));
      EXPECT_FALSE(set.contains(cluster[erased]));
      for (int32_t key : cluster) {
        if (key != cluster[erased]) {
          EXPECT_TRUE(set.contains(key)) << key;
        }
      }
      EXPECT_EQ(set.count, cluster.size() - 1);
      // Walks the slots as well, so a key left behind or stored twice by the erase is noticed even
      // if the count is right.
      EXPECT_EQ(sorted_keys(set).size(), cluster.size() - 1);
    }
  }
}

TEST(MicroPtrSet, EraseInsideACollisionClusterKeepsTheOthersFindable) {
  // Pointers into one array whose mixed hashes share a home slot in 64 slots.
  static char storage[1 << 16];
  static char elsewhere;
  MicroPtrSet<char> probe;
  probe.reserve(20);
  ASSERT_EQ(probe.capacity(), 64u);
  std::vector<char*> cluster;
  // The home depends on the actual addresses, so the cluster is searched for at run time with the
  // set's own hash and mask. The sets below reserve the same 20 and so have the same 64 slots.
  uint32_t wanted_home = MicroPointerKeyHash::hash(&storage[0]) & probe.mask;
  for (char& c : storage) {
    if ((MicroPointerKeyHash::hash(&c) & probe.mask) == wanted_home) cluster.push_back(&c);
    if (cluster.size() == 6) break;
  }
  ASSERT_EQ(cluster.size(), 6u);

  for (size_t erased = 0; erased < cluster.size(); ++erased) {
    SCOPED_TRACE(erased);
    MicroPtrSet<char> set;
    set.reserve(20);
    for (char* key : cluster) set.insert(key);
    // A key from outside the array, whose home may be any slot. It also explains the count below:
    // 6 + 1 - 1 = 6.
    set.insert(&elsewhere);
    EXPECT_TRUE(set.erase(cluster[erased]));
    EXPECT_FALSE(set.contains(cluster[erased]));
    for (char* key : cluster) {
      if (key != cluster[erased]) {
        EXPECT_TRUE(set.contains(key));
      }
    }
    EXPECT_TRUE(set.contains(&elsewhere));
    EXPECT_EQ(set.count, cluster.size());
  }
}

TEST(MicroPtrSet, GrowsAndKeepsEveryPointer) {
  // Sized once and never resized, because growth would move the elements and change the addresses
  // used as keys.
  std::vector<int> targets(500);
  MicroPtrSet<int> set;
  for (int& target : targets) EXPECT_TRUE(set.insert(&target));
  EXPECT_FALSE(set.insert(&targets[10]));
  EXPECT_EQ(set.count, 500u);
  // 500 is past half of 512 but below half of 1024.
  EXPECT_EQ(set.capacity(), 1024u);
  for (int& target : targets) EXPECT_TRUE(set.contains(&target));
  int outside = 0;
  EXPECT_FALSE(set.contains(&outside));
  std::set<int*> seen;
  for (int* key : set) seen.insert(key);
  EXPECT_EQ(seen.size(), 500u);
}

TEST(MicroHashSet, MoveHandsOverTheSlots) {
  CountingAllocator allocator;
  MicroHashSet set(&allocator);
  set.insert(3);
  MicroHashSet moved = std::move(set);
  EXPECT_TRUE(moved.contains(3));
  EXPECT_EQ(moved.allocator, &allocator);
  // The source gives up its slots and must still answer lookups, as a set without storage.
  EXPECT_EQ(set.capacity(), 0u);
  EXPECT_FALSE(set.contains(3));
}

TEST(MicroHashSet, ClearEmptiesAndKeepsTheSlots) {
  CountingAllocator allocator;
  MicroHashSet set(&allocator);
  for (int32_t key = 0; key < 20; ++key) set.insert(key * 7);
  const uint32_t capacity = set.capacity();
  const int allocations = allocator.allocations;
  set.clear();
  EXPECT_EQ(set.count, 0u);
  EXPECT_EQ(set.capacity(), capacity);
  EXPECT_FALSE(set.contains(7));
  EXPECT_TRUE(sorted_keys(set).empty());
  // All 20 inserts return true, so no old key survived the clear. The unchanged allocation count
  // shows that they went into the kept slots.
  for (int32_t key = 0; key < 20; ++key) EXPECT_TRUE(set.insert(key * 7));
  EXPECT_EQ(allocator.allocations, allocations);
  EXPECT_EQ(set.count, 20u);
}

}  // namespace
