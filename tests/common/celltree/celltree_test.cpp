#include "common/celltree/celltree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "common/celltree/scratch_arena.h"
#include "common/gfx/gfx_state.h"

namespace {

constexpr uint32_t kNoLimit = 65536;

float area_limit(float cell_size) { return static_cast<float>(M_PI) * cell_size * cell_size / 2.0f; }

class CellTree : public testing::Test {
 protected:
  void SetUp() override { scratch_arena_init(&arena_, 307200); }
  void TearDown() override {
    if (root_) celltree_free(root_);
    EXPECT_EQ(arena_.depth, 0u);
    EXPECT_EQ(arena_.top, arena_.base);
    scratch_arena_destroy(&arena_);
  }

  // Builds over the boxes and returns the leaves in cell order.
  std::vector<CellTreeNode*> build(const std::vector<AxisBox>& boxes, const std::vector<uint32_t>& weights,
                                   uint32_t weight_limit, float limit) {
    root_ = celltree_build(boxes.data(), static_cast<uint32_t>(boxes.size()), weights.data(), weight_limit,
                           &arena_, limit);
    MicroVector<CellTreeNode*> leaves;
    celltree_collect_leaves(root_, &leaves);
    return std::vector<CellTreeNode*>(leaves.begin(), leaves.end());
  }

  ScratchArena arena_;
  CellTreeNode* root_ = nullptr;
};

TEST_F(CellTree, OneItemIsARootLeaf) {
  std::vector<CellTreeNode*> leaves = build({{1, 2, 3, 4}}, {70000}, kNoLimit, area_limit(100));
  ASSERT_EQ(leaves.size(), 1u);
  EXPECT_EQ(leaves[0], root_);
  EXPECT_EQ(root_->first, nullptr);
  ASSERT_EQ(root_->items.size, 1u);
  EXPECT_EQ(root_->cell_index, -1);
  EXPECT_EQ(root_->box.max_y, 4.0f);
}

TEST_F(CellTree, EveryItemLandsInExactlyOneLeaf) {
  // A few thousand items, and a forest's worth whose large subtrees split on threads of their own.
  for (const int count : {3000, 40000}) {
    SCOPED_TRACE(count);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> place(0.0f, 2000.0f);
    std::uniform_real_distribution<float> extent(0.5f, 30.0f);
    std::uniform_int_distribution<uint32_t> vertices(4, 3000);
    std::vector<AxisBox> boxes;
    std::vector<uint32_t> weights;
    for (int i = 0; i < count; ++i) {
      float x = place(random);
      float y = place(random);
      boxes.push_back({x, y, x + extent(random), y + extent(random)});
      weights.push_back(vertices(random));
    }
    const float limit = area_limit(120);
    std::vector<CellTreeNode*> leaves = build(boxes, weights, 33000, limit);
    std::vector<int> seen(boxes.size(), 0);
    for (const CellTreeNode* leaf : leaves) {
      ASSERT_FALSE(leaf->items.empty());
      uint32_t weight = 0;
      for (uint16_t item : leaf->items) {
        ++seen[item];
        weight += weights[item];
        EXPECT_LE(leaf->box.min_x, boxes[item].min_x);
        EXPECT_GE(leaf->box.max_y, boxes[item].max_y);
      }
      // A leaf of several items is small and light enough to be one cell.
      if (leaf->items.size > 1) {
        float w = leaf->box.max_x - leaf->box.min_x;
        float h = leaf->box.max_y - leaf->box.min_y;
        EXPECT_LT(static_cast<float>(M_PI) * (w * w + h * h) / 4.0f, limit);
        EXPECT_LE(weight, 33000u);
      }
    }
    for (size_t i = 0; i < seen.size(); ++i) ASSERT_EQ(seen[i], 1) << "item " << i;
    celltree_free(root_);
    root_ = nullptr;
  }
}

TEST_F(CellTree, LeafTestAtItsLimits) {
  const struct {
    const char* what;
    std::vector<AxisBox> boxes;
    std::vector<uint32_t> weights;
    size_t leaves;
  } rows[] = {
      // weights against the limit of 100
      {"weights exactly at the limit", {{0, 0, 1, 1}, {2, 0, 3, 1}}, {60, 40}, 1},
      {"one vertex more", {{0, 0, 1, 1}, {2, 0, 3, 1}}, {60, 41}, 2},
      {"one item over the limit", {{0, 0, 1, 1}}, {500}, 1},
      // the bounding circle against pi s^2 / 2 with s = 10: a diagonal of 10 sqrt 2 reaches it
      {"diagonal of s sqrt 2", {{0, 0, 0, 0}, {10, 10, 10, 10}}, {1, 1}, 2},
      {"closer together", {{0, 0, 0, 0}, {9.9f, 10, 9.9f, 10}}, {1, 1}, 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(build(row.boxes, row.weights, 100, area_limit(10)).size(), row.leaves);
    celltree_free(root_);
    root_ = nullptr;
  }
}

TEST_F(CellTree, LeavesHoldTheirItemsInTheSplitKeysOrderTiesByIndex) {
  // Two clusters far apart along x; within each, equal max_x and max_y. The split along x keeps the
  // max_x order, whose ties go by item index; the root alone keeps the index order.
  const std::vector<AxisBox> boxes = {
      {100, 0, 101, 1}, {0.5f, 0, 1, 1}, {100.5f, 0, 101, 1}, {0, 0, 1, 1}, {100, 0.5f, 101, 1}};
  std::vector<CellTreeNode*> leaves = build(boxes, std::vector<uint32_t>(5, 1), 100, area_limit(10));
  ASSERT_EQ(leaves.size(), 2u);
  EXPECT_EQ(std::vector<uint16_t>(leaves[0]->items.begin(), leaves[0]->items.end()),
            (std::vector<uint16_t>{1, 3}));
  EXPECT_EQ(std::vector<uint16_t>(leaves[1]->items.begin(), leaves[1]->items.end()),
            (std::vector<uint16_t>{0, 2, 4}));
  celltree_free(root_);

  leaves = build({{3, 3, 4, 4}, {1, 1, 2, 2}}, {1, 1}, 100, area_limit(100));
  ASSERT_EQ(leaves.size(), 1u);
  EXPECT_EQ(std::vector<uint16_t>(root_->items.begin(), root_->items.end()), (std::vector<uint16_t>{0, 1}));
}

TEST_F(CellTree, HeavyIdenticalItemsStillSplit) {
  // Identical boxes with extent cost the same at every k: the first k wins, so each level splits
  // one item off until two fit the weight limit.
  std::vector<AxisBox> same(9, AxisBox{0, 0, 2, 2});
  std::vector<CellTreeNode*> leaves = build(same, std::vector<uint32_t>(9, 10), 20, area_limit(100));
  ASSERT_EQ(leaves.size(), 8u);
  EXPECT_EQ(leaves[0]->items.size, 1u);
  EXPECT_EQ(leaves[7]->items.size, 2u);
  celltree_free(root_);

  // Items at one point: each level sheds one item (k = n - 1 of the maxY order), the single item
  // first. Thousands of levels must neither loop nor run the call stack out.
  const uint32_t n = 2000;
  leaves =
      build(std::vector<AxisBox>(n, AxisBox{5, 5, 5, 5}), std::vector<uint32_t>(n, 1), 1, area_limit(100));
  EXPECT_EQ(leaves.size(), n);
  EXPECT_EQ(root_->first->items.size, 1u);
  EXPECT_EQ(root_->first, leaves[0]);
}

TEST_F(CellTree, CullingKeepsTheCellsUnderTheCamera) {
  // A 10 x 10 grid of 100-unit squares, each its own cell.
  std::vector<AxisBox> boxes;
  for (int row = 0; row < 10; ++row) {
    for (int column = 0; column < 10; ++column) {
      boxes.push_back({column * 100.0f, row * 100.0f, column * 100.0f + 100, row * 100.0f + 100});
    }
  }
  ASSERT_EQ(build(boxes, std::vector<uint32_t>(100, 1), kNoLimit, area_limit(100)).size(), 100u);

  // A 90-degree camera 50 units above (500, 500) looking straight down sees x and y from 450 to 550.
  const float near = 1.0f;
  const float far = 100.0f;
  float* p = gfx_state.projection;
  std::memset(p, 0, sizeof gfx_state.projection);
  p[0] = p[5] = 1.0f;
  p[10] = (far + near) / (near - far);
  p[11] = -1.0f;
  p[14] = 2.0f * far * near / (near - far);
  const float view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -500, -500, -50, 1};
  gfx_set_camera(view);

  MicroVector<CellTreeNode*> visible;
  celltree_collect_visible(root_, gfx_is_rect_visible, &visible);
  std::vector<int> items;
  for (const CellTreeNode* leaf : visible) items.push_back(leaf->items[0]);
  std::sort(items.begin(), items.end());
  EXPECT_EQ(items, (std::vector<int>{44, 45, 54, 55}));
}

TEST(ScratchArena, BlocksComeFromTheBufferUntilItIsFull) {
  ScratchArena arena;
  scratch_arena_init(&arena, 64);
  void* a = scratch_alloc(&arena, 20, 4);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 4, 0u);
  EXPECT_FALSE(arena.records[0].from_heap);
  // top is now 24 past the aligned block; 32 + 8 fits the 64 exactly.
  uint8_t* top = arena.top;
  uint32_t used = static_cast<uint32_t>(top - arena.base);
  void* exact = scratch_alloc(&arena, 64 - used - 8, 8);
  EXPECT_FALSE(arena.records[1].from_heap);
  scratch_release(&arena, exact);
  EXPECT_EQ(arena.top, top);
  void* over = scratch_alloc(&arena, 64 - used - 8 + 1, 8);
  EXPECT_TRUE(arena.records[1].from_heap);
  scratch_release(&arena, over);
  EXPECT_EQ(arena.top, top);

  // More blocks outstanding than the record table holds come from the heap.
  std::vector<void*> blocks;
  for (int i = 0; i < 40; ++i) blocks.push_back(scratch_alloc(&arena, 1, 2));
  EXPECT_EQ(arena.depth, 41u);
  for (auto it = blocks.rbegin(); it != blocks.rend(); ++it) scratch_release(&arena, *it);
  scratch_release(&arena, a);
  EXPECT_EQ(arena.top, arena.base);
  scratch_arena_destroy(&arena);
}

TEST(ScratchArenaDeathTest, ReleaseOutOfOrderStops) {
  ScratchArena arena;
  scratch_arena_init(&arena, 256);
  void* a = scratch_alloc(&arena, 8, 4);
  void* b = scratch_alloc(&arena, 8, 4);
  EXPECT_DEATH(scratch_release(&arena, a), "out of order");
  scratch_release(&arena, b);
  scratch_release(&arena, a);
  scratch_arena_destroy(&arena);
}

}  // namespace
