/*
 * Finds when two moving convex shapes meet by stepping the motion forward to one separating plane
 * after another. Each round takes the support points at the current placement, advances if a plane
 * still separates them, and lets the simplex solver supply the next direction, until the gap is
 * about 0.01 or the rounds run out.
 */
#include "common/physics/convex_cast.h"

#include <cmath>

#include "common/physics/convex_distance.h"
#include "common/physics/scratch_claim.h"
#include "common/physics/simplex_solver.h"

namespace {

constexpr float kEpsilon2 = 1.4210855e-14f;
constexpr int kMaxIterations = 32;

Vector3 world_support(const ConvexShape* shape, const Transform& t, const Vector3& direction) {
  return phys_transform_point(t, shape->local_support(phys_transpose_times(t.basis, direction)));
}

}  // namespace

bool phys_convex_cast_time_of_impact(const ConvexCast& cast, const Transform& from_a, const Transform& to_a,
                                     const Transform& from_b, const Transform& to_b, CastResult& result) {
  if (!phys_transform_is_finite(from_a) || !phys_transform_is_finite(to_a) ||
      !phys_transform_is_finite(from_b) || !phys_transform_is_finite(to_b)) {
    return false;
  }
  SimplexSolver* solver = cast.solver;
  // The claim comes before the reset because the solver's state may be shared with other casts.
  PhysScratchClaim claim(&solver->in_use, "convex cast");
  phys_simplex_reset(solver);
  Vector3 motion = (to_a.origin - from_a.origin) - (to_b.origin - from_b.origin);
  float lambda = 0.0f;
  Transform ta = from_a;
  Transform tb = from_b;
  Vector3 normal;
  Vector3 v = world_support(cast.shape_a, from_a, -motion) - world_support(cast.shape_b, from_b, motion);
  if (phys_length2(v) > 0.0001f) {
    for (int iteration = 0; iteration < kMaxIterations; ++iteration) {
      Vector3 on_a = world_support(cast.shape_a, ta, -v);
      Vector3 on_b = world_support(cast.shape_b, tb, v);
      Vector3 w = on_a - on_b;
      if (lambda > 1.0f) return false;
      float vw = phys_dot(v, w);
      if (vw > 0.0f) {
        // A separating plane: advance both shapes to where the motion reaches it.
        float vr = phys_dot(v, motion);
        if (vr >= -kEpsilon2) return false;
        // vr is negative here, so lambda grows. With v = w = (−2, 0, 0) and motion (8, 0, 0), vw
        // is 4 and vr is −16, which advances lambda by 0.25: a gap of 2 in a travel of 8.
        lambda = lambda - vw / vr;
        ta.origin = from_a.origin * (1.0f - lambda) + to_a.origin * lambda;
        tb.origin = from_b.origin * (1.0f - lambda) + to_b.origin * lambda;
        normal = v;
      }
      if (!phys_simplex_contains(solver, w)) phys_simplex_add_vertex(solver, w, on_a, on_b);
      if (!phys_simplex_closest(solver)) break;
      v = solver->cached_v;
      if (phys_length2(v) <= 0.0001f) break;
    }
  }
  result.fraction = lambda;
  float length2 = phys_length2(normal);
  result.normal = length2 >= kEpsilon2 ? normal / std::sqrt(length2) : Vector3{};
  // A zero normal, left when the shapes never had to advance, gives 0 < 0 and so false.
  return phys_dot(result.normal, motion) < 0.0f;
}
