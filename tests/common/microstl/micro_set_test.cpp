/*
 * Tests an ordered integer set built as an AVL tree whose nodes come from blocks and go back to a
 * stack of free nodes. keys_of reads the set in iteration order, and checked_height verifies the
 * structure underneath, so a set that lists the right keys but is badly linked or unbalanced still
 * fails. The tests also look at root, free_nodes and node_blocks directly to follow nodes from
 * block to tree and back.
 */
#include "common/microstl/micro_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "tests/common/microstl/counting_allocator.h"

namespace {

std::vector<int32_t> keys_of(const MicroSet& set) {
  std::vector<int32_t> keys;
  for (int32_t key : set) keys.push_back(key);
  return keys;
}

// Checks the AVL shape below node (stored balances, parent links, search order) and returns its
// height.
int checked_height(const MicroSetNode* node, const MicroSetNode* parent) {
  if (!node) return 0;
  EXPECT_EQ(node->parent, parent) << "parent link of " << node->key;
  if (node->left) {
    EXPECT_LT(node->left->key, node->key);
  }
  if (node->right) {
    EXPECT_GT(node->right->key, node->key);
  }
  int left = checked_height(node->left, node);
  int right = checked_height(node->right, node);
  EXPECT_EQ(node->balance, right - left) << "stored balance of " << node->key;
  EXPECT_LE(std::abs(right - left), 1) << "unbalanced at " << node->key;
  return 1 + std::max(left, right);
}

TEST(MicroSet, IteratesInAscendingOrderAndIgnoresDuplicates) {
  MicroSet set;
  EXPECT_TRUE(set.insert(5));
  EXPECT_TRUE(set.insert(1));
  EXPECT_TRUE(set.insert(3));
  EXPECT_FALSE(set.insert(3));
  EXPECT_EQ(keys_of(set), (std::vector<int32_t>{1, 3, 5}));
  EXPECT_EQ(set.count, 3);
  EXPECT_TRUE(keys_of(MicroSet()).empty());
}

TEST(MicroSet, StaysBalancedForEveryInsertOrder) {
  std::vector<int32_t> ascending(1000);
  for (int32_t i = 0; i < 1000; ++i) ascending[i] = i - 500;
  std::vector<int32_t> descending(ascending.rbegin(), ascending.rend());
  std::vector<int32_t> zigzag;  // alternately from both ends: every double rotation case
  // Gives 0, 999, 1, 998 and so on, so each new key lands between the two ends inserted before it.
  for (int32_t i = 0; i < 500; ++i) {
    zigzag.push_back(i);
    zigzag.push_back(999 - i);
  }
  std::vector<int32_t> shuffled = ascending;
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
  std::vector<int32_t> repeated;  // many duplicates and extremes
  // The remainder runs from 0 to 210, so the keys stay within int32_t at both ends, and 600
  // inserts leave 422 distinct keys. Comparing such keys by subtraction would overflow.
  for (int32_t i = 0; i < 600; ++i)
    repeated.push_back(i % 2 ? INT32_MIN + (i * 7919) % 211 : INT32_MAX - (i * 7919) % 211);

  const std::pair<const char*, std::vector<int32_t>> orders[] = {
      {"ascending", ascending}, {"descending", descending}, {"zigzag", zigzag},
      {"shuffled", shuffled},   {"repeated", repeated},
  };
  for (const auto& [name, keys] : orders) {
    SCOPED_TRACE(name);
    MicroSet set;
    std::set<int32_t> expected;
    for (int32_t key : keys) {
      // std::set serves as the model: both must agree at every step on whether the key was new.
      EXPECT_EQ(set.insert(key), expected.insert(key).second);
    }
    int height = checked_height(set.root, nullptr);
    // For 1000 keys the bound is about 14.4, so at most 14 levels, while a plain search tree fed
    // in ascending order would be 1000 deep.
    EXPECT_LE(height, 1.45 * std::log2(expected.size() + 2)) << "AVL height bound";
    EXPECT_EQ(keys_of(set), std::vector<int32_t>(expected.begin(), expected.end()));
    EXPECT_EQ(set.count, static_cast<int32_t>(expected.size()));
  }
}

TEST(MicroSet, TakesNodesFromBlocksAndReusesThemAfterClear) {
  CountingAllocator allocator;
  MicroSet set(64, &allocator);
  for (int32_t key = 0; key < 65; ++key) set.insert(key);
  // 65 keys need one node more than a block of 64 holds. The second block adds 64, of which 63
  // stay free.
  EXPECT_EQ(set.node_blocks.size, 2u);
  EXPECT_EQ(set.free_nodes.size, 63u);
  EXPECT_EQ(set.free_nodes.capacity, 64u) << "the free stack grows to exactly one block's nodes";

  set.clear();
  // Clearing returns the 65 used nodes to the 63 free ones and keeps both blocks, which makes 128.
  EXPECT_EQ(set.free_nodes.size, 128u);
  EXPECT_EQ(set.root, nullptr);
  // Uses up exactly the 128 free nodes, so a single lost node would force a third block.
  for (int32_t key = 0; key < 128; ++key) set.insert(-key);
  EXPECT_EQ(set.node_blocks.size, 2u) << "collected nodes are used again";
  checked_height(set.root, nullptr);

  set.destroy();
  // Both the blocks and the free stack must have gone back to the allocator.
  EXPECT_TRUE(allocator.live.empty());
  EXPECT_EQ(set.count, 0);
  set.insert(1);  // usable again after destroy
  EXPECT_EQ(keys_of(set), (std::vector<int32_t>{1}));
}

TEST(MicroSet, CollectNodesReturnsASubtreeChildrenFirst) {
  MicroSet set(8);
  // Inserted in this order the keys need no rotation, so 2 is the root with 1 and 3 as its
  // children.
  for (int32_t key : {2, 1, 3}) set.insert(key);
  MicroSetNode* subtree = set.root;
  uint32_t before = set.free_nodes.size;
  // The tree is detached by hand before its nodes are collected. Otherwise the set would still
  // reach nodes that are also on the free stack.
  set.root = nullptr;
  set.count = 0;
  set.collectnodes(subtree);
  ASSERT_EQ(set.free_nodes.size, before + 3);
  EXPECT_EQ(set.free_nodes[before + 2], subtree) << "the subtree root comes after its children";
}

TEST(MicroSet, MoveHandsOverTheTree) {
  MicroSet set;
  for (int32_t key : {4, 2, 9}) set.insert(key);
  MicroSet moved(std::move(set));
  EXPECT_EQ(keys_of(moved), (std::vector<int32_t>{2, 4, 9}));
  // The source must let go of the tree completely: it counts as empty, and a new insert starts a
  // tree of its own.
  EXPECT_EQ(set.count, 0);
  EXPECT_TRUE(keys_of(set).empty());
  set.insert(1);
  EXPECT_EQ(keys_of(set), (std::vector<int32_t>{1}));
}

}  // namespace
