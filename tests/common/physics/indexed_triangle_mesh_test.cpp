/*
 * Checks how an indexed mesh stores its triangles and hands them out. Vertices and indices go into
 * growing arrays, while the mesh's part describes them through raw base pointers and counts, so
 * the part has to be updated whenever an array grows or moves. Triangles are read back one at a
 * time by part and index, or all in order through a callback that records them.
 */
#include "common/physics/indexed_triangle_mesh.h"

#include <gtest/gtest.h>

#include "tests/common/physics/triangle_recorder.h"

namespace {

// A unit square of two triangles: 4 vertices, 6 indices.
void add_square(IndexedTriangleMesh& mesh) {
  const Vector3 corners[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  for (const Vector3& c : corners) mesh.add_vertex(c);
  for (uint16_t i : {0, 1, 2, 0, 2, 3}) mesh.add_index(i);
}

}  // namespace

TEST(IndexedTriangleMesh, NewMeshHasOneEmptyPart) {
  IndexedTriangleMesh mesh;
  ASSERT_EQ(mesh.parts.size(), 1);
  EXPECT_EQ(mesh.parts[0].triangle_count, 0);
  EXPECT_EQ(mesh.parts[0].vertex_count, 0);
  // Three 16-bit indices make 6 bytes for a triangle, and three floats make 12 bytes for a vertex.
  EXPECT_EQ(mesh.parts[0].index_stride, 6);
  EXPECT_EQ(mesh.parts[0].vertex_stride, 12);
  EXPECT_EQ(mesh.has_premade_aabb, 0);
  TriangleRecorder callback;
  mesh.process_all_triangles(&callback);
  EXPECT_TRUE(callback.seen.empty());
}

TEST(IndexedTriangleMesh, PartFollowsTheGrowingStorage) {
  IndexedTriangleMesh mesh;
  add_square(mesh);
  const IndexedMeshPart& part = mesh.parts[0];
  EXPECT_EQ(part.triangle_count, 2);
  EXPECT_EQ(part.vertex_count, 4);
  // The part holds a plain pointer into the array and would dangle if it were not refreshed after
  // a reallocation.
  EXPECT_EQ(part.index_base, mesh.indices.data());
  EXPECT_EQ(part.vertex_base, mesh.vertices.data());

  // The index array is full at 8 after two more indices: the next one moves its storage.
  mesh.add_index(1);
  mesh.add_index(2);
  const uint16_t* before = mesh.indices.data();
  // The ninth index also completes the third triangle, since the count is the number of indices
  // divided by 3.
  mesh.add_index(3);
  EXPECT_NE(mesh.indices.data(), before);
  EXPECT_EQ(part.index_base, mesh.indices.data());
  EXPECT_EQ(part.triangle_count, 3);
}

TEST(IndexedTriangleMesh, FittedStorageKeepsTheTrianglesAndThePartFollowsIt) {
  IndexedTriangleMesh mesh;
  // Reserves far more than the square needs, so that fitting has spare room to give back and must
  // move the data.
  mesh.vertices.reserve(300);
  add_square(mesh);
  mesh.fit_storage();
  // Capacity is counted in floats, not vertices: 4 vertices of 3 floats each.
  EXPECT_EQ(mesh.vertices.capacity(), 12);
  EXPECT_EQ(mesh.indices.capacity(), 6);
  const IndexedMeshPart& part = mesh.parts[0];
  EXPECT_EQ(part.vertex_base, mesh.vertices.data());
  EXPECT_EQ(part.index_base, mesh.indices.data());
  EXPECT_EQ(part.triangle_count, 2);
  Vector3 corners[3];
  // Triangle 1 uses indices 3 to 5 of the list, which name the vertices 0, 2 and 3.
  ASSERT_TRUE(mesh.get_triangle(0, 1, corners));
  EXPECT_EQ(corners[1].x, 1.0f);  // vertex 2 = (1, 1, 0)
  EXPECT_EQ(corners[1].y, 1.0f);
  EXPECT_EQ(corners[2].y, 1.0f);  // vertex 3 = (0, 1, 0)
}

TEST(IndexedTriangleMesh, WalksTrianglesInOrderWithPartAndIndex) {
  IndexedTriangleMesh mesh;
  add_square(mesh);
  TriangleRecorder callback;
  mesh.process_all_triangles(&callback);
  ASSERT_EQ(callback.seen.size(), 2u);
  EXPECT_EQ(callback.seen[1].part, 0);
  EXPECT_EQ(callback.seen[1].index, 1);
  EXPECT_EQ(callback.seen[1].corners[1].x, 1.0f);  // vertex 2 = (1, 1, 0)
  EXPECT_EQ(callback.seen[1].corners[1].y, 1.0f);
  EXPECT_EQ(callback.seen[1].corners[2].x, 0.0f);  // vertex 3 = (0, 1, 0)
}

TEST(IndexedTriangleMesh, RefusesTrianglesOutsideTheMesh) {
  IndexedTriangleMesh mesh;
  add_square(mesh);
  Vector3 corners[3];
  EXPECT_TRUE(mesh.get_triangle(0, 1, corners));
  EXPECT_FALSE(mesh.get_triangle(1, 0, corners));  // no such part
  EXPECT_FALSE(mesh.get_triangle(0, 2, corners));  // no such triangle
  // A triangle naming a vertex that does not exist is skipped by the walk.
  for (uint16_t i : {0, 1, 9}) mesh.add_index(i);
  // Triangle 2 now lies within the count, so this refusal comes from vertex 9, as the mesh has
  // only vertices 0 to 3.
  EXPECT_FALSE(mesh.get_triangle(0, 2, corners));
  TriangleRecorder callback;
  mesh.process_all_triangles(&callback);
  // Only the two good triangles arrive. The bad one is left out without stopping the walk.
  EXPECT_EQ(callback.seen.size(), 2u);
}
