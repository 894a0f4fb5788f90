#pragma once

#include <cstdint>

#include "common/physics/aligned_array.h"
#include "common/physics/aligned_memory.h"
#include "common/physics/linear_math.h"

// A node of a dynamic box tree. A leaf has no second child and carries the data it stands for.
struct AabbTreeNode : PhysAlignedObject {
  bool is_leaf() const { return children[1] == nullptr; }

  Vector3 aabb_min;
  Vector3 aabb_max;
  AabbTreeNode* parent = nullptr;
  AabbTreeNode* children[2] = {nullptr, nullptr};
  void* data = nullptr;
  // Creation order within the tree. Wherever nodes are ordered, this stands in for the address, so a
  // run replays bit for bit whatever blocks the heap hands out. A reused spare node keeps its serial.
  uint32_t serial = 0;
};

// What a tree walk reports to.
class TreeCallback {
 public:
  virtual ~TreeCallback() = default;
  // A tree leaf and the leaf the walk was given, with overlapping boxes.
  virtual void process_node_pair(AabbTreeNode* node, AabbTreeNode* other) {
    (void)node;
    (void)other;
  }
  virtual void process_leaf(AabbTreeNode* leaf) { (void)leaf; }
};

// A dynamic bounding-box tree: every internal node has two children and a box that encloses theirs
// (it may be larger after a removal stopped refitting early).
struct AabbTree {
  AabbTree() { volume_stack.reserve(64); }
  ~AabbTree();
  AabbTree(const AabbTree&) = delete;
  AabbTree& operator=(const AabbTree&) = delete;

  AabbTreeNode* root = nullptr;
  // One spare node, taken by the next node the tree needs; a newer spare replaces (and frees) it.
  AabbTreeNode* free_node = nullptr;
  int leaf_count = 0;
  // Its bits steer the incremental optimisation down the tree.
  uint32_t optimization_path = 0;
  AlignedArray<AabbTreeNode*> node_stack;    // ray walk and point query
  AlignedArray<AabbTreeNode*> volume_stack;  // box walks
  uint32_t node_serial_counter = 0;
};

// A new leaf (the spare node when there is one) with the box and data, inserted from the root.
AabbTreeNode* phys_tree_insert(AabbTree* tree, const Vector3& aabb_min, const Vector3& aabb_max, void* data);
// Takes the leaf out of the tree; its node becomes the tree's spare.
void phys_tree_remove(AabbTree* tree, AabbTreeNode* leaf);

// Inserts a detached leaf below the start node (the root when the tree is empty): it descends to the
// nearer child by box-centre distance and pairs with the node it reaches under a new parent.
void phys_tree_insert_leaf(AabbTree* tree, AabbTreeNode* start, AabbTreeNode* leaf);
// Detaches the leaf (its node stays the caller's). Returns the lowest node whose box the removal left
// unchanged, the root when every ancestor changed, or null when the tree is now empty.
AabbTreeNode* phys_tree_remove_leaf(AabbTree* tree, AabbTreeNode* leaf);
// Nothing when the leaf's box already holds the box (false). Otherwise the leaf is re-inserted from the
// root with the box grown by the margin on every side (true).
bool phys_tree_update_leaf(AabbTree* tree, AabbTreeNode* leaf, const Vector3& aabb_min,
                           const Vector3& aabb_max, float margin);
// Re-balances a little: each pass walks down the optimisation path, moving every node created before its
// parent above that parent, and re-inserts the leaf it reaches. A negative count means one pass per leaf.
void phys_tree_optimize_incremental(AabbTree* tree, int passes);
// Frees every node, the spare included.
void phys_tree_clear(AabbTree* tree);

// Walks below root (child 1 first). Box overlap is inclusive on all three axes.
// Every leaf whose box overlaps the box goes to process_leaf.
void phys_tree_collide_volume(AabbTree* tree, AabbTreeNode* root, const Vector3& aabb_min,
                              const Vector3& aabb_max, TreeCallback* callback);
// Every tree leaf whose box overlaps the given leaf's goes to process_node_pair (tree leaf, given leaf);
// the given leaf is never paired with itself.
void phys_tree_collide_leaf(AabbTree* tree, AabbTreeNode* root, AabbTreeNode* leaf, TreeCallback* callback);
// Every leaf whose box the ray from origin crosses between parameters 0 and lambda_max goes to
// process_leaf. inverse_direction holds 1 / d per axis (a huge value for a zero component) and signs 1
// where it is negative.
void phys_tree_ray_test(AabbTree* tree, AabbTreeNode* root, const Vector3& origin,
                        const Vector3& inverse_direction, const int signs[3], float lambda_max,
                        TreeCallback* callback);
// Every leaf whose box holds (x, y) strictly inside in x and y (z ignored) goes to process_leaf.
void phys_tree_point_query(AabbTree* tree, AabbTreeNode* root, float x, float y, TreeCallback* callback);

// Whether two boxes overlap, touching included.
bool phys_aabb_overlap(const Vector3& a_min, const Vector3& a_max, const Vector3& b_min,
                       const Vector3& b_max);
// The ray from one point to another as the tree walks take it: 1 / direction per axis (1e18 for a zero
// component), the signs of those and the ray's length. The points must differ.
struct RaySlab {
  RaySlab(const Vector3& from, const Vector3& to);

  Vector3 inverse;
  int signs[3];
  float lambda_max;
};
// The slab test of a ray against a box whose bounds come ordered along the ray: on each axis the near
// bound is the one the ray meets first (the box's maximum where the direction is negative).
inline bool phys_ray_crosses_bounds(const Vector3& origin, const Vector3& inverse_direction, float lambda_max,
                                    const Vector3& near, const Vector3& far) {
  float t_min = (near.x - origin.x) * inverse_direction.x;
  float t_max = (far.x - origin.x) * inverse_direction.x;
  const float y_min = (near.y - origin.y) * inverse_direction.y;
  const float y_max = (far.y - origin.y) * inverse_direction.y;
  if (t_min > y_max || y_min > t_max) return false;
  if (y_min > t_min) t_min = y_min;
  if (y_max < t_max) t_max = y_max;
  const float z_min = (near.z - origin.z) * inverse_direction.z;
  const float z_max = (far.z - origin.z) * inverse_direction.z;
  if (t_min > z_max || z_min > t_max) return false;
  if (z_min > t_min) t_min = z_min;
  if (z_max < t_max) t_max = z_max;
  return t_max > 0.0f && t_min < lambda_max;
}

// The slab test of a ray against one box, as the tree walks use it. Inline: the walks run it for
// every node they meet, several million times in a race.
inline bool phys_ray_crosses_box(const Vector3& origin, const Vector3& inverse_direction, const int signs[3],
                                 float lambda_max, const Vector3& aabb_min, const Vector3& aabb_max) {
  const Vector3 near = {(signs[0] ? aabb_max : aabb_min).x, (signs[1] ? aabb_max : aabb_min).y,
                        (signs[2] ? aabb_max : aabb_min).z, 0.0f};
  const Vector3 far = {(signs[0] ? aabb_min : aabb_max).x, (signs[1] ? aabb_min : aabb_max).y,
                       (signs[2] ? aabb_min : aabb_max).z, 0.0f};
  return phys_ray_crosses_bounds(origin, inverse_direction, lambda_max, near, far);
}
