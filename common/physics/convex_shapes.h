#pragma once

#include "common/physics/aligned_array.h"
#include "common/physics/collision_shape.h"

// The five convex shapes. Each constructor sets the angular-motion disc; user pointer null, user
// index −1.

// A box centred on its origin. It keeps its half extents without the margin, so its outer faces lie
// where the caller asked for them.
class BoxShape : public ConvexShape {
 public:
  // half_extents: the wanted outer half extents, margin included.
  explicit BoxShape(const Vector3& half_extents);

  void get_aabb(const Transform& t, Vector3& aabb_min, Vector3& aabb_max) const override;
  void calculate_local_inertia(float mass, Vector3& inertia) const override;
  // The corner of the grown box (not a rounded corner); a zero component counts as positive.
  Vector3 local_support(const Vector3& d) const override;
  Vector3 local_support_without_margin(const Vector3& d) const override;
  int preferred_direction_count() const override { return 6; }
  // ±x, ±y, ±z for indices 0 to 5; any other index leaves the output untouched.
  void preferred_direction(int index, Vector3& direction) const override;
  // Edge 0 to 11 of the grown box; another index gives corner 0 for both points.
  void get_edge(int index, Vector3& a, Vector3& b) const;
  // Whether p lies within the half extents without the margin, grown by the tolerance.
  bool is_inside(const Vector3& p, float tolerance) const;

  Vector3 half_extents_with_margin() const;
  // The corner whose x, y and z are negative where bit 1, 2 and 4 of k are set.
  Vector3 vertex(int k) const;

  Vector3 half_extents;  // without the margin
};

class TriangleShape : public ConvexShape {
 public:
  TriangleShape(const Vector3& v0, const Vector3& v1, const Vector3& v2);

  // The same as get_aabb_by_support, whose box reaches 0.04 beyond the corners.
  void get_aabb(const Transform& t, Vector3& aabb_min, Vector3& aabb_max) const override;
  // Zero: triangles are only ever static or temporary.
  void calculate_local_inertia(float mass, Vector3& inertia) const override;
  // The corner with the greatest dot product; on ties the earlier corner wins.
  Vector3 local_support_without_margin(const Vector3& d) const override;
  void get_aabb_by_support(const Transform& t, Vector3& aabb_min, Vector3& aabb_max) const override;
  int preferred_direction_count() const override { return 2; }
  // The unit normal (v1 − v0) × (v2 − v0) for index 0, its opposite for any other index.
  void preferred_direction(int index, Vector3& direction) const override;

  Vector3 vertices[3];
};

// A point cloud: the convex hull of its points, with the margin around it.
class ConvexPointShape : public ConvexShape {
 public:
  // Point i is three floats at byte offset i × stride. Without points the box and the disc are not
  // computed.
  ConvexPointShape(const void* points, int count, int stride);

  void get_aabb(const Transform& t, Vector3& aabb_min, Vector3& aabb_max) const override;
  void calculate_local_inertia(float mass, Vector3& inertia) const override;
  // The stored point with the greatest dot product; a cloud without points answers the zero vector.
  Vector3 local_support_without_margin(const Vector3& d) const override;
  // Also leaves each best dot product in the w component of its vertex.
  void batched_support_without_margin(const Vector3* directions, Vector3* vertices, int count) const override;
  // The local box from six support queries along the axes (margin added) and then the disc.
  void recalc_local_aabb();

  Vector3 local_aabb_min = {1.0f, 1.0f, 1.0f};
  Vector3 local_aabb_max = {-1.0f, -1.0f, -1.0f};
  AlignedArray<Vector3> points;

 private:
  Vector3 support_with_dot(const Vector3& d) const;
};

// Two hemispheres joined by a straight part along z.
class CapsuleShape : public ConvexShape {
 public:
  // radius includes the margin; half_height is that of the straight part.
  CapsuleShape(float radius, float half_height);

  void get_aabb(const Transform& t, Vector3& aabb_min, Vector3& aabb_max) const override;
  void calculate_local_inertia(float mass, Vector3& inertia) const override;
  // The top end wins a tie; a direction shorter than 0.01 counts as +x.
  Vector3 local_support_without_margin(const Vector3& d) const override;
  // Takes the directions as unit vectors without normalising them.
  void batched_support_without_margin(const Vector3* directions, Vector3* vertices, int count) const override;

  float radius() const { return dimensions.x; }
  float half_height() const { return dimensions.z; }

  Vector3 dimensions;  // (radius, radius, half height)
};

// A cylinder along z, kept without the margin like the box.
class CylinderShape : public ConvexShape {
 public:
  // half_extents: the wanted outer (radius, radius, half height), margin included.
  explicit CylinderShape(const Vector3& half_extents);

  void get_aabb(const Transform& t, Vector3& aabb_min, Vector3& aabb_max) const override;
  void calculate_local_inertia(float mass, Vector3& inertia) const override;
  // A point of the rim; a direction along the axis picks the rim point on +x.
  Vector3 local_support_without_margin(const Vector3& d) const override;

  Vector3 half_extents;  // without the margin
};

// The support without margin that the convex narrowphase calls by shape type. The box takes the sign
// bit of d (so −0.0 picks the negative side); the other shapes of this file answer as their own
// local_support_without_margin; any other shape through its virtual operation.
Vector3 phys_support_by_type(const ConvexShape* shape, const Vector3& d);
