#pragma once

#include <cstdint>

#include "common/physics/aligned_memory.h"
#include "common/physics/linear_math.h"

// The margin of every shape. It is a constant of the engine, never a field: each shape says where it
// adds or takes it off.
inline constexpr float kCollisionMargin = 0.02f;
// The margin on x, y and z, for growing boxes.
inline constexpr Vector3 kCollisionMarginVector = {kCollisionMargin, kCollisionMargin, kCollisionMargin,
                                                   0.0f};

// The code in every shape; the dispatcher indexes its 15 × 15 table by it. Codes below 9 are convex.
enum ShapeType : int32_t {
  kShapeRayPoint = -1,
  kShapeBox = 0,
  kShapeTriangle = 1,
  kShapeConvexPoints = 3,
  kShapeCapsule = 5,
  kShapeCylinder = 7,
  kShapeTriangleMesh = 10,
  kShapeStaticPlane = 11,
  kShapeCompound = 13,
};

// Receives triangles in the local axes of the shape that enumerates them.
class TriangleCallback {
 public:
  virtual ~TriangleCallback() = default;
  virtual void process_triangle(const Vector3* triangle, int part, int triangle_index) = 0;
};

// The record every shape begins with. Shapes are made with `new` (aligned blocks) and destroyed with
// `delete`; a collision object never owns its shape.
class CollisionShape : public PhysAlignedObject {
 public:
  virtual ~CollisionShape() = default;
  // The shape's world box under t, margin included.
  virtual void get_aabb(const Transform& t, Vector3& aabb_min, Vector3& aabb_max) const = 0;
  // The diagonal of the inertia tensor in local axes.
  virtual void calculate_local_inertia(float mass, Vector3& inertia) const = 0;

  bool is_convex() const { return shape_type < 9; }

  ShapeType shape_type;
  // 0.5 × |box size| + |box centre| of the shape's own box under the identity, set when it is built;
  // the contact breaking threshold derives from it.
  float angular_motion_disc = 0.0f;
  void* user_pointer = nullptr;
  int32_t user_index = -1;

 protected:
  explicit CollisionShape(ShapeType type) : shape_type(type) {}
  // Sets the angular-motion disc from the shape's get_aabb under the identity.
  void update_angular_motion_disc();
  // Stops the program: an operation this kind of shape does not provide was called.
  [[noreturn]] void stop_unsupported(const char* operation) const;
};

class ConvexShape : public CollisionShape {
 public:
  // The supporting vertex with the margin. The default adds the margin along d to the support without
  // margin; d must not be zero.
  virtual Vector3 local_support(const Vector3& d) const;
  virtual Vector3 local_support_without_margin(const Vector3& d) const = 0;
  // local_support_without_margin for every direction; callers pass unit directions.
  virtual void batched_support_without_margin(const Vector3* directions, Vector3* vertices, int count) const;
  // A box from six support queries; only the triangle provides it.
  virtual void get_aabb_by_support(const Transform& t, Vector3& aabb_min, Vector3& aabb_max) const;
  virtual int preferred_direction_count() const { return 0; }
  virtual void preferred_direction(int index, Vector3& direction) const;

 protected:
  using CollisionShape::CollisionShape;
};

// The mesh and plane shapes: they hand every triangle that may touch a local box to a callback.
class ConcaveShape : public CollisionShape {
 public:
  virtual void process_all_triangles(TriangleCallback* callback, const Vector3& aabb_min,
                                     const Vector3& aabb_max) const = 0;

 protected:
  using CollisionShape::CollisionShape;
};

// The world box of a local box (centre c, half extents e) under t: centre t(c), half extents
// (|row0|·e, |row1|·e, |row2|·e).
void phys_local_box_to_world(const Transform& t, const Vector3& centre, const Vector3& half_extents,
                             Vector3& aabb_min, Vector3& aabb_max);

// A unit tangent of the unit normal n (the lateral friction direction of a new contact point).
Vector3 phys_plane_space(const Vector3& n);
