#include "common/celltree/celltree.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/celltree/scratch_arena.h"

namespace {

// The squared half-diagonal: the bounding circle's area divided by pi.
float half_diagonal_squared(const AxisBox& box) {
  float w = (box.max_x - box.min_x) * 0.5f;
  float h = (box.max_y - box.min_y) * 0.5f;
  return w * w + h * h;
}

CellTreeNode* new_node(const AxisBox* boxes, const uint16_t* items, uint32_t n) {
  CellTreeNode* node = new CellTreeNode{nullptr, nullptr, boxes[items[0]], MicroVector<uint16_t>(), -1};
  node->items.reserve_exact(n);
  for (uint32_t i = 0; i < n; ++i) {
    node->box = geom_box_union(node->box, boxes[items[i]]);
    node->items.append(items[i]);
  }
  return node;
}

struct BuildInput {
  const AxisBox* boxes;
  const uint32_t* weights;
  uint32_t weight_limit;
  float area_limit;
  ScratchArena* arena;
};

bool stays_leaf(const BuildInput& in, const CellTreeNode& node) {
  uint32_t n = node.items.size;
  if (n == 1) return true;
  uint32_t weight = 0;
  for (uint16_t item : node.items) weight += in.weights[item];
  return static_cast<float>(M_PI) * half_diagonal_squared(node.box) < in.area_limit &&
         weight <= in.weight_limit;
}

// One sweep over the node's items in their current order; returns the split k (0 for none) when one
// beats *best, with the first k items copied to left and the rest to right. A box without extent
// gives costs that are not numbers: each counts as a split at its k without changing *best.
uint32_t split_sweep(const BuildInput& in, const CellTreeNode& node, float* best, uint16_t* left,
                     uint16_t* right) {
  const uint32_t n = node.items.size;
  const uint16_t* items = node.items.data;
  const float parent = half_diagonal_squared(node.box);
  float* prefix = static_cast<float*>(scratch_alloc(in.arena, (n - 1) * sizeof(float), 4));
  float* suffix = static_cast<float*>(scratch_alloc(in.arena, (n - 1) * sizeof(float), 4));
  AxisBox box = in.boxes[items[0]];
  for (uint32_t k = 1; k < n; ++k) {
    box = geom_box_union(box, in.boxes[items[k - 1]]);
    prefix[k - 1] = half_diagonal_squared(box);
  }
  box = in.boxes[items[n - 1]];
  for (uint32_t k = n - 1; k >= 1; --k) {
    box = geom_box_union(box, in.boxes[items[k]]);
    suffix[k - 1] = half_diagonal_squared(box);
  }
  uint32_t split = 0;
  for (uint32_t k = 1; k < n; ++k) {
    float cost = (static_cast<float>(k) * prefix[k - 1] + static_cast<float>(n - k) * suffix[k - 1]) / parent;
    if (cost < *best) {
      *best = cost;
      split = k;
    } else if (std::isnan(cost)) {
      split = k;
    }
  }
  scratch_release(in.arena, suffix);
  scratch_release(in.arena, prefix);
  if (split) {
    std::copy(items, items + split, left);
    std::copy(items + split, items + n, right);
  }
  return split;
}

// Sorts the items by a key of their box. The keys sit next to the items while they are sorted, which
// spares the sort a look into the boxes at every comparison; the order is the one a sort comparing
// through the boxes gives, ties included, as both make the same comparisons.
template <typename Key>
void sort_by_key(const BuildInput& in, uint16_t* items, uint32_t n, Key key) {
  struct Keyed {
    float key;
    uint16_t item;
  };
  auto* keyed = static_cast<Keyed*>(scratch_alloc(in.arena, n * sizeof(Keyed), alignof(Keyed)));
  for (uint32_t i = 0; i < n; ++i) keyed[i] = {key(items[i]), items[i]};
  std::sort(keyed, keyed + n, [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
  for (uint32_t i = 0; i < n; ++i) items[i] = keyed[i].item;
  scratch_release(in.arena, keyed);
}

// Gives the node its two children, the one with fewer items first, and drops its own item list.
void split_node(const BuildInput& in, CellTreeNode* node) {
  const uint32_t n = node->items.size;
  uint16_t* left = static_cast<uint16_t*>(scratch_alloc(in.arena, n * sizeof(uint16_t), 2));
  uint16_t* right = static_cast<uint16_t*>(scratch_alloc(in.arena, n * sizeof(uint16_t), 2));
  uint16_t* items = node->items.data;
  const AxisBox* boxes = in.boxes;
  float best = std::numeric_limits<float>::max();
  sort_by_key(in, items, n, [boxes](uint16_t item) { return boxes[item].max_x; });
  uint32_t split = split_sweep(in, *node, &best, left, right);
  sort_by_key(in, items, n, [boxes](uint16_t item) { return boxes[item].max_y; });
  if (uint32_t by_y = split_sweep(in, *node, &best, left, right)) split = by_y;
  if (!split) {
    // Only boxes so far out that every cost overflows: shed the last item so the build still ends.
    split = n - 1;
    std::copy(items, items + split, left);
    right[0] = items[split];
  }
  CellTreeNode* low = new_node(boxes, left, split);
  CellTreeNode* high = new_node(boxes, right, n - split);
  bool right_smaller = n - split < split;
  node->first = right_smaller ? high : low;
  node->second = right_smaller ? low : high;
  node->items.destroy();
  scratch_release(in.arena, right);
  scratch_release(in.arena, left);
}

// Splits the node and its subtree, the first child's before the second's. The call recurses only into
// the first child, which never holds more than half the items, so the stack stays within 16 levels
// even when every split sheds a single item.
void split_subtree(const BuildInput& in, CellTreeNode* node) {
  while (!stays_leaf(in, *node)) {
    split_node(in, node);
    split_subtree(in, node->first);
    node = node->second;
  }
}

void walk_visible(CellTreeNode* node, bool (*is_visible)(const float rect[4]),
                  MicroVector<CellTreeNode*>* leaves) {
  for (;;) {
    if (is_visible && !is_visible(&node->box.min_x)) return;
    if (!node->first) {
      leaves->append(node);
      return;
    }
    walk_visible(node->first, is_visible, leaves);
    node = node->second;
  }
}

}  // namespace

CellTreeNode* celltree_build(const AxisBox* boxes, uint32_t n, const uint32_t* weights, uint32_t weight_limit,
                             ScratchArena* arena, float area_limit) {
  uint16_t* all = static_cast<uint16_t*>(scratch_alloc(arena, n * sizeof(uint16_t), 2));
  for (uint32_t i = 0; i < n; ++i) all[i] = static_cast<uint16_t>(i);
  CellTreeNode* root = new_node(boxes, all, n);
  scratch_release(arena, all);
  split_subtree({boxes, weights, weight_limit, area_limit, arena}, root);
  return root;
}

void celltree_collect_leaves(CellTreeNode* root, MicroVector<CellTreeNode*>* leaves) {
  walk_visible(root, nullptr, leaves);
}

void celltree_collect_visible(CellTreeNode* root, bool (*is_visible)(const float rect[4]),
                              MicroVector<CellTreeNode*>* leaves) {
  walk_visible(root, is_visible, leaves);
}

void celltree_free(CellTreeNode* node) {
  while (node) {
    CellTreeNode* second = node->second;
    if (node->first) celltree_free(node->first);
    node->items.destroy();
    delete node;
    node = second;
  }
}
