/*
 * Structural checks shared by the AABB tree tests: a depth-first walk from the root compares
 * parent links, box nesting and the leaf count, and hands back the leaves it met so that a test
 * can go on to examine them.
 */
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "common/physics/aabb_tree.h"

inline Vector3 v3(float x, float y, float z) { return {x, y, z, 0.0f}; }

inline bool box_encloses(const Vector3& outer_min, const Vector3& outer_max, const Vector3& inner_min,
                         const Vector3& inner_max) {
  return outer_min.x <= inner_min.x && outer_min.y <= inner_min.y && outer_min.z <= inner_min.z &&
         outer_max.x >= inner_max.x && outer_max.y >= inner_max.y && outer_max.z >= inner_max.z;
}

// Checks the links and boxes of the whole tree and returns its leaves in walk order.
inline std::vector<AabbTreeNode*> checked_leaves(const AabbTree& tree) {
  std::vector<AabbTreeNode*> leaves;
  std::vector<AabbTreeNode*> stack;
  if (tree.root) {
    EXPECT_EQ(tree.root->parent, nullptr);
    stack.push_back(tree.root);
  }
  while (!stack.empty()) {
    // Popping from the back walks the subtree of an inner node's last child first, which sets the
    // order of the returned leaves.
    AabbTreeNode* node = stack.back();
    stack.pop_back();
    if (node->is_leaf()) {
      leaves.push_back(node);
      continue;
    }
    // A failed EXPECT does not stop the walk, and the child is read without a null test, so an
    // inner node needs all its children set.
    for (AabbTreeNode* child : node->children) {
      EXPECT_EQ(child->parent, node);
      EXPECT_TRUE(box_encloses(node->aabb_min, node->aabb_max, child->aabb_min, child->aabb_max))
          << "node " << node->serial << " does not enclose child " << child->serial;
      stack.push_back(child);
    }
  }
  EXPECT_EQ(static_cast<int>(leaves.size()), tree.leaf_count);
  return leaves;
}
