/*
 * Checks a tree of axis-aligned boxes through its ray and point queries, its optimisation passes
 * and its leaf updates. Each leaf carries a small integer in its data pointer, and the query walks
 * hand leaves to a callback that turns the pointer back into that number. One recorder keeps a
 * set, for tests where only membership counts, and the other a sequence, for the test where the
 * order of the leaves counts. Expected results are either listed by hand for a row of unit cubes
 * or produced by a plain recursive walk over the same tree.
 */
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

// The integer itself becomes the pointer value, so it must only be cast back through intptr_t and
// never dereferenced. Index 0 gives a null pointer, which is still a valid tag here.
void* tag(int i) { return reinterpret_cast<void*>(static_cast<intptr_t>(i)); }

// Unit cubes at x = 0, 3, 6, ... along the x axis, leaf data = index.
void fill_row(AabbTree& tree, int count) {
  for (int i = 0; i < count; ++i) {
    Vector3 c = v3(3.0f * static_cast<float>(i), 0, 0);
    phys_tree_insert(&tree, c - v3(0.5f, 0.5f, 0.5f), c + v3(0.5f, 0.5f, 0.5f), tag(i));
  }
}

// Works out the slab inputs by hand instead of using RaySlab. As d has unit length, its dot
// product with the segment is the segment's length: from x = -5 to x = 4 the walk gets a limit of
// 9.
std::set<int> ray_hits(AabbTree& tree, const Vector3& from, const Vector3& to) {
  Vector3 d = phys_normalized(to - from);
  Vector3 inverse;
  int signs[3];
  for (int axis = 0; axis < 3; ++axis) {
    // An axis the ray does not move along gets a huge positive inverse instead of a division by
    // zero, and so counts as sign 0.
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
  // Cube i spans 3i - 0.5 to 3i + 0.5 in x. A ray that stops at x = 4 has passed cube 1, which
  // ends at 3.5, but not reached cube 2, which starts at 5.5.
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

// The order a race depends on: depth first, child 1 before child 0, a node entered when the ray
// crosses its box. Rays and trees of every kind must give the leaves in exactly this order.
void reference_ray_order(const AabbTreeNode* node, const RaySlab& slab, const Vector3& from,
                         std::vector<int>& order) {
  if (!node || !phys_ray_crosses_box(from, slab.inverse, slab.signs, slab.lambda_max, node->aabb_min,
                                     node->aabb_max)) {
    return;
  }
  // A leaf is reported only after its own box has passed the test above, just as an inner node is
  // entered.
  if (node->is_leaf()) {
    order.push_back(static_cast<int>(reinterpret_cast<intptr_t>(node->data)));
    return;
  }
  reference_ray_order(node->children[1], slab, from, order);
  reference_ray_order(node->children[0], slab, from, order);
}

class LeafSequence : public TreeCallback {
 public:
  void process_leaf(AabbTreeNode* leaf) override {
    order.push_back(static_cast<int>(reinterpret_cast<intptr_t>(leaf->data)));
  }
  std::vector<int> order;
};

std::vector<int> ray_order(AabbTree& tree, const Vector3& from, const Vector3& to) {
  // The reference walk gets a slab built from the same two points, so a mismatch comes from the
  // walk and not from differently rounded ray values.
  const RaySlab slab(from, to);
  LeafSequence sequence;
  phys_tree_ray_test(&tree, tree.root, from, slab.inverse, slab.signs, slab.lambda_max, &sequence);
  return sequence.order;
}

TEST(AabbTreeTest, RayWalkReportsLeavesDepthFirstChildOneFirst) {
  std::mt19937 rng(114);
  std::uniform_real_distribution<float> place(-20, 20), size(0.1f, 6);
  std::uniform_int_distribution<int> grid(-4, 4);
  AabbTree tree;
  for (int i = 0; i < 300; ++i) {
    // Some boxes on a coarse grid, so that rays start on faces and run along them.
    const Vector3 low = i % 3 ? v3(place(rng), place(rng), place(rng)) : v3(grid(rng), grid(rng), grid(rng));
    phys_tree_insert(&tree, low, low + v3(size(rng), size(rng), size(rng)), tag(i));
  }
  // Reshapes the tree first, so that the order is also checked on a shape that insertion alone did
  // not produce.
  phys_tree_optimize_incremental(&tree, 50);
  for (int i = 0; i < 2000; ++i) {
    // The parity of i picks the start and i % 4 the end, which gives all four pairings: i = 0 runs
    // from a grid point to a random one, i = 2 from a grid point straight down by 30.
    Vector3 from = i % 2 ? v3(place(rng), place(rng), place(rng)) : v3(grid(rng), grid(rng), grid(rng));
    Vector3 to = i % 4 < 2 ? v3(place(rng), place(rng), place(rng)) : from + v3(0, 0, -30);  // wheel-like
    if (i % 7 == 0) to.y = from.y;  // a zero direction component
    // A ray of no length has no direction to normalise.
    if (phys_length2(to - from) == 0.0f) continue;
    std::vector<int> expected;
    reference_ray_order(tree.root, RaySlab(from, to), from, expected);
    ASSERT_EQ(ray_order(tree, from, to), expected) << "ray " << i;
  }
  // The row below needs an empty tree, since exactly 200 leaves are expected from it.
  phys_tree_clear(&tree);

  // A row inserted in order makes a chain as deep as the row: a ray along it crosses every box and the
  // walk's stack outgrows its first room.
  fill_row(tree, 200);
  std::vector<int> expected;
  const Vector3 from = v3(-5, 0, 0), to = v3(700, 0, 0);
  reference_ray_order(tree.root, RaySlab(from, to), from, expected);
  EXPECT_EQ(expected.size(), 200u);
  EXPECT_EQ(ray_order(tree, from, to), expected);
  EXPECT_GT(tree.node_stack.capacity(), 64);
}

TEST(AabbTreeTest, PointQueryTakesBoxesStrictlyAroundThePointInXAndY) {
  AabbTree tree;
  fill_row(tree, 3);
  struct Case {
    float x, y;
    std::set<int> hits;
  };
  // Only x and y are passed, so height plays no part. The point (0.5, 0) lies on the face of cube
  // 0 and (6, 0.5) on that of cube 2; touching a face is not a hit.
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
  // Removes indices 0, 3, ... 63, which is 22 leaves, and leaves the 42 expected below.
  for (int i = 0; i < 64; i += 3) phys_tree_remove(&tree, leaves[static_cast<size_t>(i)]);
  phys_tree_optimize_incremental(&tree, -1);
  phys_tree_optimize_incremental(&tree, 200);
  EXPECT_EQ(checked_leaves(tree).size(), 42u);
  // Passes go down both sides of the root, moving the older node above: the root is older than its
  // internal children.
  for (AabbTreeNode* child : tree.root->children) {
    // Serials are compared for internal children only; a leaf directly under the root is passed
    // over.
    if (!child->is_leaf()) {
      EXPECT_LT(tree.root->serial, child->serial);
    }
  }
}

TEST(AabbTreeTest, UpdateLeavesAContainedBoxAloneAndGrowsAnEscapingOneByTheMargin) {
  AabbTree tree;
  fill_row(tree, 4);
  AabbTreeNode* leaf = phys_tree_insert(&tree, v3(0, 5, 0), v3(1, 6, 1), tag(9));
  // The new box lies within the stored one, so the update returns false and the stored box keeps
  // its old bounds, margin or not.
  EXPECT_FALSE(phys_tree_update_leaf(&tree, leaf, v3(0.2f, 5.2f, 0.2f), v3(0.8f, 5.8f, 0.8f), 0.05f));
  EXPECT_EQ(leaf->aabb_min.x, 0.0f);
  // The new maximum x of 1.5 passes the stored 1, so the box is replaced by the new one widened by
  // 0.05 on each side: 0.5 becomes 0.45 and 1.5 becomes 1.55.
  EXPECT_TRUE(phys_tree_update_leaf(&tree, leaf, v3(0.5f, 5, 0), v3(1.5f, 6, 1), 0.05f));
  EXPECT_EQ(leaf->aabb_min.x, 0.45f);
  EXPECT_EQ(leaf->aabb_max.x, 1.55f);
  // Four cubes of the row plus the moved leaf: the update neither loses nor doubles it.
  EXPECT_EQ(checked_leaves(tree).size(), 5u);
}

}  // namespace
