/*
 * Checks the 2D box tree against hand-worked answers and against a brute-force scan of the same
 * boxes. Tree wraps the structure and turns query results into sorted payload lists, shape writes
 * a tree out as text, and check_links walks the nodes themselves. A leaf is known by the index its
 * insert returned; it is unlinked first and its node freed afterwards.
 */
#include "common/geometry/aabb_tree_2d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

// Owns the tree and one result vector shared by the queries; the destructor releases both by hand.
class Tree {
 public:
  Tree() { aabb2d_init(&tree, 16, 256); }
  ~Tree() {
    aabb2d_destroy(&tree);
    found.destroy();
  }
  std::vector<int32_t> box(const AxisBox& b) {
    found.clear();
    aabb2d_query_box(&tree, b, &found);
    return sorted();
  }
  std::vector<int32_t> circle(float x, float y, float r) {
    found.clear();
    aabb2d_query_circle(&tree, x, y, r, &found);
    return sorted();
  }
  // The shape of the tree: boxes, payloads and heights, children in order.
  std::string shape(int32_t node) const {
    if (node == -1) return "-";
    const auto& n = tree.nodes[node];
    std::string s = "(" + std::to_string(n.box.min_x) + "," + std::to_string(n.box.min_y) + "," +
                    std::to_string(n.box.max_x) + "," + std::to_string(n.box.max_y) + " h" +
                    std::to_string(n.height);
    if (n.child1 == -1) return s + " p" + std::to_string(n.payload) + ")";
    return s + " " + shape(n.child1) + " " + shape(n.child2) + ")";
  }

  SegmentTree2D tree;
  MicroVector<int32_t> found;

 private:
  // The order of query results is not under test, so they are sorted. Repeats are kept: a payload
  // reported twice makes the comparison fail.
  std::vector<int32_t> sorted() const {
    std::vector<int32_t> v(found.begin(), found.end());
    std::sort(v.begin(), v.end());
    return v;
  }
};

const AxisBox kThree[] = {{0, 0, 2, 2}, {10, 0, 12, 3}, {5, 5, 6, 9}};

// Checks every parent link, height and box of the subtree; returns its leaf count.
int check_links(const SegmentTree2D& tree, int32_t node, int32_t parent) {
  // node must be a real index, as it is used without a check for -1; for the root, parent is -1.
  const auto& n = tree.nodes[node];
  EXPECT_EQ(n.parent, parent);
  if (n.child1 == -1) {
    EXPECT_EQ(n.height, 0);
    return 1;
  }
  const auto& a = tree.nodes[n.child1];
  const auto& b = tree.nodes[n.child2];
  EXPECT_EQ(n.height, 1 + std::max(a.height, b.height));
  EXPECT_LE(std::abs(a.height - b.height), 1) << "balanced";
  const AxisBox u = geom_box_union(a.box, b.box);
  EXPECT_TRUE(u.min_x == n.box.min_x && u.min_y == n.box.min_y && u.max_x == n.box.max_x &&
              u.max_y == n.box.max_y);
  return check_links(tree, n.child1, node) + check_links(tree, n.child2, node);
}

}  // namespace

TEST(AabbTree2D, AnEmptyTreeAnswersNothing) {
  Tree t;
  EXPECT_TRUE(t.box({-1e6f, -1e6f, 1e6f, 1e6f}).empty());
  EXPECT_TRUE(t.circle(0, 0, 1e6f).empty());
  // Emptied again after one leaf.
  const int32_t leaf = aabb2d_insert(&t.tree, kThree[0], 0);
  aabb2d_remove_leaf(&t.tree, leaf);
  EXPECT_EQ(t.tree.root, -1);
  EXPECT_TRUE(t.box({-1e6f, -1e6f, 1e6f, 1e6f}).empty());
}

TEST(AabbTree2D, TheSameBoxesInTheSameOrderGiveTheSameTreeWhateverWasRemovedBefore) {
  Tree fresh;
  for (int i = 0; i < 3; ++i) aabb2d_insert(&fresh.tree, kThree[i], i);

  Tree reused;
  std::vector<int32_t> leaves;
  for (int i = 0; i < 9; ++i) {
    // Gives the distinct positions 0, 7, 3, 10, 6, 2, 9, 5, 1, so the boxes arrive unsorted.
    const float x = static_cast<float>(i * 7 % 11);
    leaves.push_back(aabb2d_insert(&reused.tree, {x, x, x + 3, x + 1}, 100 + i));
  }
  for (int i : {4, 0, 8, 2, 6, 1, 7, 3, 5}) {
    aabb2d_remove_leaf(&reused.tree, leaves[i]);
    aabb2d_free_node(&reused.tree, leaves[i]);
  }
  // Only leaves were freed by hand, so a count of 0 shows that the inner nodes were given back
  // too.
  EXPECT_EQ(reused.tree.node_count, 0);
  for (int i = 0; i < 3; ++i) aabb2d_insert(&reused.tree, kThree[i], i);

  EXPECT_EQ(fresh.shape(fresh.tree.root), reused.shape(reused.tree.root));
}

TEST(AabbTree2D, BoxAndCircleQueriesAgreeWithBruteForceThroughInsertsAndRemovals) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> place(0, 200), size(0.1f, 12);
  Tree t;
  std::vector<AxisBox> boxes;
  std::vector<int32_t> leaves;
  for (int i = 0; i < 300; ++i) {
    const float x = place(random), y = place(random);
    boxes.push_back({x, y, x + size(random), y + size(random)});
    leaves.push_back(aabb2d_insert(&t.tree, boxes.back(), i));
  }
  std::vector<bool> present(boxes.size(), true);
  // Takes out 0, 3, up to 297, which is 100 leaves, so 200 must remain.
  for (int i = 0; i < 300; i += 3) {
    aabb2d_remove_leaf(&t.tree, leaves[i]);
    aabb2d_free_node(&t.tree, leaves[i]);
    present[i] = false;
  }
  EXPECT_EQ(check_links(t.tree, t.tree.root, -1), 200);

  for (int q = 0; q < 100; ++q) {
    const float x = place(random), y = place(random), r = size(random) * 2;
    const AxisBox query{x - r, y, x + r, y + r / 2};
    std::vector<int32_t> by_box, by_circle;
    for (size_t i = 0; i < boxes.size(); ++i) {
      if (!present[i]) continue;
      const AxisBox& b = boxes[i];
      if (b.min_x <= query.max_x && query.min_x <= b.max_x && b.min_y <= query.max_y &&
          query.min_y <= b.max_y)
        by_box.push_back(static_cast<int32_t>(i));
      // Distance from the centre to the box along x, 0 when x lies between its sides. With sides 5
      // and 8 and x 3 it is max(2, 0, -5) = 2.
      const float dx = std::max({b.min_x - x, 0.0f, x - b.max_x});
      const float dy = std::max({b.min_y - y, 0.0f, y - b.max_y});
      if (dx * dx + dy * dy < r * r) by_circle.push_back(static_cast<int32_t>(i));
    }
    EXPECT_EQ(t.box(query), by_box) << q;
    MicroVector<int32_t> leaves;
    aabb2d_query_box_leaves(&t.tree, query, &leaves);
    std::vector<int32_t> leaf_payloads;
    // This query yields node indices, so payloads are looked up before comparing.
    for (int32_t leaf : leaves) leaf_payloads.push_back(t.tree.nodes[leaf].payload);
    std::sort(leaf_payloads.begin(), leaf_payloads.end());
    EXPECT_EQ(leaf_payloads, by_box) << q;
    leaves.destroy();
    EXPECT_EQ(t.circle(x, y, r), by_circle) << q;
  }
}

TEST(AabbTree2D, TouchingBoxesCountAndACircleAtExactlyItsRadiusDoesNot) {
  Tree t;
  // From (11, 0.5) the box is exactly 10 away, and 100 < 100 fails; from (10.9, 0.5) it is 9.9
  // away, and 98.01 < 100 holds.
  aabb2d_insert(&t.tree, {0, 0, 1, 1}, 5);
  EXPECT_EQ(t.box({1, 1, 2, 2}), std::vector<int32_t>{5});
  EXPECT_TRUE(t.circle(11, 0.5f, 10).empty());
  EXPECT_EQ(t.circle(10.9f, 0.5f, 10), std::vector<int32_t>{5});
}
