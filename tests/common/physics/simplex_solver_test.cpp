#include "common/physics/simplex_solver.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/common/physics/narrowphase_support.h"

namespace {

// A simplex whose vertices are points on A with B at the origin, so that w = p and v is the point of
// the simplex closest to the origin.
SimplexSolver solver_of(const std::vector<Vector3>& vertices) {
  SimplexSolver solver;
  phys_simplex_reset(&solver);
  for (const Vector3& w : vertices) phys_simplex_add_vertex(&solver, w, w, Vector3{});
  return solver;
}

}  // namespace

TEST(SimplexSolver, ClosestPointAndReduction) {
  struct Case {
    const char* name;
    std::vector<Vector3> vertices;
    Vector3 closest;
    int vertices_kept;
  };
  const Case cases[] = {
      {"one vertex", {{1, 2, 3}}, {1, 2, 3}, 1},
      // segments
      {"segment interior", {{-1, 1, 0}, {1, 1, 0}}, {0, 1, 0}, 2},
      {"segment beyond its first end", {{1, 1, 0}, {2, 1, 0}}, {1, 1, 0}, 1},
      {"segment beyond its second end", {{3, 1, 0}, {2, 1, 0}}, {2, 1, 0}, 1},
      // triangles
      {"triangle face", {{-1, -1, 2}, {1, -1, 2}, {0, 1, 2}}, {0, 0, 2}, 3},
      {"triangle edge", {{-1, 1, 1}, {1, 1, 1}, {0, 3, 1}}, {0, 1, 1}, 2},
      {"triangle vertex", {{1, 1, 1}, {2, 1, 1}, {1, 2, 1}}, {1, 1, 1}, 1},
      // tetrahedra
      {"tetrahedron around the origin", {{1, 1, 1}, {-1, -1, 1}, {-1, 1, -1}, {1, -1, -1}}, {0, 0, 0}, 4},
      {"tetrahedron face", {{-1, -1, 1}, {1, -1, 1}, {0, 1, 1}, {0, 0, 3}}, {0, 0, 1}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SimplexSolver solver = solver_of(c.vertices);
    ASSERT_TRUE(phys_simplex_closest(&solver));
    EXPECT_TRUE(near3(solver.cached_v, c.closest, 1e-6f));
    EXPECT_TRUE(near3(solver.cached_point_a, c.closest, 1e-6f));
    EXPECT_EQ(solver.vertex_count, c.vertices_kept);
    EXPECT_FALSE(solver.result.degenerate);
  }
}

TEST(SimplexSolver, CoplanarTetrahedronIsDegenerate) {
  SimplexSolver solver = solver_of({{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}});
  EXPECT_FALSE(phys_simplex_closest(&solver));
  EXPECT_TRUE(solver.result.degenerate);
  // Nothing changed since: the answer is the cached one.
  EXPECT_FALSE(phys_simplex_closest(&solver));
}

TEST(SimplexSolver, ContainsNearbyOrLastVertex) {
  SimplexSolver solver = solver_of({{1, 0, 0}, {0, 1, 0}});
  EXPECT_TRUE(phys_simplex_contains(&solver, {1.005f, 0.0f, 0.0f}));  // within 0.01
  EXPECT_FALSE(phys_simplex_contains(&solver, {1.02f, 0.0f, 0.0f}));
  // The last vertex counts even after the reduction dropped it.
  SimplexSolver reduced = solver_of({{1, 1, 0}, {2, 1, 0}});
  ASSERT_TRUE(phys_simplex_closest(&reduced));
  ASSERT_EQ(reduced.vertex_count, 1);
  EXPECT_TRUE(phys_simplex_contains(&reduced, {2, 1, 0}));
}
