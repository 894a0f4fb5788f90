#pragma once

#include <cstdint>

#include "common/geometry/rect.h"
#include "common/microstl/allocator.h"
#include "common/microstl/micro_vector.h"

// A dynamic bounding-box tree over ground boxes: the race keeps one for the movable objects and one for
// the trees (object payloads) and one per road for its segments (index payloads), to find what lies near
// a point or inside a rectangle without walking every item. Insertion descends by perimeter cost and
// every change rebalances by height, so equal insertions from equal free lists give equal trees. Main
// thread only.

template <typename Payload>
struct AabbTree2DNode {
  AxisBox box;
  Payload payload;
  int32_t parent;  // the next free node while free
  int32_t child1;  // -1 in a leaf
  int32_t child2;
  int32_t height;  // 0 in a leaf, -1 while free
};

template <typename Payload>
struct AabbTree2D {
  AabbTree2DNode<Payload>* nodes = nullptr;
  uint32_t node_capacity = 0;  // nodes in the array
  Allocator* allocator = &heap_allocator;
  int32_t root = -1;
  int32_t node_count = 0;  // nodes in use
  int32_t free_list = -1;
  MicroVector<uint32_t> stack;  // every query's traversal stack
};

using ObjectTree2D = AabbTree2D<void*>;
using SegmentTree2D = AabbTree2D<int32_t>;

// An empty tree with room for node_capacity nodes (at least 1) and a stack of stack_capacity entries.
template <typename Payload>
void aabb2d_init(AabbTree2D<Payload>* tree, uint32_t node_capacity, uint32_t stack_capacity);
// Frees the nodes and the stack; the tree is left empty. Payloads are the caller's.
template <typename Payload>
void aabb2d_destroy(AabbTree2D<Payload>* tree);

// A node from the free list (the array doubles when the list is empty), with no parent or children
// and height 0. The node last freed is taken first.
template <typename Payload>
int32_t aabb2d_allocate_node(AabbTree2D<Payload>* tree);
// Puts a node that is in no tree back on the free list.
template <typename Payload>
void aabb2d_free_node(AabbTree2D<Payload>* tree, int32_t node);

// Inserts an allocated leaf whose box and payload are set.
template <typename Payload>
void aabb2d_insert_leaf(AabbTree2D<Payload>* tree, int32_t leaf);
// Takes a leaf out of the tree; the leaf itself stays allocated.
template <typename Payload>
void aabb2d_remove_leaf(AabbTree2D<Payload>* tree, int32_t leaf);
// One rotation at the node when its children's heights differ by more than one; returns the node now
// at its place.
template <typename Payload>
int32_t aabb2d_balance(AabbTree2D<Payload>* tree, int32_t node);

// Allocates a leaf for the payload with the box, inserts it and returns it.
template <typename Payload>
int32_t aabb2d_insert(AabbTree2D<Payload>* tree, const AxisBox& box, Payload payload);

// Appends the payload of every leaf whose box overlaps the box (touching counts), depth first with the
// second child before the first.
template <typename Payload>
void aabb2d_query_box(AabbTree2D<Payload>* tree, const AxisBox& box, MicroVector<Payload>* found);
// The same, appending the leaves' node indices.
template <typename Payload>
void aabb2d_query_box_leaves(AabbTree2D<Payload>* tree, const AxisBox& box, MicroVector<int32_t>* leaves);
// Appends the payload of every leaf whose box lies nearer to (x, y) than the radius (squared distance
// from the point to the box below radius²), in the same order.
template <typename Payload>
void aabb2d_query_circle(AabbTree2D<Payload>* tree, float x, float y, float radius,
                         MicroVector<Payload>* found);

// The box grown by the margin on every side.
inline AxisBox aabb2d_fatten(const AxisBox& box, float margin) {
  return {box.min_x - margin, box.min_y - margin, box.max_x + margin, box.max_y + margin};
}
