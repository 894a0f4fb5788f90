/*
 * Gives bounding boxes, inertia and support points, the farthest points along a direction, for
 * five convex shapes. Distance queries use the support without margin, singly through
 * phys_support_by_type or in bulk through batched_support_without_margin. The margin is stored in
 * different ways, and each method has to allow for it: box and cylinder subtract it when built,
 * the capsule keeps it inside its radius, and triangles and point clouds hold bare points.
 */
#include "common/physics/convex_shapes.h"

#include <cmath>
#include <cstring>

#include "common/physics/max_dot.h"

namespace {

// The inertia diagonal of a solid box with full side lengths l.
Vector3 box_inertia(float mass_twelfth, const Vector3& l) {
  // mass_twelfth is the mass divided by 12: a cube with sides of 2 and mass 12 gives 1 × (4 + 4) =
  // 8 on each axis.
  return {mass_twelfth * (l.y * l.y + l.z * l.z), mass_twelfth * (l.x * l.x + l.z * l.z),
          mass_twelfth * (l.x * l.x + l.y * l.y), 0.0f};
}

// The capsule's supporting point along the unit direction u: the better of the two end spheres.
Vector3 capsule_support(const Vector3& dimensions, const Vector3& u) {
  // The stored radius includes the margin, so 0.5 becomes 0.48 here. u has to be of unit length,
  // or the offset from the end's centre misses the sphere.
  float radius = dimensions.x - kCollisionMargin;
  Vector3 top = Vector3{0.0f, 0.0f, dimensions.z, 0.0f} + u * radius;
  Vector3 bottom = Vector3{0.0f, 0.0f, -dimensions.z, 0.0f} + u * radius;
  Vector3 best;
  float best_dot = -1e18f;
  float top_dot = phys_dot(top, u);
  if (top_dot > best_dot) {
    best = top;
    best_dot = top_dot;
  }
  if (phys_dot(bottom, u) > best_dot) best = bottom;
  return best;
}

}  // namespace

// An outer half extent of 0.5 is stored as 0.48. The subtraction is not clamped, so each outer
// half extent has to exceed the margin.
BoxShape::BoxShape(const Vector3& outer_half_extents)
    : ConvexShape(kShapeBox), half_extents(outer_half_extents - kCollisionMarginVector) {
  half_extents.w = 0.0f;
  update_angular_motion_disc();
}

Vector3 BoxShape::half_extents_with_margin() const { return half_extents + kCollisionMarginVector; }

void BoxShape::get_aabb(const Transform& t, Vector3& aabb_min, Vector3& aabb_max) const {
  phys_local_box_to_world(t, Vector3{}, half_extents_with_margin(), aabb_min, aabb_max);
}

void BoxShape::calculate_local_inertia(float mass, Vector3& inertia) const {
  inertia = box_inertia(mass * 0.083333336f, half_extents_with_margin() * 2.0f);
}

Vector3 BoxShape::local_support(const Vector3& d) const {
  Vector3 h = half_extents_with_margin();
  return {d.x >= 0.0f ? h.x : -h.x, d.y >= 0.0f ? h.y : -h.y, d.z >= 0.0f ? h.z : -h.z, 0.0f};
}

Vector3 BoxShape::local_support_without_margin(const Vector3& d) const {
  const Vector3& h = half_extents;
  return {d.x >= 0.0f ? h.x : -h.x, d.y >= 0.0f ? h.y : -h.y, d.z >= 0.0f ? h.z : -h.z, 0.0f};
}

void BoxShape::preferred_direction(int index, Vector3& direction) const {
  static const Vector3 kFaceNormals[6] = {{1.0f, 0.0f, 0.0f},  {-1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f},
                                          {0.0f, -1.0f, 0.0f}, {0.0f, 0.0f, 1.0f},  {0.0f, 0.0f, -1.0f}};
  if (index >= 0 && index < 6) direction = kFaceNormals[index];
}

Vector3 BoxShape::vertex(int k) const {
  Vector3 h = half_extents_with_margin();
  return {(k & 1) ? -h.x : h.x, (k & 2) ? -h.y : h.y, (k & 4) ? -h.z : h.z, 0.0f};
}

void BoxShape::get_edge(int index, Vector3& a, Vector3& b) const {
  // The corners of each pair differ in one bit and so along one axis: edge 6 joins corners 2 and 6
  // and runs along z.
  static const int kEdgeCorners[12][2] = {{0, 1}, {0, 2}, {1, 3}, {2, 3}, {0, 4}, {1, 5},
                                          {2, 6}, {3, 7}, {4, 5}, {4, 6}, {5, 7}, {6, 7}};
  bool known = index >= 0 && index < 12;
  a = vertex(known ? kEdgeCorners[index][0] : 0);
  b = vertex(known ? kEdgeCorners[index][1] : 0);
}

bool BoxShape::is_inside(const Vector3& p, float tolerance) const {
  for (int axis = 0; axis < 3; ++axis) {
    // A tolerance equal to the margin tests against the outer faces: 0.48 + 0.02 = 0.5.
    float bound = half_extents[axis] + tolerance;
    if (p[axis] < -bound || p[axis] > bound) return false;
  }
  return true;
}

TriangleShape::TriangleShape(const Vector3& v0, const Vector3& v1, const Vector3& v2)
    : ConvexShape(kShapeTriangle), vertices{v0, v1, v2} {
  update_angular_motion_disc();
}

void TriangleShape::get_aabb(const Transform& t, Vector3& aabb_min, Vector3& aabb_max) const {
  TriangleShape::get_aabb_by_support(t, aabb_min, aabb_max);
}

void TriangleShape::calculate_local_inertia(float, Vector3& inertia) const { inertia = Vector3{}; }

Vector3 TriangleShape::local_support_without_margin(const Vector3& d) const {
  float d0 = phys_dot(vertices[0], d), d1 = phys_dot(vertices[1], d), d2 = phys_dot(vertices[2], d);
  if (d0 >= d1) return d0 >= d2 ? vertices[0] : vertices[2];
  return d1 >= d2 ? vertices[1] : vertices[2];
}

// Turns each world axis into local axes, finds the farthest corner both ways and keeps that one
// coordinate. The margin goes on top of the one local_support includes: a greatest x of 1 ends as
// 1.04.
void TriangleShape::get_aabb_by_support(const Transform& t, Vector3& aabb_min, Vector3& aabb_max) const {
  for (int axis = 0; axis < 3; ++axis) {
    Vector3 e;
    e[axis] = 1.0f;
    Vector3 high = phys_transform_point(t, local_support(phys_transpose_times(t.basis, e)));
    aabb_max[axis] = high[axis] + kCollisionMargin;
    Vector3 low = phys_transform_point(t, local_support(phys_transpose_times(t.basis, -e)));
    aabb_min[axis] = low[axis] - kCollisionMargin;
  }
}

void TriangleShape::preferred_direction(int index, Vector3& direction) const {
  // The corner order decides the side: (0,0,0), (1,0,0), (0,1,0) gives +z. Both sides are offered
  // because the other shape may lie on either.
  Vector3 normal = phys_normalized(phys_cross(vertices[1] - vertices[0], vertices[2] - vertices[0]));
  direction = index == 0 ? normal : -normal;
}

ConvexPointShape::ConvexPointShape(const void* source, int count, int stride)
    : ConvexShape(kShapeConvexPoints) {
  if (count <= 0) return;
  points.resize(count);
  const char* bytes = static_cast<const char*>(source);
  for (int i = 0; i < count; ++i) {
    float xyz[3];
    // Copying bytes works for a source of any alignment, and the size_t casts keep i × stride from
    // overflowing int. With a stride of 16, point 2 starts at byte 32.
    std::memcpy(xyz, bytes + static_cast<std::size_t>(i) * static_cast<std::size_t>(stride), sizeof(xyz));
    points[i] = {xyz[0], xyz[1], xyz[2], 0.0f};
  }
  recalc_local_aabb();
}

Vector3 ConvexPointShape::support_with_dot(const Vector3& d) const {
  int count = points.size();
  float best_dot;
  int index = count > 3 ? phys_max_dot(points.data(), d, count, &best_dot)
                        : phys_linear_support_scan(points.data(), d, count, &best_dot);
  // Only a NaN or infinite direction leaves no winner.
  Vector3 vertex = index >= 0 ? points[index] : count > 0 ? points[0] : Vector3{};
  vertex.w = best_dot;
  return vertex;
}

Vector3 ConvexPointShape::local_support_without_margin(const Vector3& d) const {
  Vector3 vertex = support_with_dot(d);
  vertex.w = 0.0f;  // as stored
  return vertex;
}

void ConvexPointShape::batched_support_without_margin(const Vector3* directions, Vector3* vertices,
                                                      int count) const {
  for (int i = 0; i < count; ++i) vertices[i] = support_with_dot(directions[i]);
}

// Has to run again after points changes, since get_aabb and through it the inertia read the stored
// box. Queries 0 to 2 give the maxima and 3 to 5 the minima.
void ConvexPointShape::recalc_local_aabb() {
  static const Vector3 kAxes[6] = {{1.0f, 0.0f, 0.0f},  {0.0f, 1.0f, 0.0f},  {0.0f, 0.0f, 1.0f},
                                   {-1.0f, 0.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, {0.0f, 0.0f, -1.0f}};
  Vector3 s[6];
  batched_support_without_margin(kAxes, s, 6);
  local_aabb_max = {s[0].x + kCollisionMargin, s[1].y + kCollisionMargin, s[2].z + kCollisionMargin, 0.0f};
  local_aabb_min = {s[3].x - kCollisionMargin, s[4].y - kCollisionMargin, s[5].z - kCollisionMargin, 0.0f};
  update_angular_motion_disc();
}

void ConvexPointShape::get_aabb(const Transform& t, Vector3& aabb_min, Vector3& aabb_max) const {
  Vector3 half = (local_aabb_max - local_aabb_min) / 2.0f + kCollisionMarginVector;
  phys_local_box_to_world(t, (local_aabb_min + local_aabb_max) / 2.0f, half, aabb_min, aabb_max);
}

void ConvexPointShape::calculate_local_inertia(float mass, Vector3& inertia) const {
  Vector3 aabb_min, aabb_max;
  get_aabb(phys_identity_transform(), aabb_min, aabb_max);
  // The margin is counted three times on each side: points reaching ±1 have a local box of ±1.02,
  // get_aabb widens it to ±1.04, and the sides used here are 2.12.
  inertia = box_inertia(mass / 12.0f, aabb_max - aabb_min + kCollisionMarginVector * 2.0f);
}

CapsuleShape::CapsuleShape(float radius, float half_height)
    : ConvexShape(kShapeCapsule), dimensions{radius, radius, half_height, 0.0f} {
  update_angular_motion_disc();
}

void CapsuleShape::get_aabb(const Transform& t, Vector3& aabb_min, Vector3& aabb_max) const {
  // The radius already includes the margin, so the box reaches one margin beyond the outer
  // surface: radius 0.5 and half height 1 give 0.52, 0.52 and 1.52.
  float r = dimensions.x + kCollisionMargin;
  phys_local_box_to_world(t, Vector3{}, Vector3{r, r, r + dimensions.z, 0.0f}, aabb_min, aabb_max);
}

void CapsuleShape::calculate_local_inertia(float mass, Vector3& inertia) const {
  // The capsule is weighed as a solid box the size of its local bounding box. The 0.04 is the
  // margin on both sides, so it has to follow a change of kCollisionMargin.
  float lx = 2.0f * dimensions.x + 0.04f;
  float lz = 2.0f * (dimensions.x + dimensions.z) + 0.04f;
  float side = mass * 0.08333333f * (lx * lx + lz * lz);
  inertia = {side, side, mass * 0.16666666f * (lx * lx), 0.0f};
}

Vector3 CapsuleShape::local_support_without_margin(const Vector3& d) const {
  // GJK passes directions of varying length, so they are normalised first; a fixed axis replaces
  // one so short that the division would be by almost zero.
  Vector3 u = phys_length2(d) >= 0.0001f ? phys_normalized(d) : Vector3{1.0f, 0.0f, 0.0f, 0.0f};
  return capsule_support(dimensions, u);
}

void CapsuleShape::batched_support_without_margin(const Vector3* directions, Vector3* vertices,
                                                  int count) const {
  // The penetration solver's sample directions are already unit vectors. One of length 2 would put
  // the point at twice the radius from the end's centre.
  for (int i = 0; i < count; ++i) vertices[i] = capsule_support(dimensions, directions[i]);
}

// The support and the inertia take x as the radius and do not read y, while the bounding box uses
// both, so the two have to be equal.
CylinderShape::CylinderShape(const Vector3& outer_half_extents)
    : ConvexShape(kShapeCylinder), half_extents(outer_half_extents - kCollisionMarginVector) {
  half_extents.w = 0.0f;
  update_angular_motion_disc();
}

void CylinderShape::get_aabb(const Transform& t, Vector3& aabb_min, Vector3& aabb_max) const {
  phys_local_box_to_world(t, Vector3{}, half_extents + kCollisionMarginVector, aabb_min, aabb_max);
}

void CylinderShape::calculate_local_inertia(float mass, Vector3& inertia) const {
  float r = half_extents.x + kCollisionMargin;
  float a = half_extents.z + kCollisionMargin;
  // The solid cylinder formula with a as half the length: r = 1, a = 1 and mass 12 give 12 × (1/4
  // + 1/3) = 7 across the axis and 6 about it.
  float side = mass * (r * r / 4.0f + a * a * 0.33333334f);
  inertia = {side, side, mass * (r * r) / 2.0f, 0.0f};
}

Vector3 CylinderShape::local_support_without_margin(const Vector3& d) const {
  float radius = half_extents.x;
  float s = std::sqrt(d.x * d.x + d.y * d.y);
  float z = d.z >= 0.0f ? half_extents.z : -half_extents.z;
  // A direction along the axis has no sideways part, and the division would be 0 / 0. Otherwise
  // (3, 4, 0) with radius 1 gives s = 5 and the point (0.6, 0.8, z).
  if (s == 0.0f) return {radius, 0.0f, z, 0.0f};
  return {radius * d.x / s, radius * d.y / s, z, 0.0f};
}

// The casts rely on shape_type naming the real class. The qualified calls skip virtual dispatch,
// so an override in a class derived from one of these five is not reached under the same shape
// type.
Vector3 phys_support_by_type(const ConvexShape* shape, const Vector3& d) {
  switch (shape->shape_type) {
    case kShapeBox: {
      const Vector3& h = static_cast<const BoxShape*>(shape)->half_extents;
      // At -0.0 this differs from BoxShape::local_support_without_margin, whose >= test picks the
      // positive side.
      return {std::copysign(h.x, d.x), std::copysign(h.y, d.y), std::copysign(h.z, d.z), 0.0f};
    }
    case kShapeTriangle:
      return static_cast<const TriangleShape*>(shape)->TriangleShape::local_support_without_margin(d);
    case kShapeConvexPoints:
      return static_cast<const ConvexPointShape*>(shape)->ConvexPointShape::local_support_without_margin(d);
    case kShapeCapsule:
      return static_cast<const CapsuleShape*>(shape)->CapsuleShape::local_support_without_margin(d);
    case kShapeCylinder:
      return static_cast<const CylinderShape*>(shape)->CylinderShape::local_support_without_margin(d);
    default:
      return shape->local_support_without_margin(d);
  }
}
