// The batch tree over more items than one cell tree can number, and the runs a draw joins.
#include "common/model/batch_cells.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/celltree/scratch_arena.h"

namespace {

TEST(BatchTree, MoreItemsThanSixteenBitsReachAreEachInExactlyOneLeaf) {
  struct Row {
    uint32_t n;
  };
  // 65536 items are the most that the 16-bit numbers 0 to 65535 can tell apart; one more forces a
  // leaf's base into use, and 140000 is more than twice that.
  const Row rows[] = {{1}, {65536}, {65537}, {140000}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.n);
    std::vector<AxisBox> boxes(row.n);
    std::vector<uint32_t> weights(row.n, 6);
    for (uint32_t i = 0; i < row.n; ++i) {
      // Boxes one unit wide stand two units apart, 400 to a row, so no two touch.
      float x = static_cast<float>(i % 400) * 2.0f, y = static_cast<float>(i / 400) * 2.0f;
      boxes[i] = {x, y, x + 1, y + 1};
    }
    ScratchArena arena;
    scratch_arena_init(&arena, 307200);
    MicroVector<BatchLeaf> leaves;
    CellTreeNode* root = batch_build_tree(boxes.data(), row.n, weights.data(), 65536, 200, &arena, &leaves);
    EXPECT_EQ(arena.depth, 0u);
    // The tree and the leaf list are read after this, so neither may point into the arena.
    scratch_arena_destroy(&arena);

    std::vector<int> hits(row.n, 0);
    for (const BatchLeaf& leaf : leaves) {
      for (uint16_t item : leaf.node->items) {
        // A leaf numbers its items in 16 bits from its own base: base 65536 with item 4 is box
        // 65540.
        uint32_t i = leaf.base + item;
        ASSERT_LT(i, row.n);
        ++hits[i];
        EXPECT_GE(boxes[i].min_x, leaf.node->box.min_x);
        EXPECT_LE(boxes[i].max_y, leaf.node->box.max_y);
      }
    }
    // Counting the ones catches both a box in no leaf and a box in two.
    EXPECT_EQ(std::count(hits.begin(), hits.end(), 1), static_cast<long>(row.n));
    // The walk from the root meets the same leaves in cell order.
    MicroVector<CellTreeNode*> walked;
    celltree_collect_leaves(root, &walked);
    ASSERT_EQ(walked.size, leaves.size);
    for (uint32_t j = 0; j < walked.size; ++j) EXPECT_EQ(walked[j], leaves[j].node) << j;
    // With a full row the right edge is 399 * 2 + 1 = 799; a single box ends at 1.
    EXPECT_EQ(root->box.max_x, row.n >= 400 ? 799.0f : static_cast<float>(row.n - 1) * 2.0f + 1.0f);
    celltree_free(root);
  }
}

TEST(BatchRuns, VisibleCellsThatFollowEachOtherInTheBufferJoinIntoOneRun) {
  struct Row {
    const char* what;
    std::vector<CellRange> visible;
    std::vector<CellRange> runs;
  };
  constexpr uint32_t reach = kBatchRunGapJoin;
  // A run ends at first + count: {10, 3} ends at 13, so a cell at 13 + reach is still joined and
  // one at 14 + reach is not. A cell lying before the run starts a new run even when the two
  // touch.
  const Row rows[] = {
      {"adjacent", {{0, 3}, {3, 2}, {5, 4}}, {{0, 9}}},
      {"a small gap is drawn over", {{0, 3}, {4, 2}}, {{0, 6}}},
      {"a gap of the join's reach is drawn over", {{10, 3}, {13 + reach, 2}}, {{10, 5 + reach}}},
      {"a wider gap starts a run", {{10, 3}, {14 + reach, 2}}, {{10, 3}, {14 + reach, 2}}},
      {"gaps join a run only to the run before",
       {{0, 2}, {2 + 2 * reach, 1}, {4 + 2 * reach, 1}},
       {{0, 2}, {2 + 2 * reach, 3}}},
      {"an empty cell adds nothing", {{0, 3}, {3, 0}, {3, 1}, {9, 0}}, {{0, 4}}},
      {"a cell before the run", {{6, 2}, {0, 6}}, {{6, 2}, {0, 6}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    MicroVector<CellRange> runs;
    for (const CellRange& range : row.visible) batch_add_visible(&runs, range);
    ASSERT_EQ(runs.size, row.runs.size());
    for (uint32_t k = 0; k < runs.size; ++k) {
      EXPECT_EQ(runs[k].first, row.runs[k].first);
      EXPECT_EQ(runs[k].count, row.runs[k].count);
    }
    runs.destroy();
  }
}

}  // namespace
