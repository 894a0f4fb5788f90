#include "common/mesh/shadow_volume.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <tuple>
#include <vector>

#include "common/gfx/gfx_state.h"
#include "common/mesh/mesh.h"
#include "tests/support/mesh_models.h"

namespace {

// The unit cube's caster, from the triangles of the test model.
ShadowCaster* cube_caster() {
  Mesh* mesh = test_make_cube_mesh(0, true);
  ShadowCaster* caster = mesh->shadow_caster;
  mesh->shadow_caster = nullptr;
  mesh_destroy(mesh);
  return caster;
}

void set_light(float x, float y, float z) {
  float length = std::sqrt(x * x + y * y + z * z);
  gfx_state.light_direction[0] = x / length;
  gfx_state.light_direction[1] = y / length;
  gfx_state.light_direction[2] = z / length;
}

const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Two unit cubes three apart in x as one caster: its silhouettes have two loops.
ShadowCaster* two_cubes_caster() {
  Mesh* mesh = test_make_cube_mesh(0, false);
  MicroVector<Point4> triangles;
  for (float dx : {0.0f, 3.0f}) {
    for (int32_t k = 0; k < mesh->index_count; ++k) {
      const float* p = mesh->vertices[mesh->indices[k]].position;
      triangles.append({p[0] + dx, p[1], p[2], 0});
    }
  }
  mesh_destroy(mesh);
  return mesh_build_shadow_caster(&triangles);
}

using Triangle = std::array<float, 9>;

// The triangle's points from its least one on, which keeps its winding.
Triangle turned_to_least(const Point3& a, const Point3& b, const Point3& c) {
  const std::array<Triangle, 3> turns = {Triangle{a.x, a.y, a.z, b.x, b.y, b.z, c.x, c.y, c.z},
                                         Triangle{b.x, b.y, b.z, c.x, c.y, c.z, a.x, a.y, a.z},
                                         Triangle{c.x, c.y, c.z, a.x, a.y, a.z, b.x, b.y, b.z}};
  return *std::min_element(turns.begin(), turns.end());
}

bool same(const Point3& a, const Point3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// The triangles a strip draws, wound as drawn (an odd one's first two points swapped); degenerate ones
// left out.
std::multiset<Triangle> strip_triangles(const std::vector<Point3>& v) {
  std::multiset<Triangle> triangles;
  for (size_t i = 0; i + 2 < v.size(); ++i) {
    const Point3& a = v[i % 2 ? i + 1 : i];
    const Point3& b = v[i % 2 ? i : i + 1];
    const Point3& c = v[i + 2];
    if (!same(a, b) && !same(b, c) && !same(a, c)) triangles.insert(turned_to_least(a, b, c));
  }
  return triangles;
}

using Segment = std::tuple<float, float, float, float, float, float>;

// The upper edges (A, B) of the volume's quads: points 0 and 1 of every six.
std::set<Segment> silhouette(const MicroVector<Point3>& volume) {
  std::set<Segment> edges;
  for (uint32_t i = 0; i + 5 < volume.size; i += 6) {
    const Point3& a = volume[i];
    const Point3& b = volume[i + 1];
    edges.insert({a.x, a.y, a.z, b.x, b.y, b.z});
  }
  return edges;
}

}  // namespace

TEST(ShadowCaster, CubeWeldsIntoEighteenEdgesEachSharedByTwoTriangles) {
  ShadowCaster* caster = cube_caster();
  EXPECT_EQ(caster->triangle_count, 12);
  EXPECT_EQ(caster->edge_count, 18);  // 12 cube edges and 6 face diagonals
  std::vector<int> uses(18, 0), flipped(18, 0);
  for (int32_t t = 0; t < caster->triangle_count; ++t) {
    const ShadowTriangle& triangle = caster->triangles[t];
    float length = std::hypot(triangle.normal[0], triangle.normal[1], triangle.normal[2]);
    EXPECT_FLOAT_EQ(length, 1.0f);
    for (int e = 0; e < 3; ++e) {
      ++uses[triangle.edges[e]];
      flipped[triangle.edges[e]] += triangle.flips[e];
    }
  }
  for (int e = 0; e < 18; ++e) {
    EXPECT_EQ(uses[e], 2) << e;
    EXPECT_EQ(flipped[e], 1) << "a closed mesh runs each edge once each way: " << e;
  }
  // The bottom's first triangle (0, 2, 1) points down.
  EXPECT_FLOAT_EQ(caster->triangles[0].normal[2], -1.0f);
  mesh_free_shadow_caster(caster);
}

TEST(ShadowVolume, CubeLitFromAboveExtrudesItsTopOutline) {
  ShadowCaster* caster = cube_caster();
  set_light(0, 0, 1);
  MicroVector<Point3> volume;
  volume.append({9, 9, 9});  // earlier content stays
  mesh_build_shadow_volume(caster, kIdentity, &volume);
  ASSERT_EQ(volume.size, 1u + 4 * 6) << "the top's four outer edges; the diagonal has two facing triangles";
  volume.remove_at(0);
  // A triangle (P, Q, R) keeps its edges as (P, R), (R, Q), (Q, P): against its own winding.
  const std::set<Segment> expected = {
      {1, 0, 1, 0, 0, 1}, {1, 1, 1, 1, 0, 1}, {0, 1, 1, 1, 1, 1}, {0, 0, 1, 0, 1, 1}};
  EXPECT_EQ(silhouette(volume), expected);
  for (uint32_t i = 0; i < volume.size; i += 6) {
    const Point3* q = volume.data + i;
    // (A, B, B') and (A, B', A'): straight down onto z = 0.
    EXPECT_EQ(q[2].x, q[1].x);
    EXPECT_EQ(q[2].y, q[1].y);
    EXPECT_EQ(q[2].z, 0.0f);
    EXPECT_EQ(q[5].x, q[0].x);
    EXPECT_EQ(q[5].z, 0.0f);
    EXPECT_EQ(q[3].x, q[0].x);
    EXPECT_EQ(q[4].x, q[2].x);
  }
  mesh_free_shadow_caster(caster);
}

TEST(ShadowVolume, PlacementMovesTheVolumeAndTheLightTurnsIntoModelSpace) {
  ShadowCaster* caster = cube_caster();
  // Sun low in +x: the top and the +x side face it.
  set_light(1, 0, 1);
  // The cube turned a half turn about z and lifted by 2: its +x side now faces -x, away from the sun.
  const float model[16] = {-1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 5, 5, 2, 1};
  MicroVector<Point3> volume;
  mesh_build_shadow_volume(caster, model, &volume);
  ASSERT_EQ(volume.size, 6u * 6u) << "a top and a side facing the sun leave six outline edges";
  for (const Point3& p : volume) {
    EXPECT_GE(p.x, 5.0f - 1.0f - 3.0f - 1e-5f);
    EXPECT_LE(p.x, 5.0f);
    EXPECT_GE(p.y, 4.0f);
    EXPECT_LE(p.y, 5.0f);
  }
  for (uint32_t i = 0; i < volume.size; i += 6) {
    const Point3& a = volume[i];
    const Point3& a_ground = volume[i + 5];
    EXPECT_FLOAT_EQ(a_ground.x, a.x - a.z) << "moved along the light, away from the sun";
    EXPECT_EQ(a_ground.y, a.y);
  }
  mesh_free_shadow_caster(caster);
}

TEST(ShadowVolume, OpenTriangleHasEveryEdgeOnItsSilhouette) {
  MicroVector<Point4> triangle;
  for (const Point4& p : {Point4{0, 0, 0, 0}, Point4{1, 0, 1, 0}, Point4{0, 1, 1, 0}}) triangle.append(p);
  ShadowCaster* caster = mesh_build_shadow_caster(&triangle);
  EXPECT_EQ(caster->edge_count, 3);
  set_light(0.5f, 0, 1);
  MicroVector<Point3> volume;
  mesh_build_shadow_volume(caster, kIdentity, &volume);
  EXPECT_EQ(volume.size, 18u);
  for (uint32_t i = 0; i < volume.size; i += 6) {
    for (int k : {0, 1}) {
      const Point3& top = volume[i + k];
      const Point3& ground = volume[i + (k == 0 ? 5 : 2)];
      if (top.z == 0.0f) {
        EXPECT_EQ(ground.x, top.x) << "a point on the ground projects onto itself";
      } else {
        EXPECT_FLOAT_EQ(ground.x, top.x - 0.5f * top.z);
      }
    }
  }
  // Lit from below, the triangle faces away: no edge has a facing triangle.
  set_light(0, 0, -1);
  MicroVector<Point3> none;
  mesh_build_shadow_volume(caster, kIdentity, &none);
  EXPECT_EQ(none.size, 0u);
  mesh_free_shadow_caster(caster);
}

TEST(ShadowCaster, EmptyListGivesAnEmptyCaster) {
  MicroVector<Point4> nothing;
  ShadowCaster* caster = mesh_build_shadow_caster(&nothing);
  EXPECT_EQ(caster->edge_count, 0);
  EXPECT_EQ(caster->triangle_count, 0);
  MicroVector<Point3> volume;
  mesh_build_shadow_volume(caster, kIdentity, &volume);
  EXPECT_EQ(volume.size, 0u);
  mesh_free_shadow_caster(caster);
}

// A batch finds every placement's silhouette first, chains it and extrudes it later, after the caster
// has served other placements: each kept silhouette must still give its own placement's volume, as one
// strip with a chain for each loop.
TEST(ShadowVolume, KeptSilhouetteExtrudesTheSameVolumeAfterOtherPlacementsAsAStripOfChains) {
  set_light(1, 0.3f, 1);
  const float turned[16] = {-1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 5, 5, 2, 1};
  const float quarter[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, -3, 7, 0, 1};
  const float* placements[] = {kIdentity, turned, quarter};
  const struct {
    ShadowCaster* caster;
    uint32_t loops;
  } rows[] = {{cube_caster(), 1}, {two_cubes_caster(), 2}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.loops);
    ShadowCaster* caster = row.caster;
    MicroVector<uint32_t> silhouettes;
    uint32_t first[4] = {}, lengths[3] = {};
    for (int k = 0; k < 3; ++k) {
      first[k] = silhouettes.size;
      mesh_find_silhouette(caster, placements[k], &silhouettes);
      lengths[k] = mesh_chain_silhouette(caster, silhouettes.data + first[k], silhouettes.size - first[k]);
    }
    first[3] = silhouettes.size;
    for (int k = 2; k >= 0; --k) {
      SCOPED_TRACE(k);
      MicroVector<Point3> whole;
      mesh_build_shadow_volume(caster, placements[k], &whole);
      const uint32_t edges = first[k + 1] - first[k];
      ASSERT_EQ(whole.size, edges * kShadowVolumePointsPerEdge);
      uint32_t chains = 0;
      for (uint32_t e = first[k]; e < first[k + 1]; ++e)
        chains += (silhouettes[e] & kSilhouetteChainStart) != 0;
      EXPECT_EQ(chains, row.loops);  // every loop closes into one chain
      EXPECT_EQ(lengths[k], 2 * (edges + chains) + 2 * (chains - 1));
      std::vector<Point3> strip(lengths[k]);
      mesh_extrude_silhouette_strip(caster, placements[k], silhouettes.data + first[k], edges, strip.data());
      // Both leave out triangles that draw nothing: an edge on the ground is its own shadow.
      std::multiset<Triangle> expected;
      for (uint32_t i = 0; i < whole.size; i += 3) {
        const Point3 &a = whole[i], &b = whole[i + 1], &c = whole[i + 2];
        if (!same(a, b) && !same(b, c) && !same(a, c)) expected.insert(turned_to_least(a, b, c));
      }
      EXPECT_EQ(strip_triangles(strip), expected);
    }
    mesh_free_shadow_caster(caster);
  }
}
