#pragma once

#include <cstdint>

#include "common/physics/aligned_array.h"
#include "common/physics/collision_shape.h"

struct AabbTree;
struct AabbTreeNode;

// One child of a compound: a shape placed in the compound's axes.
struct CompoundChild {
  Transform transform;
  CollisionShape* shape;
  int32_t shape_type;
  AabbTreeNode* leaf;  // the child's node in the child tree, null without a tree
};

// Child shapes with local transforms, treated as one shape. Children are not owned. The revision counts
// changes of the child set, so that collision algorithms know when to rebuild their child algorithms.
class CompoundShape : public CollisionShape {
 public:
  // use_child_tree: keep a box tree over the children (leaf data = child index), so that only the
  // children near a query are visited.
  explicit CompoundShape(bool use_child_tree);
  ~CompoundShape() override;
  CompoundShape(const CompoundShape&) = delete;
  CompoundShape& operator=(const CompoundShape&) = delete;

  // The local box of all children grown by the margin (±0.02 around the origin without children).
  void get_aabb(const Transform& t, Vector3& aabb_min, Vector3& aabb_max) const override;
  // That box taken as one solid box.
  void calculate_local_inertia(float mass, Vector3& inertia) const override;

  void add_child_shape(const Transform& local_transform, CollisionShape* shape);
  // Removes every child with that shape; the last child moves into each freed slot.
  void remove_child_shape(const CollisionShape* shape);
  // Recomputes the local box from the children and the angular-motion disc from it.
  void recalculate_local_aabb();

  AlignedArray<CompoundChild> children;
  Vector3 local_aabb_min = {1e18f, 1e18f, 1e18f, 0.0f};
  Vector3 local_aabb_max = {-1e18f, -1e18f, -1e18f, 0.0f};
  AabbTree* child_tree = nullptr;  // owned
  int32_t revision = 1;
};

// The child index a leaf of a compound's child tree stands for.
int phys_compound_leaf_child(const AabbTreeNode* leaf);
