// Vertex identities and the triangles at each, as the edge angles' generation reads them.

#include "common/physics/mesh_topology.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "common/physics/indexed_triangle_mesh.h"

namespace {

constexpr float kNear2 = 1e-8f;

struct Mesh {
  Mesh(const std::vector<Vector3>& vertices, const std::vector<uint16_t>& indices) {
    for (const Vector3& v : vertices) mesh.add_vertex(v);
    for (uint16_t i : indices) mesh.add_index(i);
  }
  std::vector<int> at(const MeshTopology& topology, int32_t identity) const {
    std::vector<int> triangles;
    topology.for_each_at(identity, [&](int t) { triangles.push_back(t); });
    return triangles;
  }
  IndexedTriangleMesh mesh;
};

TEST(MeshTopology, EqualPositionsAreOneCornerAndNearOrBrokenOnesUnknown) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // 0 and 3 lie on one spot, 4 a hair (5e-5) beside 1, 5 is not a position; 6 is 1e-3 away from 2:
  // apart. Triangle 3 names a vertex the mesh lacks.
  Mesh m({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}, {1, 5e-5f, 0}, {nan, 0, 0}, {0, 1.001f, 0}},
         {0, 1, 2, 3, 2, 6, 4, 5, 3, 0, 2, 9});
  const MeshTopology topology(m.mesh.parts[0], kNear2);

  const int32_t* first = topology.corners(0);
  EXPECT_EQ(first[0], 0);
  EXPECT_EQ(first[1], MeshTopology::kUnknown);
  EXPECT_EQ(first[2], 2);
  EXPECT_FALSE(topology.resolved(0));

  const int32_t* second = topology.corners(1);
  EXPECT_EQ(second[0], 0) << "the lowest index at the spot";
  EXPECT_EQ(second[1], 2);
  EXPECT_EQ(second[2], 6);
  EXPECT_TRUE(topology.resolved(1));

  const int32_t* third = topology.corners(2);
  EXPECT_EQ(third[0], MeshTopology::kUnknown);
  EXPECT_EQ(third[1], MeshTopology::kUnknown);
  EXPECT_EQ(third[2], 0);

  EXPECT_FALSE(topology.resolved(3));
  EXPECT_EQ(m.at(topology, 0), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(m.at(topology, 2), (std::vector<int>{0, 1}));
  EXPECT_EQ(m.at(topology, 6), (std::vector<int>{1}));
}

TEST(MeshTopology, NearVerticesAreFoundAcrossCellBordersAndFarOutEverythingIsUnknown) {
  // Pairs 5e-5 apart straddling whole and half metres in every axis, where the cells part.
  std::vector<Vector3> vertices;
  for (float at : {0.0f, 0.5f, 1.0f, -1.0f, 100.0f}) {
    vertices.push_back({at - 2.5e-5f, 3.0f, 3.0f});
    vertices.push_back({at + 2.5e-5f, 3.0f, 3.0f});
    vertices.push_back({3.0f, 3.0f, at - 2.5e-5f});
    vertices.push_back({3.0f, 3.0f, at + 2.5e-5f});
  }
  std::vector<uint16_t> indices;
  for (uint16_t v = 0; v + 2u < vertices.size(); v += 2)
    indices.insert(indices.end(), {v, static_cast<uint16_t>(v + 1), v});
  Mesh near(vertices, indices);
  const MeshTopology topology(near.mesh.parts[0], kNear2);
  for (int t = 0; t < static_cast<int>(indices.size() / 3); ++t) EXPECT_FALSE(topology.resolved(t)) << t;

  // A vertex too far out for the cells leaves nothing known, even the triangles far from it.
  Mesh far({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1e12f, 0, 0}}, {0, 1, 2, 1, 3, 2});
  const MeshTopology far_topology(far.mesh.parts[0], kNear2);
  EXPECT_FALSE(far_topology.resolved(0));
  EXPECT_FALSE(far_topology.resolved(1));
}

}  // namespace
