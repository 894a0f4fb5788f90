/*
 * Keeps boxes in a binary tree whose inner nodes bound their two children, so a query can drop a
 * whole subtree on one box test. Nodes sit in one array and link by index, and unused ones form a
 * free list threaded through their parent field. Insertion descends to a sibling, joins it and the
 * leaf under a new node, then walks to the root rotating and refitting; removal splices out the
 * leaf's parent and makes the same walk. Queries on a tree share its one stack, so they cannot
 * nest. Allocating a node may move the array, so node pointers must be fetched again afterwards.
 */
#include "common/geometry/aabb_tree_2d.h"

#include <algorithm>
#include <cstring>

namespace {

// Half is enough for choosing a sibling: the missing factor of two would scale both sides of every
// cost comparison alike.
float half_perimeter(const AxisBox& b) { return (b.max_x - b.min_x) + (b.max_y - b.min_y); }

bool boxes_overlap(const AxisBox& a, const AxisBox& b) {
  return a.min_x <= b.max_x && b.min_x <= a.max_x && a.min_y <= b.max_y && b.min_y <= a.max_y;
}

// Chains nodes first..capacity-1 in order, ending in the old list head.
template <typename Payload>
void chain_free(AabbTree2D<Payload>* tree, uint32_t first) {
  for (uint32_t i = first; i < tree->node_capacity; ++i) {
    // The last node links to the old head, so free_list must already hold a valid index or -1
    // before the call.
    tree->nodes[i].parent = i + 1 < tree->node_capacity ? static_cast<int32_t>(i + 1) : tree->free_list;
    tree->nodes[i].height = -1;
  }
  tree->free_list = static_cast<int32_t>(first);
}

// Reads only the direct children, so they must be up to date first; callers therefore work from
// the bottom up.
template <typename Payload>
void refit(AabbTree2DNode<Payload>* nodes, int32_t index) {
  AabbTree2DNode<Payload>& node = nodes[index];
  const AabbTree2DNode<Payload>& a = nodes[node.child1];
  const AabbTree2DNode<Payload>& b = nodes[node.child2];
  node.height = 1 + std::max(a.height, b.height);
  node.box = geom_box_union(a.box, b.box);
}

// Puts `to` where `from` hangs: under from's parent, or as the root.
template <typename Payload>
void take_place(AabbTree2D<Payload>* tree, int32_t from, int32_t to) {
  // The old node keeps its own parent link, which the caller must then overwrite or release.
  const int32_t parent = tree->nodes[from].parent;
  tree->nodes[to].parent = parent;
  if (parent == -1) {
    tree->root = to;
  } else if (tree->nodes[parent].child1 == from) {
    tree->nodes[parent].child1 = to;
  } else {
    tree->nodes[parent].child2 = to;
  }
}

// Balances before refitting because a rotation may put another node at this place; the walk goes
// on from that node's parent. An index of -1, as when a child of the root was removed, does
// nothing.
template <typename Payload>
void refit_upwards(AabbTree2D<Payload>* tree, int32_t index) {
  while (index != -1) {
    index = aabb2d_balance(tree, index);
    refit(tree->nodes, index);
    index = tree->nodes[index].parent;
  }
}

// Puts child `up` of node a in a's place with a as its first child. Of up's two children the higher
// (the second on equal heights) stays as its second child; the other takes up's former place under a.
template <typename Payload>
int32_t raise_child(AabbTree2D<Payload>* tree, int32_t a, int32_t up) {
  // Example: a has children of heights 0 and 2, and up's children have heights 1 and 0. The 0
  // moves under a, which becomes height 1, and up ends at height 2 where a stood at 3.
  AabbTree2DNode<Payload>* nodes = tree->nodes;
  const int32_t first = nodes[up].child1;
  const int32_t second = nodes[up].child2;
  const int32_t stays = nodes[first].height > nodes[second].height ? first : second;
  const int32_t moves = stays == first ? second : first;
  (nodes[a].child1 == up ? nodes[a].child1 : nodes[a].child2) = moves;
  nodes[moves].parent = a;
  // Must come before a's parent is set to up, since it reads a's old parent to find the link to
  // change.
  take_place(tree, a, up);
  nodes[up].child1 = a;
  nodes[up].child2 = stays;
  nodes[a].parent = up;
  // a is now a child of up, so its box and height have to be right before up's are derived from
  // them.
  refit(nodes, a);
  refit(nodes, up);
  return up;
}

// Calls found(leaf) for every leaf whose box passes the test, second child first.
template <typename Payload, typename Test, typename Found>
void query(AabbTree2D<Payload>* tree, Test overlaps, Found found) {
  if (tree->root == -1) return;
  // The callback must not start another query on the same tree: that would clear the entries still
  // waiting here.
  MicroVector<uint32_t>& stack = tree->stack;
  stack.clear();
  stack.append(static_cast<uint32_t>(tree->root));
  while (stack.size > 0) {
    const uint32_t index = stack[--stack.size];
    const AabbTree2DNode<Payload>& node = tree->nodes[index];
    // An inner box holds every box below it, so a miss here rules out the whole subtree.
    if (!overlaps(node.box)) continue;
    if (node.child1 == -1) {
      found(static_cast<int32_t>(index));
    } else {
      stack.append(static_cast<uint32_t>(node.child1));
      stack.append(static_cast<uint32_t>(node.child2));
    }
  }
}

}  // namespace

template <typename Payload>
void aabb2d_init(AabbTree2D<Payload>* tree, uint32_t node_capacity, uint32_t stack_capacity) {
  tree->node_capacity = std::max(node_capacity, 1u);
  tree->nodes = static_cast<AabbTree2DNode<Payload>*>(tree->allocator->allocate(
      microstl_array_bytes(tree->node_capacity, sizeof(AabbTree2DNode<Payload>)), 8));
  std::memset(tree->nodes, 0, tree->node_capacity * sizeof(AabbTree2DNode<Payload>));
  tree->root = -1;
  tree->node_count = 0;
  // Set before chaining, because the chain's last node takes this value as its end mark.
  tree->free_list = -1;
  chain_free(tree, 0);
  tree->stack.reserve_exact(stack_capacity);
}

template <typename Payload>
void aabb2d_destroy(AabbTree2D<Payload>* tree) {
  tree->allocator->free(tree->nodes);
  tree->nodes = nullptr;
  tree->node_capacity = 0;
  tree->root = -1;
  tree->node_count = 0;
  tree->free_list = -1;
  tree->stack.destroy();
}

template <typename Payload>
int32_t aabb2d_allocate_node(AabbTree2D<Payload>* tree) {
  // Indices survive the growth but node pointers do not. With 4 nodes all in use the array becomes
  // 8, and the free list runs 4, 5, 6, 7, -1. A capacity of 0 grows to 1.
  if (tree->free_list == -1) {
    const uint32_t old_capacity = tree->node_capacity;
    const uint32_t capacity = std::max(old_capacity * 2, 1u);
    auto* nodes = static_cast<AabbTree2DNode<Payload>*>(
        tree->allocator->allocate(microstl_array_bytes(capacity, sizeof(AabbTree2DNode<Payload>)), 8));
    std::memset(nodes, 0, capacity * sizeof(AabbTree2DNode<Payload>));
    if (tree->nodes) std::memcpy(nodes, tree->nodes, old_capacity * sizeof(AabbTree2DNode<Payload>));
    tree->allocator->free(tree->nodes);
    tree->nodes = nodes;
    tree->node_capacity = capacity;
    chain_free(tree, old_capacity);
  }
  const int32_t index = tree->free_list;
  AabbTree2DNode<Payload>& node = tree->nodes[index];
  // The parent field still holds the next free index here, so it is read before being reset. Box
  // and payload keep whatever the slot held until the caller sets them.
  tree->free_list = node.parent;
  node.parent = -1;
  node.child1 = -1;
  node.child2 = -1;
  node.height = 0;
  ++tree->node_count;
  return index;
}

template <typename Payload>
void aabb2d_free_node(AabbTree2D<Payload>* tree, int32_t node) {
  tree->nodes[node].parent = tree->free_list;
  tree->nodes[node].height = -1;
  tree->free_list = node;
  --tree->node_count;
}

template <typename Payload>
void aabb2d_insert_leaf(AabbTree2D<Payload>* tree, int32_t leaf) {
  AabbTree2DNode<Payload>* nodes = tree->nodes;
  if (tree->root == -1) {
    tree->root = leaf;
    nodes[leaf].parent = -1;
    return;
  }
  // A copy, not a reference, because the allocation below may free the array it comes from.
  const AxisBox leaf_box = nodes[leaf].box;
  int32_t index = tree->root;
  while (nodes[index].child1 != -1) {
    const AabbTree2DNode<Payload>& node = nodes[index];
    const float area = half_perimeter(node.box);
    const float combined = half_perimeter(geom_box_union(node.box, leaf_box));
    // Compares pairing the leaf with this whole node against going into a child, which also pays
    // for enlarging this node. Example: node 4 x 2 and union 5 x 2 give cost 28 and inheritance 4;
    // a leaf child whose union with the new box is 2 x 2 costs 8 + 4 = 12, so the descent goes on.
    const float cost = 4 * combined;
    const float inheritance = 4 * (combined - area);
    auto child_cost = [&](int32_t child) {
      const AabbTree2DNode<Payload>& c = nodes[child];
      const float joined = half_perimeter(geom_box_union(c.box, leaf_box));
      if (c.child1 == -1) return 2 * joined + inheritance;
      return 2 * (joined - half_perimeter(c.box)) + inheritance;
    };
    const float cost1 = child_cost(node.child1);
    const float cost2 = child_cost(node.child2);
    // Stops only when strictly cheaper than both children; equal child costs lead to the second
    // child, which keeps the result deterministic.
    if (cost < cost1 && cost < cost2) break;
    index = cost1 < cost2 ? node.child1 : node.child2;
  }

  const int32_t sibling = index;
  const int32_t parent = aabb2d_allocate_node(tree);
  // The allocation may have replaced the array, so the earlier pointer is stale.
  nodes = tree->nodes;
  // Has to precede the change of the sibling's parent, which it reads to find where the new node
  // goes.
  take_place(tree, sibling, parent);
  nodes[parent].box = geom_box_union(nodes[sibling].box, leaf_box);
  // The balance step reads this height before any refit; left at the allocated 0, the node would
  // be passed over even beside a tall sibling.
  nodes[parent].height = nodes[sibling].height + 1;
  nodes[parent].child1 = sibling;
  nodes[parent].child2 = leaf;
  nodes[sibling].parent = parent;
  nodes[leaf].parent = parent;
  refit_upwards(tree, parent);
}

template <typename Payload>
void aabb2d_remove_leaf(AabbTree2D<Payload>* tree, int32_t leaf) {
  AabbTree2DNode<Payload>* nodes = tree->nodes;
  if (leaf == tree->root) {
    tree->root = -1;
    return;
  }
  const int32_t parent = nodes[leaf].parent;
  // Saved before the parent is freed, since freeing reuses its parent field as the free-list link.
  const int32_t grandparent = nodes[parent].parent;
  const int32_t sibling = nodes[parent].child1 == leaf ? nodes[parent].child2 : nodes[parent].child1;
  // An inner node has exactly two children, so without the leaf the parent has no purpose and the
  // sibling moves up, becoming the root if the parent was.
  take_place(tree, parent, sibling);
  nodes[leaf].parent = -1;
  aabb2d_free_node(tree, parent);
  refit_upwards(tree, grandparent);
}

template <typename Payload>
int32_t aabb2d_balance(AabbTree2D<Payload>* tree, int32_t a) {
  AabbTree2DNode<Payload>* nodes = tree->nodes;
  if (nodes[a].child1 == -1 || nodes[a].height < 2) return a;
  // Positive when the second child is higher. Child heights must be current; a difference of
  // exactly 1 either way is left alone.
  const int32_t d = nodes[nodes[a].child2].height - nodes[nodes[a].child1].height;
  if (d > 1) return raise_child(tree, a, nodes[a].child2);
  if (d < -1) return raise_child(tree, a, nodes[a].child1);
  return a;
}

// The returned index stays good until the leaf is freed: rotations relink nodes and growth copies
// them to the same positions.
template <typename Payload>
int32_t aabb2d_insert(AabbTree2D<Payload>* tree, const AxisBox& box, Payload payload) {
  const int32_t leaf = aabb2d_allocate_node(tree);
  tree->nodes[leaf].box = box;
  tree->nodes[leaf].payload = payload;
  aabb2d_insert_leaf(tree, leaf);
  return leaf;
}

template <typename Payload>
void aabb2d_query_box(AabbTree2D<Payload>* tree, const AxisBox& box, MicroVector<Payload>* found) {
  query(
      tree, [&](const AxisBox& node) { return boxes_overlap(node, box); },
      [&](int32_t leaf) { found->append(tree->nodes[leaf].payload); });
}

template <typename Payload>
void aabb2d_query_box_leaves(AabbTree2D<Payload>* tree, const AxisBox& box, MicroVector<int32_t>* leaves) {
  query(
      tree, [&](const AxisBox& node) { return boxes_overlap(node, box); },
      [&](int32_t leaf) { leaves->append(leaf); });
}

template <typename Payload>
void aabb2d_query_circle(AabbTree2D<Payload>* tree, float x, float y, float radius,
                         MicroVector<Payload>* found) {
  const float limit = radius * radius;
  query(
      tree,
      [&](const AxisBox& node) {
        // Distance from the point to the box along x, 0 when x lies within its span. For a box
        // from (3, 4) to (5, 6) and the point (0, 0), dx = 3 and dy = 4, so 25 is compared with
        // the limit; a radius of 5 misses it, as the test is strict.
        const float dx = std::max({node.min_x - x, 0.0f, x - node.max_x});
        const float dy = std::max({node.min_y - y, 0.0f, y - node.max_y});
        return dx * dx + dy * dy < limit;
      },
      [&](int32_t leaf) { found->append(tree->nodes[leaf].payload); });
}

// The template bodies are in this source file, so a further payload type needs its own line below
// for its calls to link.
#define DUSTREK_AABB2D_INSTANTIATE(Payload)                                                           \
  template void aabb2d_init(AabbTree2D<Payload>*, uint32_t, uint32_t);                                \
  template void aabb2d_destroy(AabbTree2D<Payload>*);                                                 \
  template int32_t aabb2d_allocate_node(AabbTree2D<Payload>*);                                        \
  template void aabb2d_free_node(AabbTree2D<Payload>*, int32_t);                                      \
  template void aabb2d_insert_leaf(AabbTree2D<Payload>*, int32_t);                                    \
  template void aabb2d_remove_leaf(AabbTree2D<Payload>*, int32_t);                                    \
  template int32_t aabb2d_balance(AabbTree2D<Payload>*, int32_t);                                     \
  template int32_t aabb2d_insert(AabbTree2D<Payload>*, const AxisBox&, Payload);                      \
  template void aabb2d_query_box(AabbTree2D<Payload>*, const AxisBox&, MicroVector<Payload>*);        \
  template void aabb2d_query_box_leaves(AabbTree2D<Payload>*, const AxisBox&, MicroVector<int32_t>*); \
  template void aabb2d_query_circle(AabbTree2D<Payload>*, float, float, float, MicroVector<Payload>*);

DUSTREK_AABB2D_INSTANTIATE(void*)
DUSTREK_AABB2D_INSTANTIATE(int32_t)
