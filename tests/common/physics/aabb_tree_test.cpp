#include "common/physics/aabb_tree.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <vector>

#include "tests/common/physics/tree_checks.h"

namespace {

class LeafRecorder : public TreeCallback {
 public:
  void process_leaf(AabbTreeNode* leaf) override {
    seen.insert(static_cast<int>(reinterpret_cast<intptr_t>(leaf->data)));
  }
  std::set<int> seen;
};

void* tag(int i) { return reinterpret_cast<void*>(static_cast<intptr_t>(i)); }

// Unit cubes at x = 0, 3, 6, ... along the x axis, leaf data = index.
void fill_row(AabbTree& tree, int count) {
  for (int i = 0; i < count; ++i) {
    Vector3 c = v3(3.0f * static_cast<float>(i), 0, 0);
    phys_tree_insert(&tree, c - v3(0.5f, 0.5f, 0.5f), c + v3(0.5f, 0.5f, 0.5f), tag(i));
  }
}

std::set<int> ray_hits(AabbTree& tree, const Vector3& from, const Vector3& to) {
  Vector3 d = phys_normalized(to - from);
  Vector3 inverse;
  int signs[3];
  for (int axis = 0; axis < 3; ++axis) {
    inverse[axis] = d[axis] == 0.0f ? 1e18f : 1.0f / d[axis];
    signs[axis] = inverse[axis] < 0.0f ? 1 : 0;
  }
  LeafRecorder recorder;
  phys_tree_ray_test(&tree, tree.root, from, inverse, signs, phys_dot(d, to - from), &recorder);
  return recorder.seen;
}

TEST(AabbTreeTest, RayWalkFindsTheBoxesTheSegmentCrosses) {
  AabbTree tree;
  fill_row(tree, 8);
  struct Case {
    const char* name;
    Vector3 from, to;
    std::set<int> hits;
  };
  const Case cases[] = {
      {"along x through all", v3(-5, 0, 0), v3(30, 0, 0), {0, 1, 2, 3, 4, 5, 6, 7}},
      {"along x, stops short", v3(-5, 0, 0), v3(4, 0, 0), {0, 1}},
      {"backwards along x", v3(10, 0.2f, -0.2f), v3(2, 0.2f, -0.2f), {1, 2, 3}},
      {"down through one box", v3(6, 0, 5), v3(6, 0, -5), {2}},
      {"along x beside the row", v3(-5, 0.6f, 0), v3(30, 0.6f, 0), {}},
      {"diagonal in the xy plane", v3(-1, -1, 0), v3(1, 1, 0), {0}},
      {"ends before the first box", v3(-5, 0, 0), v3(-0.6f, 0, 0), {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ray_hits(tree, c.from, c.to), c.hits) << c.name;
}

TEST(AabbTreeTest, PointQueryTakesBoxesStrictlyAroundThePointInXAndY) {
  AabbTree tree;
  fill_row(tree, 3);
  struct Case {
    float x, y;
    std::set<int> hits;
  };
  const Case cases[] = {{0, 0, {0}}, {3.2f, -0.4f, {1}}, {0.5f, 0, {}}, {1.5f, 0, {}}, {6, 0.5f, {}}};
  for (const Case& c : cases) {
    LeafRecorder recorder;
    phys_tree_point_query(&tree, tree.root, c.x, c.y, &recorder);
    EXPECT_EQ(recorder.seen, c.hits) << c.x << ", " << c.y;
  }
}

TEST(AabbTreeTest, OptimisationKeepsEveryLeafAndPutsOlderNodesAbove) {
  AabbTree tree;
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> coordinate(-20.0f, 20.0f);
  std::vector<AabbTreeNode*> leaves;
  for (int i = 0; i < 64; ++i) {
    Vector3 c = v3(coordinate(rng), coordinate(rng), coordinate(rng));
    leaves.push_back(phys_tree_insert(&tree, c - v3(1, 1, 1), c + v3(1, 1, 1), tag(i)));
  }
  for (int i = 0; i < 64; i += 3) phys_tree_remove(&tree, leaves[static_cast<size_t>(i)]);
  phys_tree_optimize_incremental(&tree, -1);
  phys_tree_optimize_incremental(&tree, 200);
  EXPECT_EQ(checked_leaves(tree).size(), 42u);
  // Passes go down both sides of the root, moving the older node above: the root is older than its
  // internal children.
  for (AabbTreeNode* child : tree.root->children) {
    if (!child->is_leaf()) {
      EXPECT_LT(tree.root->serial, child->serial);
    }
  }
}

TEST(AabbTreeTest, UpdateLeavesAContainedBoxAloneAndGrowsAnEscapingOneByTheMargin) {
  AabbTree tree;
  fill_row(tree, 4);
  AabbTreeNode* leaf = phys_tree_insert(&tree, v3(0, 5, 0), v3(1, 6, 1), tag(9));
  EXPECT_FALSE(phys_tree_update_leaf(&tree, leaf, v3(0.2f, 5.2f, 0.2f), v3(0.8f, 5.8f, 0.8f), 0.05f));
  EXPECT_EQ(leaf->aabb_min.x, 0.0f);
  EXPECT_TRUE(phys_tree_update_leaf(&tree, leaf, v3(0.5f, 5, 0), v3(1.5f, 6, 1), 0.05f));
  EXPECT_EQ(leaf->aabb_min.x, 0.45f);
  EXPECT_EQ(leaf->aabb_max.x, 1.55f);
  EXPECT_EQ(checked_leaves(tree).size(), 5u);
}

}  // namespace
