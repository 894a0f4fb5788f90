/*
 * Finds the point nearest the origin in a hull of up to four vertices and shrinks the hull to the
 * vertices that support it. Adding a vertex only marks the cache stale; the next closest-point
 * request picks a routine by vertex count. The weights found on w are applied to p and q as well,
 * which gives the matching points on both shapes. One solver instance is shared through a module
 * pointer, which has to be created before it is fetched.
 */
#include "common/physics/simplex_solver.h"

#include "platform/base/log.h"

namespace {

SimplexSolver* g_shared_solver = nullptr;

SubSimplexResult vertex_region(const Vector3& vertex, int k) {
  SubSimplexResult out;
  out.closest_point = vertex;
  out.used_vertices = 1u << k;
  out.barycentric[k] = 1.0f;
  return out;
}

// The point at t along the edge from vertex i to vertex j.
SubSimplexResult edge_region(const Vector3& from, const Vector3& to, int i, int j, float t) {
  SubSimplexResult out;
  out.closest_point = from + (to - from) * t;
  out.used_vertices = (1u << i) | (1u << j);
  out.barycentric[i] = 1.0f - t;
  out.barycentric[j] = t;
  return out;
}

// The point of the triangle abc closest to the origin, found by Voronoi regions; the first region
// whose test holds decides.
SubSimplexResult closest_on_triangle(const Vector3& a, const Vector3& b, const Vector3& c) {
  Vector3 ab = b - a;
  Vector3 ac = c - a;
  float d1 = phys_dot(ab, -a);
  float d2 = phys_dot(ac, -a);
  if (d1 <= 0.0f && d2 <= 0.0f) return vertex_region(a, 0);
  float d3 = phys_dot(ab, -b);
  float d4 = phys_dot(ac, -b);
  if (d3 >= 0.0f && d4 <= d3) return vertex_region(b, 1);
  // A negative vc puts the origin outside edge ab. For a = (-1, 1, 0), b = (3, 1, 0), c = (0, 5,
  // 0): d1 = 4, d2 = -3, d3 = -12, d4 = -7, so vc = -28 - 36 = -64 and t = 4 / 16 = 0.25, the
  // point (0, 1, 0).
  float vc = d1 * d4 - d3 * d2;
  if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f) return edge_region(a, b, 0, 1, d1 / (d1 - d3));
  float d5 = phys_dot(ab, -c);
  float d6 = phys_dot(ac, -c);
  if (d6 >= 0.0f && d5 <= d6) return vertex_region(c, 2);
  float vb = d5 * d2 - d1 * d6;
  if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f) return edge_region(a, c, 0, 2, d2 / (d2 - d6));
  float va = d3 * d6 - d5 * d4;
  if (va <= 0.0f && d4 - d3 >= 0.0f && d5 - d6 >= 0.0f)
    return edge_region(b, c, 1, 2, (d4 - d3) / ((d4 - d3) + (d5 - d6)));
  // No vertex or edge region matched, so the origin projects into the face; dividing by the sum
  // turns the three areas into weights that add up to 1.
  float k = 1.0f / (va + vb + vc);
  float v = vb * k;
  float w = vc * k;
  SubSimplexResult out;
  out.closest_point = a + ab * v + ac * w;
  out.used_vertices = kSimplexVertexA | kSimplexVertexB | kSimplexVertexC;
  out.barycentric[0] = 1.0f - v - w;
  out.barycentric[1] = v;
  out.barycentric[2] = w;
  return out;
}

// The faces of a tetrahedron abcd as vertex indices, each with the vertex opposite to it.
constexpr int kTetrahedronFaces[4][4] = {
    {0, 1, 2, 3},  // abc, opposite d
    {0, 2, 3, 1},  // acd, opposite b
    {0, 3, 1, 2},  // adb, opposite c
    {1, 3, 2, 0},  // bdc, opposite a
};

// The closest point of the tetrahedron in w[0..3] to the origin. Returns false when the origin is
// inside (the result then stays as cleared) or when a face is flat (the degenerate flag is set).
bool closest_on_tetrahedron(const Vector3* w, SubSimplexResult& result) {
  bool outside[4];
  bool any_outside = false;
  for (int f = 0; f < 4; ++f) {
    const int* face = kTetrahedronFaces[f];
    const Vector3& first = w[face[0]];
    Vector3 normal = phys_cross(w[face[1]] - first, w[face[2]] - first);
    // The opposite vertex shows which side of the face is inside, so the result does not depend on
    // the winding of the four vertices.
    float side_opposite = phys_dot(w[face[3]] - first, normal);
    float side_origin = phys_dot(-first, normal);
    if (side_opposite * side_opposite < 1e-8f) {
      result.degenerate = true;
      return false;
    }
    // Different signs put the origin beyond this face. An origin exactly in the face's plane gives
    // 0 and counts as inside.
    outside[f] = side_origin * side_opposite < 0.0f;
    any_outside = any_outside || outside[f];
  }
  if (!any_outside) return false;
  float best = 3.4028235e38f;
  for (int f = 0; f < 4; ++f) {
    if (!outside[f]) continue;
    const int* face = kTetrahedronFaces[f];
    SubSimplexResult on_face = closest_on_triangle(w[face[0]], w[face[1]], w[face[2]]);
    float distance2 = phys_length2(on_face.closest_point);
    if (distance2 >= best) continue;
    best = distance2;
    result.closest_point = on_face.closest_point;
    result.used_vertices = 0;
    // An earlier, farther face may have left a weight on the vertex that this face lacks.
    for (int k = 0; k < 4; ++k) result.barycentric[k] = 0.0f;
    for (int k = 0; k < 3; ++k) {
      // Translates face-local indices to tetrahedron indices: in face adb {0, 3, 1}, local vertex
      // 1 is vertex 3, so its bit becomes 8.
      if (on_face.used_vertices & (1u << k)) result.used_vertices |= 1u << face[k];
      result.barycentric[face[k]] = on_face.barycentric[k];
    }
  }
  return true;
}

// Fills the hole with the last vertex, so the order of the vertices is not kept.
void remove_vertex(SimplexSolver* solver, int index) {
  int last = --solver->vertex_count;
  solver->w[index] = solver->w[last];
  solver->p[index] = solver->p[last];
  solver->q[index] = solver->q[last];
}

// Goes from the highest index down, because a removal moves the last vertex into the hole and that
// vertex must have been tested already. With A and D used out of four, D first moves to slot 2
// when C goes, then to slot 1 when B goes, leaving A, D.
void remove_unused_vertices(SimplexSolver* solver) {
  uint32_t used = solver->result.used_vertices;
  if (solver->vertex_count >= 4 && !(used & kSimplexVertexD)) remove_vertex(solver, 3);
  if (solver->vertex_count >= 3 && !(used & kSimplexVertexC)) remove_vertex(solver, 2);
  if (solver->vertex_count >= 2 && !(used & kSimplexVertexB)) remove_vertex(solver, 1);
  if (solver->vertex_count >= 1 && !(used & kSimplexVertexA)) remove_vertex(solver, 0);
}

// A NaN weight fails these comparisons too and makes the result invalid.
bool barycentric_valid(const SubSimplexResult& result) {
  const float* b = result.barycentric;
  return b[0] >= 0.0f && b[1] >= 0.0f && b[2] >= 0.0f && b[3] >= 0.0f;
}

// Points on A and B as the result's weighted sums of the first `count` vertices, then v and the
// reduction of the simplex to the supporting vertices.
void apply_weights(SimplexSolver* solver, int count) {
  const float* b = solver->result.barycentric;
  Vector3 on_a = solver->p[0] * b[0];
  Vector3 on_b = solver->q[0] * b[0];
  for (int i = 1; i < count; ++i) {
    on_a += solver->p[i] * b[i];
    on_b += solver->q[i] * b[i];
  }
  solver->cached_point_a = on_a;
  solver->cached_point_b = on_b;
  solver->cached_v = on_a - on_b;
  // Must follow the sums: the weights belong to the old slots, and the removal moves vertices
  // between slots.
  remove_unused_vertices(solver);
  solver->cached_valid = barycentric_valid(solver->result);
}

void closest_on_segment(SimplexSolver* solver) {
  SubSimplexResult& result = solver->result;
  Vector3 d = solver->w[1] - solver->w[0];
  // t stays scaled by dd until the ends are ruled out. Two equal vertices give t = 0 and take the
  // first branch, so the division never sees dd = 0. From (-1, 2, 0) to (3, 2, 0), t = 4 and dd =
  // 16 give 0.25, the point (0, 2, 0).
  float t = phys_dot(-solver->w[0], d);
  float dd = phys_dot(d, d);
  if (t <= 0.0f) {
    t = 0.0f;
    result.used_vertices = kSimplexVertexA;
  } else if (t >= dd) {
    t = 1.0f;
    result.used_vertices = kSimplexVertexB;
  } else {
    t /= dd;
    result.used_vertices = kSimplexVertexA | kSimplexVertexB;
  }
  result.barycentric[0] = 1.0f - t;
  result.barycentric[1] = t;
  result.closest_point = solver->w[0] + d * t;
  solver->cached_point_a = solver->p[0] + (solver->p[1] - solver->p[0]) * t;
  solver->cached_point_b = solver->q[0] + (solver->q[1] - solver->q[0]) * t;
  solver->cached_v = solver->cached_point_a - solver->cached_point_b;
  remove_unused_vertices(solver);
  solver->cached_valid = barycentric_valid(result);
}

}  // namespace

void phys_simplex_reset(SimplexSolver* solver) {
  solver->vertex_count = 0;
  // A value far from ordinary coordinates, so that the exact comparison in phys_simplex_contains
  // does not match before a vertex was added.
  solver->last_added = {1e18f, 1e18f, 1e18f, 0.0f};
  solver->cached_valid = false;
  solver->result = SubSimplexResult{};
  solver->needs_update = true;
}

// Does not check for room. The closest-point request looks at the first four vertices only, so it
// has to reduce a full simplex before another vertex is added.
void phys_simplex_add_vertex(SimplexSolver* solver, const Vector3& w, const Vector3& p, const Vector3& q) {
  int i = solver->vertex_count++;
  solver->w[i] = w;
  solver->p[i] = p;
  solver->q[i] = q;
  solver->last_added = w;
  solver->needs_update = true;
}

bool phys_simplex_contains(const SimplexSolver* solver, const Vector3& w) {
  for (int i = 0; i < solver->vertex_count; ++i) {
    if (phys_length2(solver->w[i] - w) <= 0.0001f) return true;
  }
  // The last vertex may have been dropped by the reduction since; comparing it here still
  // recognises it when it comes back.
  const Vector3& last = solver->last_added;
  return last.x == w.x && last.y == w.y && last.z == w.z;
}

bool phys_simplex_closest(SimplexSolver* solver) {
  if (!solver->needs_update) return solver->cached_valid;
  // Clears the weights, the vertex bits and the degenerate flag of the previous request, which not
  // every case below overwrites.
  solver->result = SubSimplexResult{};
  solver->needs_update = false;
  SubSimplexResult& result = solver->result;
  switch (solver->vertex_count) {
    case 0:
      solver->cached_valid = false;
      break;
    case 1:
      solver->cached_point_a = solver->p[0];
      solver->cached_point_b = solver->q[0];
      solver->cached_v = solver->p[0] - solver->q[0];
      result.barycentric[0] = 1.0f;
      solver->cached_valid = true;
      break;
    case 2:
      closest_on_segment(solver);
      break;
    case 3:
      result = closest_on_triangle(solver->w[0], solver->w[1], solver->w[2]);
      apply_weights(solver, 3);
      break;
    default:
      // A false return has two meanings, told apart by the degenerate flag: a flat face, or the
      // origin inside.
      if (closest_on_tetrahedron(solver->w, result)) {
        apply_weights(solver, 4);
      } else if (result.degenerate) {
        solver->cached_valid = false;
      } else {
        // The origin is inside: the shapes overlap. The cached points stay as they were.
        solver->cached_v = Vector3{};
        solver->cached_valid = true;
      }
      break;
  }
  return solver->cached_valid;
}

SimplexSolver* phys_shared_simplex_solver() {
  if (!g_shared_solver) FATAL("physics: convex query without a collision configuration");
  return g_shared_solver;
}

void phys_shared_simplex_solver_create() {
  if (g_shared_solver) FATAL("physics: the shared simplex solver exists already");
  g_shared_solver = new SimplexSolver;
  phys_simplex_reset(g_shared_solver);
}

void phys_shared_simplex_solver_destroy() {
  // Deleting null does nothing, so this may run without a solver; clearing the pointer allows a
  // later create.
  delete g_shared_solver;
  g_shared_solver = nullptr;
}
