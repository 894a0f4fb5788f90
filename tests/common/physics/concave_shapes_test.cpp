/*
 * Checks the shapes that hand triangles to a callback: the static plane, the plain triangle mesh
 * and the mesh with a bounding tree. A recorder collects the triangles passed on for a query box,
 * and the tests compare them with computed corners or with the result of the plain walk. The mesh
 * tests share one ramp of 200 triangles. The last test covers who frees the tree.
 */
#include "common/physics/concave_shapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "common/physics/indexed_triangle_mesh.h"
#include "common/physics/quantized_bvh.h"
#include "tests/common/physics/triangle_recorder.h"
#include "tests/common/physics/vector_checks.h"

namespace {

// A 10 × 10 grid of unit squares at height z = x / 10, two triangles each.
void fill_ramp(IndexedTriangleMesh& mesh) {
  for (int y = 0; y <= 10; ++y) {
    for (int x = 0; x <= 10; ++x) mesh.add_vertex({float(x), float(y), float(x) / 10.0f});
  }
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 10; ++x) {
      // Each row has 11 vertices, so d lies one row above a, and c is d's right neighbour. The
      // first square gives the triangles 0, 1, 12 and 0, 12, 11.
      uint16_t a = static_cast<uint16_t>(y * 11 + x), b = a + 1, c = a + 12, d = a + 11;
      for (uint16_t i : {a, b, c, a, c, d}) mesh.add_index(i);
    }
  }
}

}  // namespace

// The plane is endless, so for each query it makes up a square in z = 0, centred under the query
// box and large enough for it, and splits it into two triangles.
TEST(StaticPlaneShape, HandsOverTwoTrianglesAroundTheQueryBox) {
  StaticPlaneShape plane;
  EXPECT_EQ(plane.shape_type, kShapeStaticPlane);
  EXPECT_FALSE(plane.is_convex());
  EXPECT_NEAR(plane.angular_motion_disc, 1.7320508e18f, 1e12f);
  Vector3 aabb_min, aabb_max;
  Transform moved;
  moved.origin = {5.0f, 5.0f, 5.0f};
  plane.get_aabb(moved, aabb_min, aabb_max);
  expect_vec(aabb_min, {-1e18f, -1e18f, -1e18f});
  // At 1e18 neighbouring floats lie much further apart than 5, so the moved plane still has
  // exactly this box.
  expect_vec(aabb_max, {1e18f, 1e18f, 1e18f});

  TriangleRecorder callback;
  plane.process_all_triangles(&callback, {-1.0f, -1.0f, -1.0f}, {1.0f, 1.0f, 1.0f});
  ASSERT_EQ(callback.seen.size(), 2u);
  // Half the diagonal of the query box, whose half extents are (1, 1, 1). It serves as half the
  // side of the square.
  const float r = std::sqrt(3.0f);
  const Vector3 expected[2][3] = {{{r, -r, 0}, {-r, -r, 0}, {-r, r, 0}}, {{-r, r, 0}, {r, r, 0}, {r, -r, 0}}};
  for (int t = 0; t < 2; ++t) {
    EXPECT_EQ(callback.seen[t].part, 0);
    EXPECT_EQ(callback.seen[t].index, t);
    for (int k = 0; k < 3; ++k) expect_vec(callback.seen[t].corners[k], expected[t][k]);
  }

  // The square follows the box's centre, projected onto z = 0.
  TriangleRecorder offset;
  plane.process_all_triangles(&offset, {9.0f, 19.0f, 4.0f}, {11.0f, 21.0f, 4.0f});
  // The query box is flat in z, with half extents (1, 1, 0), so the half diagonal is the root of
  // 2. Its centre (10, 20, 4) drops to (10, 20, 0).
  const float s = std::sqrt(2.0f);
  expect_vec(offset.seen[0].corners[0], {10.0f + s, 20.0f - s, 0.0f}, 1e-5f);
}

TEST(StaticPlaneShapeDeathTest, HasNoInertia) {
  StaticPlaneShape plane;
  Vector3 inertia;
  // The expected message contains the number of the shape type, so renumbering the static plane
  // type means changing this text too.
  EXPECT_DEATH(plane.calculate_local_inertia(1.0f, inertia), "shape type 11 has no calculate_local_inertia");
}

TEST(TriangleMeshShape, LocalBoxFromTheVerticesOrThePremadeBox) {
  IndexedTriangleMesh mesh;
  fill_ramp(mesh);
  TriangleMeshShape shape(&mesh);
  EXPECT_EQ(shape.shape_type, kShapeTriangleMesh);
  // The vertices span 0 to 10 in x and y and 0 to 1 in z, and the constructor adds a margin of
  // 0.02 on every side.
  expect_vec(shape.local_aabb_min, {-0.02f, -0.02f, -0.02f});
  expect_vec(shape.local_aabb_max, {10.02f, 10.02f, 1.02f});
  Vector3 aabb_min, aabb_max;
  shape.get_aabb(phys_identity_transform(), aabb_min, aabb_max);
  // get_aabb adds the margin once more on top of the local box, hence 0.04.
  expect_vec(aabb_min, {-0.04f, -0.04f, -0.04f}, 1e-5f);
  expect_vec(aabb_max, {10.04f, 10.04f, 1.04f}, 1e-5f);
  // Starts at ones so that the zeros checked below must have been written by the call.
  Vector3 inertia = {1, 1, 1};
  shape.calculate_local_inertia(5.0f, inertia);
  expect_vec(inertia, {0, 0, 0});

  mesh.set_premade_aabb({0.0f, 0.0f, 0.0f}, {10.0f, 10.0f, 1.0f});
  TriangleMeshShape premade(&mesh);
  // A premade box is taken as it stands, without the margin that the box from the vertices gets.
  expect_vec(premade.local_aabb_max, {10.0f, 10.0f, 1.0f});
  // Half the diagonal of the box plus the distance of its centre (5, 5, 0.5) from the origin. The
  // edges are 10 + 2 * 0.02 and 1 + 2 * 0.02, as the margin comes in through get_aabb.
  float expected_disc = 0.5f * phys_length({10.04f, 10.04f, 1.04f}) + phys_length({5.0f, 5.0f, 0.5f});
  EXPECT_FLOAT_EQ(premade.angular_motion_disc, expected_disc);
}

TEST(TriangleMeshShape, BoxQueriesThroughTheTreeCoverTheFilteredWalk) {
  IndexedTriangleMesh mesh;
  fill_ramp(mesh);
  TriangleMeshShape plain(&mesh);
  // Handed over to with_tree below, whose last argument makes it the owner, so the test must not
  // delete it.
  auto* tree = new QuantizedBvh;
  phys_optimized_bvh_build(tree, &mesh, plain.local_aabb_min, plain.local_aabb_max);
  BvhTriangleMeshShape with_tree(&mesh, tree, true);
  BvhTriangleMeshShape without_tree(&mesh, nullptr, false);

  // The fixed seed repeats the same 100 queries on every run. Positions from -1 to 11 also give
  // boxes that lie partly or wholly off the ramp.
  std::mt19937 rng(9);
  std::uniform_real_distribution<float> position(-1.0f, 11.0f);
  std::uniform_real_distribution<float> extent(0.0f, 3.0f);
  for (int query = 0; query < 100; ++query) {
    Vector3 low = {position(rng), position(rng), position(rng) / 10.0f};
    // The extents are never negative, so low stays at or below high.
    Vector3 high = low + Vector3{extent(rng), extent(rng), extent(rng) / 10.0f};
    TriangleRecorder filtered, through_tree, fallback;
    plain.process_all_triangles(&filtered, low, high);
    with_tree.process_all_triangles(&through_tree, low, high);
    without_tree.process_all_triangles(&fallback, low, high);
    // Checked in one direction only: the tree may pass on extra triangles but must not miss one
    // that the plain walk finds. Without a tree the two sets must be equal.
    for (int t : filtered.indices)
      EXPECT_TRUE(through_tree.indices.count(t)) << "query " << query << " triangle " << t;
    EXPECT_EQ(fallback.indices, filtered.indices);
  }

  // A box below the ramp touches nothing in the filtered walk.
  TriangleRecorder none;
  plain.process_all_triangles(&none, {0.0f, 0.0f, -5.0f}, {10.0f, 10.0f, -1.0f});
  EXPECT_TRUE(none.seen.empty());
}

TEST(BvhTriangleMeshShape, DeletesOnlyATreeItOwns) {
  IndexedTriangleMesh mesh;
  fill_ramp(mesh);
  auto* shared = new QuantizedBvh;
  phys_optimized_bvh_build(shared, &mesh, {0, 0, 0}, {10, 10, 1});
  CollisionShape* borrowing = new BvhTriangleMeshShape(&mesh, shared, false);
  delete borrowing;
  // A binary tree with one leaf for each of the 200 triangles has 199 inner nodes, 399 in all.
  // Reading the count shows that the borrowing shape left the tree alone.
  EXPECT_EQ(shared->current_node_index, 2 * 200 - 1);  // still alive
  // From here the shape owns the tree, and shared must not be used once the shape is deleted.
  CollisionShape* owning = new BvhTriangleMeshShape(&mesh, shared, true);
  delete owning;  // frees the tree; the leak checker would report it otherwise
}
