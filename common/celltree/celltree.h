#pragma once

#include <cstdint>

#include "common/geometry/rect.h"
#include "common/microstl/micro_vector.h"

struct ScratchArena;

// A binary tree over the ground boxes of a track's static items (scenery meshes, shadows, ground
// and road surfaces), split until each leaf is small on the ground and carries few enough vertices;
// each leaf becomes one cell of a batch, drawn with one draw call. Built once per track load, walked
// every frame to skip what the camera cannot see. Main thread only (a large tree's build splits its
// subtrees on a few threads of its own).

constexpr uint32_t kCellTreeMaxItems = 65536;  // item indices are u16

struct CellTreeNode {
  CellTreeNode* first;   // both children null in a leaf, both set in an interior node
  CellTreeNode* second;  // the first child never holds more items than the second
  AxisBox box;           // union of the items' boxes
  MicroVector<uint16_t> items;
  int32_t cell_index;  // -1 until a batch numbers the leaf
};

// A new tree over items 0 to n - 1 (n from 1 to 65,536). A node stays a leaf when it holds one item,
// or when the circle around its box has an area below area_limit and its items' weights (the
// vertices each adds) sum to at most weight_limit. The work arrays come from the arena. Walks recurse
// only into the smaller child, so even a tree that sheds one item per level keeps a shallow stack.
CellTreeNode* celltree_build(const AxisBox* boxes, uint32_t n, const uint32_t* weights, uint32_t weight_limit,
                             ScratchArena* arena, float area_limit);

// Appends the leaves, depth first, the first child's subtree before the second's: the order in
// which batches number their cells.
void celltree_collect_leaves(CellTreeNode* root, MicroVector<CellTreeNode*>* leaves);

// Appends the leaves whose box and every ancestor's box pass the test, in the order above; a
// subtree whose box fails is skipped whole (is_visible gets the box as {minX, minY, maxX, maxY}).
void celltree_collect_visible(CellTreeNode* root, bool (*is_visible)(const float rect[4]),
                              MicroVector<CellTreeNode*>* leaves);

// Frees the node with its whole subtree and their item lists.
void celltree_free(CellTreeNode* node);
