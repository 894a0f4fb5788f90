#pragma once

#include <cstdint>

#include "common/microstl/micro_vector.h"

// One node of a MicroSet; balance is the height of the right subtree minus that of the left.
struct MicroSetNode {
  MicroSetNode* parent;
  MicroSetNode* left;
  MicroSetNode* right;
  int32_t balance;
  int32_t key;
};

// MicroSet: an ordered set of 32-bit integers kept as an AVL tree. Nodes come from blocks of
// nodes_per_block nodes (new[] arrays) through a free-node stack, so inserting does not allocate per
// node; the block list and the free stack are MicroVectors on the allocator given at construction.
// Iterating yields the keys in ascending order.
struct MicroSet {
  using Node = MicroSetNode;

  int32_t count = 0;
  Node* root = nullptr;
  uint32_t nodes_per_block = 64;
  MicroVector<Node*> free_nodes;
  MicroVector<Node*> node_blocks;

  class Iterator {
   public:
    explicit Iterator(const Node* node) : node_(node) {}
    int32_t operator*() const { return node_->key; }
    Iterator& operator++();
    bool operator==(const Iterator& other) const { return node_ == other.node_; }

   private:
    const Node* node_;
  };

  MicroSet() = default;
  // per_block nodes per block (not 0); allocator owns the block list and the free stack.
  explicit MicroSet(uint32_t per_block, Allocator* allocator = &heap_allocator);
  MicroSet(MicroSet&& other) noexcept;
  MicroSet& operator=(MicroSet&& other) noexcept;
  MicroSet(const MicroSet&) = delete;
  MicroSet& operator=(const MicroSet&) = delete;
  ~MicroSet() { destroy(); }

  // Adds key; returns false (and changes nothing) when it is already present.
  bool insert(int32_t key);
  // Puts every node of the subtree back on the free stack, children before their parent. The
  // caller unlinks the subtree (clear does it for the whole tree).
  void collectnodes(Node* subtree);
  // Empties the set; node blocks are kept for reuse.
  void clear();
  // Empties the set and releases the node blocks, the block list and the free stack.
  void destroy();

  Iterator begin() const;
  Iterator end() const { return Iterator(nullptr); }

 private:
  Node* take_node();
  void rebalance_after_insert(Node* node);
  void rotate(Node* node, bool to_left);
  void repair(Node* node);
};
