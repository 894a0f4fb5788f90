/*
 * Implements an ordered integer set as an AVL tree with parent links. insert descends to a free
 * link, takes a node from the free stack and walks back up adjusting balances, with at most one
 * repair per insertion. Iteration needs no stack because it follows the parent links. Nodes live
 * in blocks that stay allocated until destroy, so clear only returns them to the free stack.
 */
#include "common/microstl/micro_set.h"

#include <utility>

#include "platform/base/log.h"

namespace {

const MicroSetNode* leftmost(const MicroSetNode* node) {
  while (node && node->left) node = node->left;
  return node;
}

}  // namespace

MicroSet::Iterator& MicroSet::Iterator::operator++() {
  // The successor is the smallest key on the right, or else the first ancestor reached from its
  // left side. After the largest key the climb ends at null, which equals end(); end() itself must
  // not be advanced.
  if (node_->right) {
    node_ = leftmost(node_->right);
    return *this;
  }
  const Node* child = node_;
  node_ = node_->parent;
  while (node_ && child == node_->right) {
    child = node_;
    node_ = node_->parent;
  }
  return *this;
}

MicroSet::MicroSet(uint32_t per_block, Allocator* allocator)
    : nodes_per_block(per_block), free_nodes(allocator), node_blocks(allocator) {
  if (per_block == 0) FATAL("a MicroSet needs at least one node per block");
}

// The blocks stay where they are, so node and parent pointers remain valid under the new owner.
MicroSet::MicroSet(MicroSet&& other) noexcept
    : count(std::exchange(other.count, 0)),
      root(std::exchange(other.root, nullptr)),
      nodes_per_block(other.nodes_per_block),
      free_nodes(std::move(other.free_nodes)),
      node_blocks(std::move(other.node_blocks)) {}

MicroSet& MicroSet::operator=(MicroSet&& other) noexcept {
  if (this != &other) {
    destroy();
    count = std::exchange(other.count, 0);
    root = std::exchange(other.root, nullptr);
    nodes_per_block = other.nodes_per_block;
    free_nodes = std::move(other.free_nodes);
    node_blocks = std::move(other.node_blocks);
  }
  return *this;
}

MicroSet::Iterator MicroSet::begin() const { return Iterator(leftmost(root)); }

bool MicroSet::insert(int32_t key) {
  Node* parent = nullptr;
  // link addresses the pointer to be filled, so an empty tree and a child position need no
  // separate cases.
  Node** link = &root;
  while (*link) {
    parent = *link;
    if (key < parent->key) {
      link = &parent->left;
    } else if (key > parent->key) {
      link = &parent->right;
    } else {
      return false;
    }
  }
  // Taken only after the search, so a duplicate key uses up no node.
  Node* node = take_node();
  *node = Node{parent, nullptr, nullptr, 0, key};
  *link = node;
  ++count;
  rebalance_after_insert(node);
  return true;
}

MicroSet::Node* MicroSet::take_node() {
  if (free_nodes.size == 0) {
    Node* block = new Node[nodes_per_block];
    node_blocks.append(block);
    free_nodes.reserve_exact(free_nodes.size + nodes_per_block);
    // Pushed in reverse so nodes are handed out in address order.
    for (uint32_t i = nodes_per_block; i > 0; --i) free_nodes.append(&block[i - 1]);
  }
  // Popping lowers only the size; the node still holds old contents, which insert overwrites
  // completely.
  return free_nodes[--free_nodes.size];
}

void MicroSet::rebalance_after_insert(Node* node) {
  for (Node* child = node; child->parent; child = child->parent) {
    Node* parent = child->parent;
    parent->balance += child == parent->right ? 1 : -1;
    // Balance 0 means the shorter side caught up: this subtree's height is unchanged, so no
    // ancestor is affected.
    if (parent->balance == 0) return;
    if (parent->balance == 2 || parent->balance == -2) {
      // The repaired subtree is back at its height from before the insertion, so the walk can
      // stop.
      repair(parent);
      return;
    }
  }
}

// Lifts node's right child (to_left) or left child into node's place, keeping parent links.
void MicroSet::rotate(Node* node, bool to_left) {
  // The moved subtree holds keys between node and pivot, so order is kept. Balances are left to
  // the caller.
  Node* pivot = to_left ? node->right : node->left;
  Node* moved = to_left ? pivot->left : pivot->right;
  (to_left ? node->right : node->left) = moved;
  if (moved) moved->parent = node;

  pivot->parent = node->parent;
  if (!node->parent) {
    root = pivot;
  } else if (node->parent->left == node) {
    node->parent->left = pivot;
  } else {
    node->parent->right = pivot;
  }
  (to_left ? pivot->left : pivot->right) = node;
  node->parent = pivot;
}

// Restores the balance of a node at +2 or -2 right after an insertion below it.
void MicroSet::repair(Node* node) {
  int32_t side = node->balance > 0 ? 1 : -1;  // the heavy side
  Node* heavy = side > 0 ? node->right : node->left;
  // Same-side lean takes one rotation: inserting 1, 2, 3 puts 2 on top. Inserting 1, 3, 2 leans
  // inward and takes the two below.
  if (heavy->balance == side) {
    rotate(node, side > 0);
    node->balance = 0;
    heavy->balance = 0;
    return;
  }
  // The inner grandchild rises over both.
  Node* inner = side > 0 ? heavy->left : heavy->right;
  rotate(heavy, side < 0);
  rotate(node, side > 0);
  // Each outer node receives one of inner's subtrees; the one given the shorter subtree ends up
  // leaning away from it.
  node->balance = inner->balance == side ? -side : 0;
  heavy->balance = inner->balance == -side ? side : 0;
  inner->balance = 0;
}

void MicroSet::collectnodes(Node* subtree) {
  // Recursion depth is the tree's height, which balancing keeps logarithmic.
  if (!subtree) return;
  collectnodes(subtree->left);
  collectnodes(subtree->right);
  free_nodes.append(subtree);
}

void MicroSet::clear() {
  collectnodes(root);
  root = nullptr;
  count = 0;
}

void MicroSet::destroy() {
  // Must precede the deletes, since it walks the nodes inside the blocks.
  clear();
  for (Node* block : node_blocks) delete[] block;
  node_blocks.destroy();
  free_nodes.destroy();
}
