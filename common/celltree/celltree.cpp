#include "common/celltree/celltree.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <system_error>
#include <thread>
#include <vector>

#include "common/celltree/scratch_arena.h"

namespace {

// The squared half-diagonal: the bounding circle's area divided by pi.
float half_diagonal_squared(const AxisBox& box) {
  float w = (box.max_x - box.min_x) * 0.5f;
  float h = (box.max_y - box.min_y) * 0.5f;
  return w * w + h * h;
}

AxisBox box_of(const AxisBox* boxes, const uint16_t* items, uint32_t n) {
  AxisBox box = boxes[items[0]];
  for (uint32_t i = 1; i < n; ++i) box = geom_box_union(box, boxes[items[i]]);
  return box;
}

CellTreeNode* new_node(const AxisBox& box) {
  return new CellTreeNode{nullptr, nullptr, box, MicroVector<uint16_t>(), -1};
}

// A subtree of this many items or more is split on a thread of its own, while the thread that split
// its parent goes on with the sibling, up to kSplitThreads more threads per tree: the largest trees (a
// forest's shadows, its scenery) hold tens of thousands of items.
constexpr uint32_t kItemsForAThread = 4096;
constexpr int kSplitThreads = 3;

// The items sorted once by each key (ties by item index) and kept in those orders while the nodes
// split: a node's items sit at the same positions of both lists, so a split only partitions them
// instead of sorting every node's items again.
struct Build {
  const AxisBox* boxes;
  const uint32_t* weights;
  uint32_t weight_limit;
  float area_limit;
  uint16_t* by_x;  // by max_x
  uint16_t* by_y;  // by max_y
  // Each node works in the slices of these at its own positions, so subtrees never share them.
  uint16_t* spare;    // room for the high side of a partition
  uint8_t* low_side;  // per item: 1 when it goes to the low side of the split being made
  float* prefix;      // the sweeps' half-diagonals of the first k items
  float* suffix;      // and of the others
};

bool stays_leaf(const Build& b, const CellTreeNode& node, const uint16_t* items, uint32_t n) {
  if (n == 1) return true;
  uint32_t weight = 0;
  for (uint32_t i = 0; i < n; ++i) weight += b.weights[items[i]];
  return static_cast<float>(M_PI) * half_diagonal_squared(node.box) < b.area_limit &&
         weight <= b.weight_limit;
}

// One sweep over the items in one key's order; returns the split k (0 for none) when one beats
// *best. A box without extent gives costs that are not numbers: each counts as a split at its k
// without changing *best.
uint32_t split_sweep(const Build& b, uint32_t begin, const uint16_t* items, uint32_t n, float parent,
                     float* best) {
  float* prefix = b.prefix + begin;
  float* suffix = b.suffix + begin;
  AxisBox box = b.boxes[items[0]];
  for (uint32_t k = 1; k < n; ++k) {
    box = geom_box_union(box, b.boxes[items[k - 1]]);
    prefix[k - 1] = half_diagonal_squared(box);
  }
  box = b.boxes[items[n - 1]];
  for (uint32_t k = n - 1; k >= 1; --k) {
    box = geom_box_union(box, b.boxes[items[k]]);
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
  return split;
}

// Moves the items of the low side to the front of the list's n items, each side in its order.
void partition(const Build& b, uint32_t begin, uint16_t* items, uint32_t n) {
  uint16_t* spare = b.spare + begin;
  uint32_t low = 0, high = 0;
  for (uint32_t i = 0; i < n; ++i) {
    if (b.low_side[items[i]]) {
      items[low++] = items[i];
    } else {
      spare[high++] = items[i];
    }
  }
  std::copy(spare, spare + high, items + low);
}

// Splits the node over the items at begin of both lists and its subtree, the first child's before
// the second's. A leaf keeps its items in the order of the list its parent split (the root's in
// index order). The call recurses only into the first child, which never holds more than half the
// items, so the stack stays within 16 levels even when every split sheds a single item. A large first
// child goes to a thread of its own while `threads` allows one, joined before the call returns.
void split_subtree(const Build& b, CellTreeNode* node, uint32_t begin, uint32_t n, const uint16_t* order,
                   int threads) {
  std::vector<std::jthread> beside;
  for (;;) {
    if (stays_leaf(b, *node, b.by_x + begin, n)) {
      node->items.reserve_exact(n);
      for (uint32_t i = 0; i < n; ++i)
        node->items.append(order ? order[begin + i] : static_cast<uint16_t>(i));
      return;
    }
    const float parent = half_diagonal_squared(node->box);
    float best = std::numeric_limits<float>::max();
    uint16_t* chosen = b.by_x;
    uint16_t* other = b.by_y;
    uint32_t split = split_sweep(b, begin, b.by_x + begin, n, parent, &best);
    if (uint32_t by_y = split_sweep(b, begin, b.by_y + begin, n, parent, &best)) {
      split = by_y;
      std::swap(chosen, other);
    }
    if (!split) {
      // Only boxes so far out that every cost overflows: shed the last item of the max_y order so the
      // build still ends.
      split = n - 1;
      chosen = b.by_y;
      other = b.by_x;
    }
    for (uint32_t i = 0; i < n; ++i) b.low_side[chosen[begin + i]] = i < split ? 1 : 0;
    partition(b, begin, other + begin, n);
    CellTreeNode* low = new_node(box_of(b.boxes, chosen + begin, split));
    CellTreeNode* high = new_node(box_of(b.boxes, chosen + begin + split, n - split));
    const bool right_smaller = n - split < split;
    node->first = right_smaller ? high : low;
    node->second = right_smaller ? low : high;
    const uint32_t first_begin = right_smaller ? begin + split : begin;
    const uint32_t first_n = right_smaller ? n - split : split;
    if (threads > 0 && first_n >= kItemsForAThread) {
      const int given = threads / 2;
      try {
        beside.emplace_back([&b, first = node->first, first_begin, first_n, chosen, given] {
          split_subtree(b, first, first_begin, first_n, chosen, given);
        });
        threads -= given + 1;
      } catch (const std::system_error&) {
        split_subtree(b, node->first, first_begin, first_n, chosen, 0);
      }
    } else {
      split_subtree(b, node->first, first_begin, first_n, chosen, 0);
    }
    begin = right_smaller ? begin : begin + split;
    n = n - first_n;
    node = node->second;
    order = chosen;
  }
}

// The items 0 to n - 1 sorted by a key of their box, ties by index. The keys sit next to the items
// while they are sorted, which spares the sort a look into the boxes at every comparison.
template <typename Key>
void sort_by_key(ScratchArena* arena, uint16_t* items, uint32_t n, Key key) {
  struct Keyed {
    float key;
    uint16_t item;
  };
  auto* keyed = static_cast<Keyed*>(scratch_alloc(arena, n * sizeof(Keyed), alignof(Keyed)));
  for (uint32_t i = 0; i < n; ++i) keyed[i] = {key(i), static_cast<uint16_t>(i)};
  std::sort(keyed, keyed + n, [](const Keyed& a, const Keyed& c) {
    return a.key < c.key || (!(c.key < a.key) && a.item < c.item);
  });
  for (uint32_t i = 0; i < n; ++i) items[i] = keyed[i].item;
  scratch_release(arena, keyed);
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
  auto* by_x = static_cast<uint16_t*>(scratch_alloc(arena, n * sizeof(uint16_t), 2));
  auto* by_y = static_cast<uint16_t*>(scratch_alloc(arena, n * sizeof(uint16_t), 2));
  auto* spare = static_cast<uint16_t*>(scratch_alloc(arena, n * sizeof(uint16_t), 2));
  auto* low_side = static_cast<uint8_t*>(scratch_alloc(arena, n, 2));
  auto* prefix = static_cast<float*>(scratch_alloc(arena, n * sizeof(float), 4));
  auto* suffix = static_cast<float*>(scratch_alloc(arena, n * sizeof(float), 4));
  sort_by_key(arena, by_x, n, [boxes](uint32_t item) { return boxes[item].max_x; });
  sort_by_key(arena, by_y, n, [boxes](uint32_t item) { return boxes[item].max_y; });
  CellTreeNode* root = new_node(box_of(boxes, by_x, n));
  const Build build{boxes, weights, weight_limit, area_limit, by_x, by_y, spare, low_side, prefix, suffix};
  split_subtree(build, root, 0, n, nullptr, kSplitThreads);
  for (void* block : {static_cast<void*>(suffix), static_cast<void*>(prefix), static_cast<void*>(low_side),
                      static_cast<void*>(spare), static_cast<void*>(by_y), static_cast<void*>(by_x)}) {
    scratch_release(arena, block);
  }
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
