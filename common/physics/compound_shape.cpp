/*
 * Keeps a list of placed child shapes, their combined local box and, if asked for, a box tree
 * whose leaf data is the child's array index. Adding a child grows the box in place, while removal
 * recomputes it from the children left. Both bump the revision and keep leaf data and array
 * positions in step.
 */
#include "common/physics/compound_shape.h"

#include <cstdint>

#include "common/physics/aabb_tree.h"

namespace {

void* child_index_data(int index) { return reinterpret_cast<void*>(static_cast<intptr_t>(index)); }

}  // namespace

int phys_compound_leaf_child(const AabbTreeNode* leaf) {
  return static_cast<int>(reinterpret_cast<intptr_t>(leaf->data));
}

CompoundShape::CompoundShape(bool use_child_tree) : CollisionShape(kShapeCompound) {
  if (use_child_tree) child_tree = new AabbTree();
}

CompoundShape::~CompoundShape() { delete child_tree; }

void CompoundShape::get_aabb(const Transform& t, Vector3& aabb_min, Vector3& aabb_max) const {
  Vector3 half_extents, centre;
  // Without children the local box is still inverted (±1e18), so the zero defaults stand in and
  // just the margin remains.
  if (!children.empty()) {
    half_extents = (local_aabb_max - local_aabb_min) * 0.5f;
    centre = (local_aabb_min + local_aabb_max) * 0.5f;
  }
  half_extents += kCollisionMarginVector;
  phys_local_box_to_world(t, centre, half_extents, aabb_min, aabb_max);
}

void CompoundShape::calculate_local_inertia(float mass, Vector3& inertia) const {
  Vector3 aabb_min, aabb_max;
  get_aabb(phys_identity_transform(), aabb_min, aabb_max);
  Vector3 l = aabb_max - aabb_min;
  // One twelfth of the mass, as for a solid box: mass 12 and sides 1, 2, 3 give about (13, 10, 5).
  float k = mass * 0.083333336f;
  inertia = {k * (l.y * l.y + l.z * l.z), k * (l.x * l.x + l.z * l.z), k * (l.x * l.x + l.y * l.y), 0.0f};
}

void CompoundShape::add_child_shape(const Transform& local_transform, CollisionShape* shape) {
  ++revision;
  Vector3 child_min, child_max;
  shape->get_aabb(local_transform, child_min, child_max);
  local_aabb_min = phys_min(local_aabb_min, child_min);
  local_aabb_max = phys_max(local_aabb_max, child_max);
  AabbTreeNode* leaf = nullptr;
  if (child_tree)
    leaf = phys_tree_insert(child_tree, child_min, child_max, child_index_data(children.size()));
  children.push(CompoundChild{local_transform, shape, shape->shape_type, leaf});
  update_angular_motion_disc();
}

void CompoundShape::remove_child_shape(const CollisionShape* shape) {
  ++revision;
  // Walking down means the child moved into slot i has already been checked.
  for (int i = children.size() - 1; i >= 0; --i) {
    if (children[i].shape != shape) continue;
    ++revision;
    if (child_tree) phys_tree_remove(child_tree, children[i].leaf);
    children.remove_at(i);
    // Removing index 1 of 4 moves child 3 there, so its leaf must now say 1. If the last child
    // went, nothing moved.
    if (child_tree && i < children.size()) children[i].leaf->data = child_index_data(i);
  }
  recalculate_local_aabb();
}

void CompoundShape::recalculate_local_aabb() {
  local_aabb_min = {1e18f, 1e18f, 1e18f, 0.0f};
  local_aabb_max = {-1e18f, -1e18f, -1e18f, 0.0f};
  for (const CompoundChild& child : children) {
    Vector3 child_min, child_max;
    child.shape->get_aabb(child.transform, child_min, child_max);
    local_aabb_min = phys_min(local_aabb_min, child_min);
    local_aabb_max = phys_max(local_aabb_max, child_max);
  }
  update_angular_motion_disc();
}
