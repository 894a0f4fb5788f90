#pragma once

#include "common/physics/collision_shape.h"

struct SimplexSolver;

struct CastResult {
  // World axes; zero when no normal could be formed.
  Vector3 normal;
  // 0 at the start of the motion, 1 at its end.
  float fraction = 1.0f;
};

// A convex shape A moving linearly against a convex shape B (which may move too), with the simplex
// solver the cast works in: the shared one, or one of the caller's own on the stack.
struct ConvexCast {
  SimplexSolver* solver;
  const ConvexShape* shape_a;
  const ConvexShape* shape_b;
};

// The fraction of the motion at which A first touches B (margins included), by conservative advancement
// along the relative motion; only the origins move, the bases stay those of the start transforms.
// Returns true when a hit was found with the motion going into the hit normal. Shapes that overlap at
// the start give fraction 0, a zero normal and false; a non-finite transform gives false and leaves the
// result as it was.
bool phys_convex_cast_time_of_impact(const ConvexCast& cast, const Transform& from_a, const Transform& to_a,
                                     const Transform& from_b, const Transform& to_b, CastResult& result);
