/*
 * Builds a unit cube as a complete mesh and compares two meshes field by field. One table of
 * corners and triangles feeds the drawn geometry, the collision arrays with their tree, and the
 * shadow caster, so these parts describe the same shape. The comparison checks sizes and presence
 * before contents, because a gtest ASSERT ends the function it stands in and so guards the reads
 * after it. A separate check recomputes a placed mesh's world box from its vertices.
 */
#include "tests/support/mesh_models.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "common/mesh/shadow_volume.h"
#include "common/physics/indexed_triangle_mesh.h"
#include "common/physics/internal_edge_info.h"
#include "common/physics/quantized_bvh.h"

namespace {

// Corners 0 to 3 go round the bottom at z = 0, and corner i + 4 sits straight above corner i.
const float kCorners[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                              {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
// Counter-clockwise seen from outside.
const uint16_t kTriangles[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                                    {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};

// Feeds the cube both to the mesh's own collision arrays and to a local triangle mesh that lives
// just long enough to build the tree. The edge info is filled by hand rather than computed, so its
// values are test data and do not describe the cube's real edges.
void add_collision(Mesh* mesh) {
  IndexedTriangleMesh triangles;
  for (const auto& c : kCorners) {
    mesh->collision_vertices.append({c[0], c[1], c[2]});
    triangles.add_vertex({c[0], c[1], c[2], 0.0f});
  }
  for (const auto& t : kTriangles) {
    for (uint16_t i : t) {
      mesh->collision_indices.append(i);
      triangles.add_index(i);
    }
  }
  mesh->bvh = new QuantizedBvh();
  // The box given to the tree builder is the cube's own extent; change kCorners and these limits
  // must follow.
  phys_optimized_bvh_build(mesh->bvh, &triangles, {0, 0, 0, 0}, {1, 1, 1, 0});

  InternalEdgeInfo* info = new InternalEdgeInfo();
  // The six thresholds all differ, so two swapped fields show up in the comparison.
  info->convex_epsilon = 0.5f;
  info->planar_epsilon = 0.25f;
  info->equal_vertex_threshold = 0.125f;
  info->edge_distance_threshold = 2.0f;
  info->max_edge_angle = 3.0f;
  info->zero_area_threshold = 4.0f;
  // Hash table entries -1, 0 and 1; entry 0's chain goes on to entry 2.
  for (int32_t i = 0; i < 3; ++i) {
    info->hash_table.push(i - 1);
    info->next_links.push(i == 0 ? 2 : -1);
    info->keys.push(100 + i);
    // Each entry carries the no-neighbour marker in its last number, so that special value is
    // compared too.
    info->values.push({i, {0.5f * static_cast<float>(i), 1.0f, kInternalEdgeNoNeighbour}});
  }
  mesh->edge_info = info;
}

// Compares raw bytes, so 0.0 and -0.0 differ and any padding in T counts. An empty range passes
// before the null checks, which lets a null array match an empty one. A failed ASSERT leaves just
// this helper; the caller carries on.
template <typename T>
void expect_same_bytes(const T* a, const T* b, size_t count, const char* what) {
  if (count == 0) return;
  ASSERT_NE(a, nullptr) << what;
  ASSERT_NE(b, nullptr) << what;
  EXPECT_EQ(std::memcmp(a, b, count * sizeof(T)), 0) << what;
}

// Compares as many nodes as current_node_index says, not the array's size. The count is asserted
// equal first, so memcmp does not run past the shorter tree.
void expect_same_tree(const QuantizedBvh& a, const QuantizedBvh& b) {
  for (int axis = 0; axis < 3; ++axis) {
    EXPECT_EQ(a.bvh_aabb_min[axis], b.bvh_aabb_min[axis]);
    EXPECT_EQ(a.bvh_aabb_max[axis], b.bvh_aabb_max[axis]);
    EXPECT_EQ(a.quantization[axis], b.quantization[axis]);
  }
  ASSERT_EQ(a.current_node_index, b.current_node_index);
  expect_same_bytes(a.nodes.data(), b.nodes.data(), static_cast<size_t>(a.current_node_index), "tree nodes");
  ASSERT_EQ(a.subtree_headers.size(), b.subtree_headers.size());
  expect_same_bytes(a.subtree_headers.data(), b.subtree_headers.data(),
                    static_cast<size_t>(a.subtree_headers.size()), "subtree headers");
}

template <typename T>
void expect_same_array(const AlignedArray<T>& a, const AlignedArray<T>& b, const char* what) {
  ASSERT_EQ(a.size(), b.size()) << what;
  expect_same_bytes(a.data(), b.data(), static_cast<size_t>(a.size()), what);
}

}  // namespace

// The caller gets a new mesh from mesh_create. Bounds, footprint and heights are set whether or
// not full is asked for; pairs, collision data and the shadow caster need full.
Mesh* test_make_cube_mesh(MeshKind kind, bool full) {
  Mesh* mesh = mesh_create();
  mesh->kind = kind;
  mesh_alloc_vertices(mesh, 8);
  for (int i = 0; i < 8; ++i) {
    MeshVertex& v = mesh->vertices[i];
    std::memcpy(v.position, kCorners[i], sizeof v.position);
    // Measured from the cube's centre, each component is 0.5 or -0.5, so these normals point
    // outwards but are not of unit length.
    v.normal[0] = kCorners[i][0] - 0.5f;
    v.normal[1] = kCorners[i][1] - 0.5f;
    v.normal[2] = kCorners[i][2] - 0.5f;
    // Both coordinates differ from corner to corner and stay within 16 bits: corner 7 gets 63000
    // and 65535 - 49000 = 16535.
    v.uv[0] = static_cast<uint16_t>(i * 9000);
    v.uv[1] = static_cast<uint16_t>(65535 - i * 7000);
  }
  mesh_alloc_indices(mesh, 36);
  // Twelve rows of three lie end to end in memory, so one copy fills all 36 indices.
  std::memcpy(mesh->indices, kTriangles, sizeof kTriangles);
  const float bounds[4] = {0, 0, 1, 1};
  std::memcpy(mesh->bounds_2d, bounds, sizeof bounds);
  mesh->bounding_circle[0] = 0.5f;
  mesh->bounding_circle[1] = 0.5f;
  mesh->bounding_circle[2] = 0.75f;
  mesh->footprint_rect = {{0.5f, 0.5f}, 0.5f, 0.5f, {1, 0}, {0, 1}, {0, 0, 1, 1}};
  mesh->vertical_first = 0.25f;
  mesh->z_min = 0.0f;
  mesh->z_max = 1.0f;
  if (!full) return mesh;

  if (kind == MESH_KIND_FOLIAGE) {
    mesh->pairs.append({1, 2});
    // The largest 32-bit value shows whether a pair keeps its full width.
    mesh->pairs.append({0xFFFFFFFFu, 7});
  }
  add_collision(mesh);
  MicroVector<Point4> triangles;
  for (const auto& t : kTriangles) {
    // The shadow caster is built from unshared points, three per triangle and 36 in all.
    for (uint16_t i : t) triangles.append({kCorners[i][0], kCorners[i][1], kCorners[i][2], 0.0f});
  }
  mesh->shadow_caster = mesh_build_shadow_caster(&triangles);
  return mesh;
}

void test_expect_same_mesh(const Mesh& expected, const Mesh& actual) {
  EXPECT_EQ(expected.kind, actual.kind);
  ASSERT_EQ(expected.vertex_count, actual.vertex_count);
  expect_same_bytes(expected.vertices, actual.vertices, static_cast<size_t>(expected.vertex_count),
                    "vertices");
  ASSERT_EQ(expected.index_count, actual.index_count);
  expect_same_bytes(expected.indices, actual.indices, static_cast<size_t>(expected.index_count), "indices");
  expect_same_bytes(expected.bounds_2d, actual.bounds_2d, 4, "bounds");
  expect_same_bytes(expected.bounding_circle, actual.bounding_circle, 3, "bounding circle");
  expect_same_bytes(&expected.footprint_rect, &actual.footprint_rect, 1, "footprint");
  ASSERT_EQ(expected.pairs.size, actual.pairs.size);
  expect_same_bytes(expected.pairs.data, actual.pairs.data, expected.pairs.size, "pairs");
  EXPECT_EQ(expected.vertical_first, actual.vertical_first);
  EXPECT_EQ(expected.z_min, actual.z_min);
  EXPECT_EQ(expected.z_max, actual.z_max);
  ASSERT_EQ(expected.collision_vertices.size, actual.collision_vertices.size);
  expect_same_bytes(expected.collision_vertices.data, actual.collision_vertices.data,
                    expected.collision_vertices.size, "collision vertices");
  ASSERT_EQ(expected.collision_indices.size, actual.collision_indices.size);
  expect_same_bytes(expected.collision_indices.data, actual.collision_indices.data,
                    expected.collision_indices.size, "collision indices");

  // Presence must agree before either side is dereferenced; the tree and the shadow caster below
  // follow the same pattern.
  ASSERT_EQ(expected.edge_info == nullptr, actual.edge_info == nullptr);
  if (expected.edge_info) {
    const InternalEdgeInfo& a = *expected.edge_info;
    const InternalEdgeInfo& b = *actual.edge_info;
    expect_same_array(a.hash_table, b.hash_table, "hash table");
    expect_same_array(a.next_links, b.next_links, "next links");
    expect_same_array(a.values, b.values, "values");
    expect_same_array(a.keys, b.keys, "keys");
    const float ta[6] = {a.convex_epsilon,          a.planar_epsilon, a.equal_vertex_threshold,
                         a.edge_distance_threshold, a.max_edge_angle, a.zero_area_threshold};
    const float tb[6] = {b.convex_epsilon,          b.planar_epsilon, b.equal_vertex_threshold,
                         b.edge_distance_threshold, b.max_edge_angle, b.zero_area_threshold};
    expect_same_bytes(ta, tb, 6, "edge thresholds");
  }
  ASSERT_EQ(expected.bvh == nullptr, actual.bvh == nullptr);
  if (expected.bvh) expect_same_tree(*expected.bvh, *actual.bvh);

  ASSERT_EQ(expected.shadow_caster == nullptr, actual.shadow_caster == nullptr);
  if (expected.shadow_caster) {
    const ShadowCaster& a = *expected.shadow_caster;
    const ShadowCaster& b = *actual.shadow_caster;
    ASSERT_EQ(a.edge_count, b.edge_count);
    ASSERT_EQ(a.triangle_count, b.triangle_count);
    for (int32_t i = 0; i < a.edge_count; ++i) {
      // Edges are compared by member, not as whole structs, because facing and side are left out
      // of the match: they must be zero in the actual mesh, whatever the expected one holds.
      expect_same_bytes(a.edges[i].a, b.edges[i].a, 4, "shadow edge");
      expect_same_bytes(a.edges[i].b, b.edges[i].b, 4, "shadow edge");
      EXPECT_EQ(b.edges[i].facing, 0);
      EXPECT_EQ(b.edges[i].side, 0);
    }
    for (int32_t i = 0; i < a.triangle_count; ++i) {
      expect_same_bytes(a.triangles[i].normal, b.triangles[i].normal, 4, "shadow normal");
      expect_same_bytes(a.triangles[i].edges, b.triangles[i].edges, 3, "shadow edge indices");
      expect_same_bytes(a.triangles[i].flips, b.triangles[i].flips, 3, "shadow flips");
    }
  }
}

void test_expect_box_of_placed_mesh(const Mesh& mesh, const float model[16], const float min[3],
                                    const float max[3]) {
  // With no vertices, low and high would be read without ever being set.
  ASSERT_GT(mesh.vertex_count, 0);
  float low[3], high[3];
  for (int32_t i = 0; i < mesh.vertex_count; ++i) {
    const float* p = mesh.vertices[i].position;
    for (int r = 0; r < 3; ++r) {
      // Elements 12 to 14 hold the translation: an unrotated, unscaled model with 5 in element 12
      // puts a vertex at x = 1 at world x = 6.
      const float world = model[r] * p[0] + model[4 + r] * p[1] + model[8 + r] * p[2] + model[12 + r];
      // The first vertex seeds both limits, so a box that does not contain the origin still comes
      // out tight.
      low[r] = i == 0 ? world : std::min(low[r], world);
      high[r] = i == 0 ? world : std::max(high[r], world);
    }
  }
  for (int r = 0; r < 3; ++r) {
    EXPECT_NEAR(min[r], low[r], 1e-4f) << "axis " << r;
    EXPECT_NEAR(max[r], high[r], 1e-4f) << "axis " << r;
  }
}
