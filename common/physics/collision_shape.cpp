/*
 * Builds the behaviour common to all shapes from the box and margin-free support that a concrete
 * shape supplies, and stops the program when a shape lacks an operation.
 */
#include "common/physics/collision_shape.h"

#include <cmath>

#include "platform/base/log.h"

void CollisionShape::update_angular_motion_disc() {
  Vector3 aabb_min, aabb_max;
  // The call is virtual, so the derived shape must have its dimensions set before this runs. A box
  // from x = 0 to 2, flat on y and z, gives 0.5 · 2 + 1 = 2.
  get_aabb(phys_identity_transform(), aabb_min, aabb_max);
  angular_motion_disc = 0.5f * phys_length(aabb_max - aabb_min) + phys_length((aabb_min + aabb_max) / 2.0f);
}

void CollisionShape::stop_unsupported(const char* operation) const {
  FATAL("physics: shape type %d has no %s", static_cast<int>(shape_type), operation);
}

Vector3 ConvexShape::local_support(const Vector3& d) const {
  // Dividing by the length makes the added step 0.02 long whatever the length of d.
  return local_support_without_margin(d) + d * (kCollisionMargin / phys_length(d));
}

void ConvexShape::batched_support_without_margin(const Vector3* directions, Vector3* vertices,
                                                 int count) const {
  for (int i = 0; i < count; ++i) vertices[i] = local_support_without_margin(directions[i]);
}

void ConvexShape::get_aabb_by_support(const Transform&, Vector3&, Vector3&) const {
  stop_unsupported("get_aabb_by_support");
}

void ConvexShape::preferred_direction(int, Vector3&) const { stop_unsupported("preferred_direction"); }

void phys_local_box_to_world(const Transform& t, const Vector3& centre, const Vector3& half_extents,
                             Vector3& aabb_min, Vector3& aabb_max) {
  Vector3 world_centre = phys_transform_point(t, centre);
  const Vector3* rows = t.basis.rows;
  Vector3 extent = {phys_dot(phys_abs(rows[0]), half_extents), phys_dot(phys_abs(rows[1]), half_extents),
                    phys_dot(phys_abs(rows[2]), half_extents), 0.0f};
  aabb_min = world_centre - extent;
  aabb_max = world_centre + extent;
}

Vector3 phys_plane_space(const Vector3& n) {
  // Either branch divides by two components whose squares sum to about 0.5 or more, so the length
  // stays clear of zero.
  if (std::fabs(n.z) > 0.70710677f) {
    float length = std::sqrt(n.y * n.y + n.z * n.z);
    return {0.0f, -n.z / length, n.y / length, 0.0f};
  }
  float length = std::sqrt(n.x * n.x + n.y * n.y);
  return {-n.y / length, n.x / length, 0.0f, 0.0f};
}
