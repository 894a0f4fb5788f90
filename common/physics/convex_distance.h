#pragma once

#include <cstdint>

#include "common/physics/collision_shape.h"

// Closest points of two convex shapes: GJK over the margin-less shapes, with a sampled penetration
// depth for shapes that overlap deeper than GJK resolves. Contact normals are world normals on B
// pointing from B towards A; a negative distance means overlap.

// Receives the contacts of a detector.
class ContactResult {
 public:
  virtual ~ContactResult() = default;
  // The sub-shape (mesh part and triangle, or compound child) each side stands for.
  virtual void set_identifiers_a(int part, int index) {
    (void)part;
    (void)index;
  }
  virtual void set_identifiers_b(int part, int index) {
    (void)part;
    (void)index;
  }
  virtual void add_contact_point(const Vector3& normal_on_b, const Vector3& point_on_b, float distance) = 0;
};

struct ClosestPointInput {
  Transform transform_a;
  Transform transform_b;
  // Contacts farther apart than its square root are not reported.
  float maximum_distance_squared = 1e18f;
};

class DiscreteCollisionDetector {
 public:
  virtual ~DiscreteCollisionDetector() = default;
  virtual void get_closest_points(const ClosestPointInput& input, ContactResult& result) = 0;
};

// Why the last GJK run stopped (0 while it converged normally).
enum GjkDegenerateCode : int32_t {
  kGjkRepeatedVertex = 1,
  kGjkNoProgress = 2,
  kGjkSimplexFailed = 3,
  kGjkNearlyTouching = 5,
  kGjkOriginReached = 6,
  kGjkBeyondMaximumDistance = 10,
  kGjkSmallProgress = 11,
  kGjkConverged = 12,
  kGjkFullSimplex = 13,
};

// Built on the stack for one pair. It uses the module-level shared simplex solver, so queries must not
// nest (one started while another holds the solver stops the program).
class GjkPairDetector : public DiscreteCollisionDetector {
 public:
  // use_penetration_solver: run the sampled penetration depth when GJK cannot separate the shapes.
  GjkPairDetector(const ConvexShape* a, const ConvexShape* b, bool use_penetration_solver);

  // Reports at most one contact. Shapes are taken without their margins and 0.02 is added once for the
  // pair: the distance is the margin-less distance minus 0.02, and the point on B lies 0.02 in front
  // of B's margin-less surface. A non-finite transform reports nothing.
  void get_closest_points(const ClosestPointInput& input, ContactResult& result) override;

  Vector3 cached_separating_axis = {0.0f, 1.0f, 0.0f, 0.0f};
  const ConvexShape* shape_a;
  const ConvexShape* shape_b;
  float cached_separating_distance = 0.0f;
  bool use_penetration_solver;
  int32_t current_iteration = 0;
  int32_t degenerate_code = 0;

 private:
  struct Closest;
  void run_gjk(const Transform& ta, const Transform& tb, float maximum_distance_squared, Closest& closest);
  void resolve_penetration(const Transform& ta, const Transform& tb, Closest& closest);
};

// The sampled penetration depth of two overlapping shapes: over the 42 sample directions and the
// shapes' preferred directions (in world axes), the direction m along which moving A separates the
// margin-less shapes the least; a nested GJK then finds the contact with A moved clear. Returns false
// when no direction overlaps or the nested query reports nothing. On success axis := m, point_on_b is
// on B and point_on_a = point_on_b − m × depth.
bool phys_penetration_depth(const ConvexShape* a, const ConvexShape* b, const Transform& ta,
                            const Transform& tb, Vector3& axis, Vector3& point_on_a, Vector3& point_on_b);

// The 42 fixed sample directions: the vertices of an icosahedron with two of them on the z axis, then
// its normalised edge midpoints.
inline constexpr int kPenetrationSampleCount = 42;
const Vector3* phys_penetration_sample_directions();

// Whether every component of the basis and the origin is finite.
bool phys_transform_is_finite(const Transform& t);
