#pragma once

#include <cstdint>

#include "common/physics/aligned_memory.h"
#include "common/physics/linear_math.h"

// The Voronoi-region simplex solver of the convex distance queries: up to four vertices of the
// Minkowski difference w = p − q with the points p on A and q on B that made them, and the point of
// their hull closest to the origin.

// Which vertices support the closest point of the last reduction.
enum SimplexVertexBits : uint32_t {
  kSimplexVertexA = 1,
  kSimplexVertexB = 2,
  kSimplexVertexC = 4,
  kSimplexVertexD = 8,
};

struct SubSimplexResult {
  Vector3 closest_point;
  uint32_t used_vertices = 0;
  float barycentric[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  // The last tetrahedron had a flat face; its closest point is unknown.
  bool degenerate = false;
};

struct SimplexSolver : PhysAlignedObject {
  int vertex_count = 0;
  // Room for five; at most four are used.
  Vector3 w[5];
  Vector3 p[5];
  Vector3 q[5];
  Vector3 cached_point_a;
  Vector3 cached_point_b;
  Vector3 cached_v;
  Vector3 last_added;
  bool cached_valid = false;
  SubSimplexResult result;
  bool needs_update = true;
  // Set while a query works with the solver, so that a query started inside another one is caught.
  bool in_use = false;
};

void phys_simplex_reset(SimplexSolver* solver);
void phys_simplex_add_vertex(SimplexSolver* solver, const Vector3& w, const Vector3& p, const Vector3& q);
// Whether w is within 0.01 of a stored vertex or exactly the last one added.
bool phys_simplex_contains(const SimplexSolver* solver, const Vector3& w);
// Brings the cached closest vector v = point on A − point on B up to date, drops the vertices that do
// not support it and says whether the result is valid. A flat tetrahedron is invalid and sets the
// result's degenerate flag.
bool phys_simplex_closest(SimplexSolver* solver);

// The solver shared by every convex distance query. The collision configuration makes it with
// phys_shared_simplex_solver_create and frees it with phys_shared_simplex_solver_destroy; a query run
// without it stops the program.
SimplexSolver* phys_shared_simplex_solver();
void phys_shared_simplex_solver_create();
void phys_shared_simplex_solver_destroy();
