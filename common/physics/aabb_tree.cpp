/*
 * Maintains a binary tree of boxes in which leaves carry the caller's data and each interior node
 * has two children whose boxes it encloses. Insertion puts a leaf beside a nearby one under a new
 * interior node, and removal lifts the sibling into the parent's place; both then refit ancestors
 * only as far as needed. Updates and optimisation are built from that remove and insert pair.
 * Queries walk the tree with stacks stored in the tree itself, so a callback must neither change
 * the tree nor start a query that uses the stack of the running walk.
 */
#include "common/physics/aabb_tree.h"

#include <cmath>

namespace {

bool box_contains(const AabbTreeNode* node, const Vector3& aabb_min, const Vector3& aabb_max) {
  return node->aabb_min.x <= aabb_min.x && node->aabb_min.y <= aabb_min.y && node->aabb_min.z <= aabb_min.z &&
         node->aabb_max.x >= aabb_max.x && node->aabb_max.y >= aabb_max.y && node->aabb_max.z >= aabb_max.z;
}

// Manhattan distance of the doubled box centres.
float proximity(const AabbTreeNode* a, const AabbTreeNode* b) {
  // The centres stay doubled because the results are only compared with each other, so halving
  // would change nothing.
  Vector3 d = (a->aabb_min + a->aabb_max) - (b->aabb_min + b->aabb_max);
  return std::fabs(d.x) + std::fabs(d.y) + std::fabs(d.z);
}

// The node must have a parent.
int child_index(const AabbTreeNode* node) { return node->parent->children[1] == node ? 1 : 0; }

AabbTreeNode* create_node(AabbTree* tree, AabbTreeNode* parent, void* data) {
  // A reused spare keeps its old serial; only newly allocated nodes take the next number. The box
  // is left as it was, so the caller has to set it.
  AabbTreeNode* node = tree->free_node;
  if (node) {
    tree->free_node = nullptr;
  } else {
    node = new AabbTreeNode();
    node->serial = ++tree->node_serial_counter;
  }
  node->parent = parent;
  node->children[0] = nullptr;
  node->children[1] = nullptr;
  node->data = data;
  return node;
}

void keep_spare(AabbTree* tree, AabbTreeNode* node) {
  // The tree holds at most one spare, and an older one is deleted. The node passed in must be
  // unlinked already and must not be the current spare.
  delete tree->free_node;
  tree->free_node = node;
}

void refit_to_children(AabbTreeNode* node) {
  node->aabb_min = phys_min(node->children[0]->aabb_min, node->children[1]->aabb_min);
  node->aabb_max = phys_max(node->children[0]->aabb_max, node->children[1]->aabb_max);
}

bool same_box(const AabbTreeNode* node, const Vector3& aabb_min, const Vector3& aabb_max) {
  // Exact comparison is enough here, since taking the minimum and maximum of unchanged child boxes
  // gives the same values again.
  return node->aabb_min.x == aabb_min.x && node->aabb_min.y == aabb_min.y && node->aabb_min.z == aabb_min.z &&
         node->aabb_max.x == aabb_max.x && node->aabb_max.y == aabb_max.y && node->aabb_max.z == aabb_max.z;
}

// Puts n where its parent p was and p where n was, keeping p's old box at the top. Returns p, which now
// holds n's old place.
AabbTreeNode* swap_with_parent(AabbTree* tree, AabbTreeNode* n) {
  // n must be an interior node with a parent. The shape q -> p(n(a, b), s) becomes q -> n(p(a, b),
  // s), with s on its old side. The boxes change hands as well, so each position still encloses
  // the same leaves and no refit is needed.
  AabbTreeNode* p = n->parent;
  AabbTreeNode* q = p->parent;
  int i = child_index(n);
  AabbTreeNode* sibling = p->children[1 - i];
  if (q) {
    q->children[child_index(p)] = n;
  } else {
    tree->root = n;
  }
  sibling->parent = n;
  p->parent = n;
  n->parent = q;
  p->children[0] = n->children[0];
  p->children[1] = n->children[1];
  p->children[0]->parent = p;
  p->children[1]->parent = p;
  n->children[i] = p;
  n->children[1 - i] = sibling;
  Vector3 p_min = p->aabb_min;
  Vector3 p_max = p->aabb_max;
  p->aabb_min = n->aabb_min;
  p->aabb_max = n->aabb_max;
  n->aabb_min = p_min;
  n->aabb_max = p_max;
  return p;
}

void pop(AlignedArray<AabbTreeNode*>& stack) { stack.resize(stack.size() - 1); }

// Doubles the room of a stack whose first count entries were written through its data pointer,
// keeping them; returns the new data pointer.
AabbTreeNode** grow_stack(AlignedArray<AabbTreeNode*>& stack, int count) {
  // The ray test counts its entries itself while the array's own size stays 0, so the size has to
  // be restored before reserve. The caller must switch to the returned pointer, as the storage may
  // have moved.
  stack.resize(0);
  for (int i = 0; i < count; ++i) stack.push(stack[i]);  // in place: gives the array its count
  stack.reserve(2 * stack.capacity());
  return stack.data();
}

// Depth-first below root with child 0 pushed before child 1; enters nodes that `enter` accepts and hands
// the leaves it reaches to `leaf`.
template <typename Enter, typename Leaf>
void walk(AlignedArray<AabbTreeNode*>& stack, AabbTreeNode* root, Enter enter, Leaf leaf) {
  if (!root) return;
  stack.resize(0);
  stack.push(root);
  while (!stack.empty()) {
    AabbTreeNode* node = stack[stack.size() - 1];
    pop(stack);
    if (!enter(node)) continue;
    if (node->is_leaf()) {
      leaf(node);
    } else {
      stack.push(node->children[0]);
      stack.push(node->children[1]);
    }
  }
}

}  // namespace

AabbTree::~AabbTree() { phys_tree_clear(this); }

bool phys_aabb_overlap(const Vector3& a_min, const Vector3& a_max, const Vector3& b_min,
                       const Vector3& b_max) {
  return a_min.x <= b_max.x && a_max.x >= b_min.x && a_min.y <= b_max.y && a_max.y >= b_min.y &&
         a_min.z <= b_max.z && a_max.z >= b_min.z;
}

void phys_tree_insert_leaf(AabbTree* tree, AabbTreeNode* start, AabbTreeNode* leaf) {
  // start is ignored for an empty tree; otherwise it must be a node of this tree.
  if (!tree->root) {
    tree->root = leaf;
    leaf->parent = nullptr;
    return;
  }
  AabbTreeNode* sibling = start;
  while (!sibling->is_leaf()) {
    // Goes down towards the child whose centre is nearer; a tie goes to child 1.
    bool second = proximity(leaf, sibling->children[0]) >= proximity(leaf, sibling->children[1]);
    sibling = sibling->children[second ? 1 : 0];
  }
  AabbTreeNode* previous = sibling->parent;
  AabbTreeNode* node = create_node(tree, previous, nullptr);
  node->aabb_min = phys_min(leaf->aabb_min, sibling->aabb_min);
  node->aabb_max = phys_max(leaf->aabb_max, sibling->aabb_max);
  if (previous) {
    previous->children[child_index(sibling)] = node;
  } else {
    tree->root = node;
  }
  node->children[0] = sibling;
  node->children[1] = leaf;
  sibling->parent = node;
  leaf->parent = node;
  // Stops at the first ancestor that already encloses the grown box, since those above enclose
  // that ancestor in turn.
  for (AabbTreeNode* up = previous; up && !box_contains(up, node->aabb_min, node->aabb_max);
       up = up->parent) {
    refit_to_children(up);
    node = up;
  }
}

// Unlinks the leaf without freeing it and returns the lowest ancestor whose box did not change, or
// the root if the refit ran all the way up. The result is null when the tree is now empty.
AabbTreeNode* phys_tree_remove_leaf(AabbTree* tree, AabbTreeNode* leaf) {
  if (leaf == tree->root) {
    tree->root = nullptr;
    return nullptr;
  }
  AabbTreeNode* parent = leaf->parent;
  AabbTreeNode* above = parent->parent;
  // child_index reads the leaf's parent link, so this has to come before the link is cleared.
  AabbTreeNode* sibling = parent->children[1 - child_index(leaf)];
  leaf->parent = nullptr;
  if (!above) {
    tree->root = sibling;
    sibling->parent = nullptr;
    keep_spare(tree, parent);
    return sibling;
  }
  above->children[child_index(parent)] = sibling;
  sibling->parent = above;
  keep_spare(tree, parent);
  for (AabbTreeNode* node = above; node; node = node->parent) {
    Vector3 old_min = node->aabb_min;
    Vector3 old_max = node->aabb_max;
    refit_to_children(node);
    // A box depends only on the two boxes below it, so once one comes out unchanged, nothing
    // higher can change.
    if (same_box(node, old_min, old_max)) return node;
  }
  return tree->root;
}

AabbTreeNode* phys_tree_insert(AabbTree* tree, const Vector3& aabb_min, const Vector3& aabb_max, void* data) {
  AabbTreeNode* leaf = create_node(tree, nullptr, data);
  leaf->aabb_min = aabb_min;
  leaf->aabb_max = aabb_max;
  phys_tree_insert_leaf(tree, tree->root, leaf);
  ++tree->leaf_count;
  return leaf;
}

void phys_tree_remove(AabbTree* tree, AabbTreeNode* leaf) {
  phys_tree_remove_leaf(tree, leaf);
  // Unlinking has just made the old parent the spare; this deletes it and keeps the leaf instead.
  // The caller's pointer is dead from here on, as the next insert may reuse the node for other
  // data.
  keep_spare(tree, leaf);
  --tree->leaf_count;
}

// A leaf keeps its place while the new box still fits its stored one. With a margin of 0.1, a box
// from 0 to 1 is stored as -0.1 to 1.1, so a move to 0.05 to 1.05 returns false. After a larger
// move the same node is reinserted, so the caller's pointer stays valid and leaf_count does not
// change.
bool phys_tree_update_leaf(AabbTree* tree, AabbTreeNode* leaf, const Vector3& aabb_min,
                           const Vector3& aabb_max, float margin) {
  if (box_contains(leaf, aabb_min, aabb_max)) return false;
  const Vector3 grow = {margin, margin, margin, 0.0f};
  phys_tree_remove_leaf(tree, leaf);
  leaf->aabb_min = aabb_min - grow;
  leaf->aabb_max = aabb_max + grow;
  phys_tree_insert_leaf(tree, tree->root, leaf);
  return true;
}

void phys_tree_optimize_incremental(AabbTree* tree, int passes) {
  // A negative count asks for as many passes as there are leaves.
  if (passes < 0) passes = tree->leaf_count;
  if (!tree->root) return;
  for (int pass = 0; pass < passes; ++pass) {
    AabbTreeNode* node = tree->root;
    unsigned bit = 0;
    while (!node->is_leaf()) {
      // Lower serials move towards the root. The swap returns the node now in this position, with
      // the same children, so the descent carries on unaffected.
      if (node->parent && node->parent->serial > node->serial) node = swap_with_parent(tree, node);
      // Each bit of the path picks a child, lowest bit at the root: path 5 takes children 1, 0, 1.
      // Adding 1 per pass therefore alternates between the root's two sides, and the bits repeat
      // below depth 32.
      node = node->children[(tree->optimization_path >> bit) & 1];
      bit = (bit + 1) & 31;
    }
    // The parent freed by the removal becomes the spare that the insertion takes, so a pass
    // allocates no node.
    phys_tree_remove_leaf(tree, node);
    phys_tree_insert_leaf(tree, tree->root, node);
    ++tree->optimization_path;
  }
}

void phys_tree_clear(AabbTree* tree) {
  AlignedArray<AabbTreeNode*>& stack = tree->node_stack;
  stack.resize(0);
  if (tree->root) stack.push(tree->root);
  while (!stack.empty()) {
    AabbTreeNode* node = stack[stack.size() - 1];
    pop(stack);
    // The children are stacked before the node is deleted, because their links live in it.
    if (!node->is_leaf()) {
      stack.push(node->children[0]);
      stack.push(node->children[1]);
    }
    delete node;
  }
  delete tree->free_node;
  tree->free_node = nullptr;
  tree->root = nullptr;
  tree->leaf_count = 0;
}

void phys_tree_collide_volume(AabbTree* tree, AabbTreeNode* root, const Vector3& aabb_min,
                              const Vector3& aabb_max, TreeCallback* callback) {
  walk(
      tree->volume_stack, root,
      [&](AabbTreeNode* node) {
        // Boxes that only touch count as overlapping.
        return phys_aabb_overlap(node->aabb_min, node->aabb_max, aabb_min, aabb_max);
      },
      [&](AabbTreeNode* node) { callback->process_leaf(node); });
}

void phys_tree_collide_leaf(AabbTree* tree, AabbTreeNode* root, AabbTreeNode* leaf, TreeCallback* callback) {
  walk(
      tree->volume_stack, root,
      [&](AabbTreeNode* node) {
        // Keeps the leaf from being paired with itself.
        return node != leaf &&
               phys_aabb_overlap(node->aabb_min, node->aabb_max, leaf->aabb_min, leaf->aabb_max);
      },
      [&](AabbTreeNode* node) { callback->process_node_pair(node, leaf); });
}

RaySlab::RaySlab(const Vector3& from, const Vector3& to) {
  Vector3 segment = to - from;
  Vector3 direction = phys_normalized(segment);
  for (int axis = 0; axis < 3; ++axis) {
    inverse[axis] = direction[axis] == 0.0f ? 1e18f : 1.0f / direction[axis];
    signs[axis] = inverse[axis] < 0.0f ? 1 : 0;
  }
  // This is the segment's length: from the origin to (3, 0, 4) the direction is (0.6, 0, 0.8) and
  // the product 1.8 + 3.2 = 5.
  lambda_max = phys_dot(direction, segment);
}

void phys_tree_ray_test(AabbTree* tree, AabbTreeNode* root, const Vector3& origin,
                        const Vector3& inverse_direction, const int signs[3], float lambda_max,
                        TreeCallback* callback) {
  // Which of a node's two boxes holds each axis's near and far bound, chosen once for the ray; the
  // copies keep the stack's stores from being taken to change the ray.
  using Bound = Vector3 AabbTreeNode::*;
  const Bound near_x = signs[0] ? &AabbTreeNode::aabb_max : &AabbTreeNode::aabb_min;
  const Bound near_y = signs[1] ? &AabbTreeNode::aabb_max : &AabbTreeNode::aabb_min;
  const Bound near_z = signs[2] ? &AabbTreeNode::aabb_max : &AabbTreeNode::aabb_min;
  const Bound far_x = signs[0] ? &AabbTreeNode::aabb_min : &AabbTreeNode::aabb_max;
  const Bound far_y = signs[1] ? &AabbTreeNode::aabb_min : &AabbTreeNode::aabb_max;
  const Bound far_z = signs[2] ? &AabbTreeNode::aabb_min : &AabbTreeNode::aabb_max;
  const Vector3 from = origin, inverse = inverse_direction;
  const auto crosses = [&](const AabbTreeNode* node) {
    const Vector3 near = {(node->*near_x).x, (node->*near_y).y, (node->*near_z).z, 0.0f};
    const Vector3 far = {(node->*far_x).x, (node->*far_y).y, (node->*far_z).z, 0.0f};
    return phys_ray_crosses_bounds(from, inverse, lambda_max, near, far);
  };
  // The loop assumes that stacked nodes have already passed the test, so the root is tested here.
  if (!root || !crosses(root)) return;
  // The children are tested before they are stacked, child 1 taken first: the leaves come in the
  // order of the other walks. The stack grows before a node's children could overflow it.
  AlignedArray<AabbTreeNode*>& stack = tree->node_stack;
  stack.resize(0);
  stack.reserve(64);
  AabbTreeNode** nodes = stack.data();
  int top = 0;
  nodes[top++] = root;
  while (top > 0) {
    AabbTreeNode* node = nodes[--top];
    if (node->is_leaf()) {
      // lambda_max is this call's own copy, so a hit found by the callback does not shorten the
      // rest of the walk.
      callback->process_leaf(node);
      continue;
    }
    // One node can add two entries. With a capacity of 64 the stack grows once top is 63, before
    // either child is written.
    if (top + 2 > stack.capacity()) nodes = grow_stack(stack, top);
    if (crosses(node->children[0])) nodes[top++] = node->children[0];
    if (crosses(node->children[1])) nodes[top++] = node->children[1];
  }
}

void phys_tree_point_query(AabbTree* tree, AabbTreeNode* root, float x, float y, TreeCallback* callback) {
  walk(
      tree->node_stack, root,
      [&](AabbTreeNode* node) {
        // Ignores z and compares strictly, so a point exactly on a box's edge is not reported.
        return node->aabb_min.x < x && x < node->aabb_max.x && node->aabb_min.y < y && y < node->aabb_max.y;
      },
      [&](AabbTreeNode* node) { callback->process_leaf(node); });
}
