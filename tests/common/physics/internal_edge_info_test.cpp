// Edge angles between neighbouring mesh triangles and the contact correction that reads them.

#include "common/physics/internal_edge_info.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "common/physics/collision_dispatcher.h"
#include "common/physics/concave_shapes.h"
#include "common/physics/contact_manifold.h"
#include "common/physics/convex_shapes.h"
#include "common/physics/dynamics_world.h"
#include "common/physics/indexed_triangle_mesh.h"
#include "common/physics/quantized_bvh.h"
#include "tests/common/physics/vector_checks.h"
#include "tests/support/physics_scenario.h"

namespace {

constexpr float kHalfPi = 1.5707964f;

// A mesh collider with its tree and generated edge info, placed by a transform.
struct EdgeMesh {
  EdgeMesh(const std::vector<Vector3>& vertices, const std::vector<uint16_t>& indices,
           const Transform& placed = Transform{}) {
    for (const Vector3& v : vertices) mesh.add_vertex(v);
    for (uint16_t i : indices) mesh.add_index(i);
    Vector3 low = {1e9f, 1e9f, 1e9f}, high = {-1e9f, -1e9f, -1e9f};
    for (const Vector3& v : vertices) {
      low = phys_min(low, v);
      high = phys_max(high, v);
    }
    auto* bvh = new QuantizedBvh();
    phys_optimized_bvh_build(bvh, &mesh, low, high);
    shape = std::make_unique<BvhTriangleMeshShape>(&mesh, bvh, true);
    phys_generate_internal_edge_info(shape.get(), &info);
    object.set_collision_shape(shape.get());
    object.world_transform = placed;
  }

  const TriangleInfo& entry(int triangle) const {
    const TriangleInfo* found = phys_edge_info_find(&info, phys_triangle_key(0, triangle));
    EXPECT_NE(found, nullptr) << triangle;
    return *found;
  }

  // A contact on one triangle at a mesh-local point with a mesh-local normal, 0.01 deep; returns the
  // corrected normal in mesh axes.
  Vector3 corrected(int triangle, const Vector3& local_point, const Vector3& local_normal) {
    Vector3 corners[3];
    mesh.get_triangle(0, triangle, corners);
    TriangleShape triangle_shape(corners[0], corners[1], corners[2]);
    CollisionObjectRef ref;
    ref.shape = &triangle_shape;
    ref.object = &object;
    ref.world_transform = &object.world_transform;
    ManifoldPoint point;
    point.normal_on_b = object.world_transform.basis * phys_normalized(local_normal);
    point.world_point_b = phys_transform_point(object.world_transform, local_point);
    point.local_point_b = local_point;
    point.distance = -0.01f;
    point.world_point_a = point.world_point_b + point.normal_on_b * point.distance;
    const Vector3 world_a = point.world_point_a;
    phys_adjust_internal_edge_contact(point, &ref, nullptr, 0, triangle);
    // The point on A stays; the point on B follows the normal.
    EXPECT_NEAR(phys_length(point.world_point_a - world_a), 0.0f, 1e-6f);
    const Vector3 expected_b = point.world_point_a - point.normal_on_b * point.distance;
    EXPECT_NEAR(phys_length(point.world_point_b - expected_b), 0.0f, 1e-5f);
    EXPECT_NEAR(phys_length(phys_transform_point(object.world_transform, point.local_point_b) - expected_b),
                0.0f, 1e-4f);
    return phys_transpose_times(object.world_transform.basis, point.normal_on_b);
  }

  IndexedTriangleMesh mesh;
  std::unique_ptr<BvhTriangleMeshShape> shape;
  InternalEdgeInfo info;
  CollisionObject object;
};

Vector3 unit(float x, float y, float z) { return phys_normalized(Vector3{x, y, z}); }

Transform turned_and_moved() {
  Transform t;
  t.basis = phys_quaternion_to_basis(phys_quaternion_from_axis_angle({0.3f, 0.2f, 1.0f}, 0.7f));
  t.origin = {5.0f, -3.0f, 2.0f};
  return t;
}

}  // namespace

TEST(InternalEdgeInfo, CoplanarNeighboursStoreAngleZeroOnTheEdgeTheyShare) {
  // Triangle 0 meets triangle 1 with its corners 2 and 0, triangle 1 with its corners 0 and 1.
  EdgeMesh square({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {0, 1, 2, 0, 2, 3}, turned_and_moved());
  const TriangleInfo& first = square.entry(0);
  EXPECT_EQ(first.flags, 0);
  EXPECT_EQ(first.edge_angles[0], kInternalEdgeNoNeighbour);
  EXPECT_EQ(first.edge_angles[1], kInternalEdgeNoNeighbour);
  EXPECT_EQ(first.edge_angles[2], 0.0f);
  const TriangleInfo& second = square.entry(1);
  EXPECT_EQ(second.edge_angles[0], 0.0f);
  EXPECT_EQ(second.edge_angles[2], kInternalEdgeNoNeighbour);
  EXPECT_EQ(square.shape->edge_info, &square.info);

  const Vector3 face = {0, 0, 1};
  const Vector3 near_diagonal = {0.55f, 0.5f, 0.0f};  // 0.035 from the shared edge
  struct Case {
    const char* what;
    Vector3 point;
    Vector3 normal;
    Vector3 expected;
  } cases[] = {
      {"tilted normal near the edge becomes the face normal", near_diagonal, unit(-0.4f, 0.4f, 1), face},
      // A body sunk a little into the face, passing the shared edge: its side touches the edge of the
      // next triangle with a normal along the surface, tilted slightly down by the body's own pitch.
      {"normal along the surface becomes the face normal", near_diagonal, unit(-1, 1, -0.02f), face},
      {"normal 8 degrees below the surface becomes the face normal", near_diagonal, unit(-1, 1, -0.2f), face},
      {"normal against the face stays", near_diagonal, unit(-0.4f, 0.4f, -1), unit(-0.4f, 0.4f, -1)},
      {"normal 35 degrees below the surface stays", near_diagonal, unit(-1, 1, -1), unit(-1, 1, -1)},
      {"contact 0.14 from the edge stays", {0.6f, 0.4f, 0.0f}, unit(-0.4f, 0.4f, 1), unit(-0.4f, 0.4f, 1)},
  };
  for (const Case& c : cases) expect_vec(square.corrected(0, c.point, c.normal), c.expected, 1e-5f, c.what);
}

TEST(InternalEdgeInfo, ConvexRidgeStoresItsAngleAndClampsNormalsBeyondTheNeighbour) {
  // Triangle 0 is the top face (normal +z), triangle 1 drops from its edge 0-1 at the given angle below
  // the horizontal; their normals are 90 and 45 degrees apart.
  for (float drop : {kHalfPi, kHalfPi / 2}) {
    const Vector3 down = {0.0f, -std::cos(drop), -std::sin(drop)};
    EdgeMesh ridge({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, down}, {0, 1, 2, 1, 0, 3});
    const TriangleInfo& top = ridge.entry(0);
    EXPECT_NEAR(top.edge_angles[0], -drop, 1e-6f);
    EXPECT_EQ(top.flags & 7, kTriangleEdgeConvex01);
    EXPECT_EQ(top.edge_angles[1], kInternalEdgeNoNeighbour);

    const Vector3 near_edge = {0.5f, 0.05f, 0.0f};
    const Vector3 between = unit(0, -std::sin(drop / 2), std::cos(drop / 2));
    expect_vec(ridge.corrected(0, near_edge, between), between, 1e-5f, "between the faces");
    const Vector3 beyond = unit(0, -std::sin(drop + 0.3f), std::cos(drop + 0.3f));
    const Vector3 limit = {0, -std::sin(drop), std::cos(drop)};
    // At 90 degrees the limit lies in the face's plane and is not applied.
    expect_vec(ridge.corrected(0, near_edge, beyond), drop < kHalfPi ? limit : beyond, 1e-5f,
               "beyond the neighbour");
  }
}

TEST(InternalEdgeInfo, ADuplicatedTriangleSharesTheEdgeOfTheFirstTwoCornerPairs) {
  // Corners 0 and 1 pair first: edge 0-1, flat, and the neighbour's normal (taken in the shared edge's
  // reverse order) points the other way.
  EdgeMesh twice({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2, 0, 1, 2});
  for (int triangle : {0, 1}) {
    const TriangleInfo& entry = twice.entry(triangle);
    EXPECT_EQ(entry.edge_angles[0], 0.0f) << triangle;
    EXPECT_EQ(entry.edge_angles[1], kInternalEdgeNoNeighbour) << triangle;
    EXPECT_EQ(entry.edge_angles[2], kInternalEdgeNoNeighbour) << triangle;
    EXPECT_EQ(entry.flags, kTriangleEdgeFlipped01) << triangle;
  }
}

TEST(InternalEdgeInfo, KeysOfPartZeroAreTheTriangleIndicesAndShareChainsByTheirLowBits) {
  InternalEdgeInfo info;
  for (int key : {3, 4, 5, 6, 11}) phys_edge_info_insert(&info, key);
  EXPECT_EQ(info.values.capacity(), 8);
  EXPECT_EQ(info.hash_table.size(), 8);
  // Slot 3: key 11 entered last, at the chain's head, then key 3.
  EXPECT_EQ(info.hash_table[3], 4);
  EXPECT_EQ(info.next_links[4], 0);
  EXPECT_EQ(info.next_links[0], -1);
  for (int key : {3, 4, 5, 6, 11}) EXPECT_NE(phys_edge_info_find(&info, key), nullptr) << key;
  EXPECT_EQ(phys_edge_info_find(&info, 19), nullptr);
  EXPECT_EQ(phys_triangle_key(0, 11), 11);
  EXPECT_EQ(phys_triangle_key(2, 11), (2 << 21) + 11);
}

// Records from files are checked at load; the lookup itself still never leaves its arrays or loops.
TEST(InternalEdgeInfo, LookupInADamagedRecordEndsWithoutAnEntry) {
  struct Case {
    const char* what;
    std::vector<int32_t> hash_table, next_links, keys;
  } cases[] = {
      {"a link to itself", {0}, {0}, {5}},
      {"a two-entry loop", {0}, {1, 0}, {6, 8}},
      {"no links at all", {0}, {}, {5}},
      {"a link past the keys", {0}, {3}, {5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    InternalEdgeInfo info;
    for (int32_t v : c.hash_table) info.hash_table.push(v);
    for (int32_t v : c.next_links) info.next_links.push(v);
    for (int32_t key : c.keys) {
      info.keys.push(key);
      info.values.push(TriangleInfo{});
    }
    EXPECT_EQ(phys_edge_info_find(&info, 7), nullptr);
    EXPECT_NE(phys_edge_info_find(&info, c.keys[0]), nullptr);
  }
}

TEST(InternalEdgeInfo, DegenerateTrianglesGetNoEntryAndContactsOnThemStay) {
  // Triangle 1 is a sliver with all corners on one line.
  EdgeMesh mesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {2, 0, 0}}, {0, 1, 2, 1, 0, 3});
  EXPECT_EQ(phys_edge_info_find(&mesh.info, 0), nullptr);
  EXPECT_EQ(phys_edge_info_find(&mesh.info, 1), nullptr);
  expect_vec(mesh.corrected(0, {0.5f, 0.01f, 0}, unit(0, -1, 1)), unit(0, -1, 1), 1e-5f, "no entry");
}

namespace {

// Meshes for the generation from vertex identities: a bumpy grid, welded or as loose triangles,
// some corners moved a hair off their neighbours', fins standing on its edges and repeated triangles.
struct GridMesh {
  std::vector<Vector3> vertices;
  std::vector<uint16_t> indices;
};

GridMesh bumpy_grid(bool welded, float jitter, bool fins) {
  constexpr int kSide = 12;
  uint32_t seed = 12345;
  auto random = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / 16777216.0f;
  };
  std::vector<Vector3> lattice;
  for (int y = 0; y <= kSide; ++y) {
    for (int x = 0; x <= kSide; ++x) lattice.push_back({x * 1.5f, y * 1.5f, 2.0f * random()});
  }
  GridMesh grid;
  auto corner = [&](int x, int y) -> uint16_t {
    const Vector3& p = lattice[static_cast<size_t>(y * (kSide + 1) + x)];
    if (welded) return static_cast<uint16_t>(y * (kSide + 1) + x);
    // Loose triangles: every corner its own vertex, some of them a hair off.
    const float off = random() < 0.1f ? jitter : 0.0f;
    grid.vertices.push_back({p.x + off, p.y, p.z - off});
    return static_cast<uint16_t>(grid.vertices.size() - 1);
  };
  if (welded) grid.vertices = lattice;
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      const bool flip = random() < 0.3f;
      const uint16_t a = corner(x, y), b = corner(x + 1, y), c = corner(x + 1, y + 1), d = corner(x, y + 1);
      if (flip) {
        grid.indices.insert(grid.indices.end(), {a, b, d, b, c, d});
      } else {
        grid.indices.insert(grid.indices.end(), {a, c, b, a, d, c});
      }
    }
  }
  if (fins) {
    const size_t triangles = grid.indices.size() / 3;
    for (size_t t = 0; t < triangles; t += 7) {
      const uint16_t a = grid.indices[3 * t], b = grid.indices[3 * t + 1], c = grid.indices[3 * t + 2];
      if (t % 2 == 0) {
        grid.indices.insert(grid.indices.end(), {b, a, c});  // the same corners again
        continue;
      }
      Vector3 top = (grid.vertices[a] + grid.vertices[b]) * 0.5f;
      top.z += 1.0f;
      grid.vertices.push_back(top);
      grid.indices.insert(grid.indices.end(), {a, b, static_cast<uint16_t>(grid.vertices.size() - 1)});
    }
    grid.indices.insert(grid.indices.end(), {0, 0, 1});  // no area
  }
  return grid;
}

}  // namespace

TEST(InternalEdgeInfo, TheVertexIdentitiesGiveTheTreeSearchsAnglesOnEveryMesh) {
  struct Case {
    const char* what;
    GridMesh mesh;
  } cases[] = {
      {"welded", bumpy_grid(true, 0.0f, false)},
      {"loose triangles", bumpy_grid(false, 0.0f, false)},
      {"corners a hair off", bumpy_grid(false, 3e-5f, false)},
      {"corners a little off", bumpy_grid(false, 2e-4f, false)},
      {"fins and repeats", bumpy_grid(true, 0.0f, true)},
      {"fins on loose triangles a hair off", bumpy_grid(false, 5e-5f, true)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EdgeMesh generated(c.mesh.vertices, c.mesh.indices);
    InternalEdgeInfo searched;
    const int triangles = static_cast<int>(c.mesh.indices.size() / 3);
    for (int j = 0; j < triangles; ++j) phys_search_edge_angles(generated.shape.get(), &searched, 0, j);
    ASSERT_GT(searched.keys.size(), triangles / 2);
    ASSERT_EQ(generated.info.keys.size(), searched.keys.size());
    ASSERT_EQ(generated.info.hash_table.size(), searched.hash_table.size());
    for (int i = 0; i < searched.keys.size(); ++i) {
      EXPECT_EQ(generated.info.keys[i], searched.keys[i]) << i;
      EXPECT_EQ(generated.info.next_links[i], searched.next_links[i]) << i;
      EXPECT_EQ(std::memcmp(&generated.info.values[i], &searched.values[i], sizeof(TriangleInfo)), 0)
          << "triangle " << searched.keys[i];
    }
    for (int i = 0; i < searched.hash_table.size(); ++i)
      EXPECT_EQ(generated.info.hash_table[i], searched.hash_table[i]);
  }
}

namespace {

bool edge_correction_on = true;

bool correct_mesh_contacts(ManifoldPoint& point, const CollisionObjectRef*, int, int,
                           const CollisionObjectRef* ref1, int part1, int index1) {
  if (edge_correction_on) phys_adjust_internal_edge_contact(point, ref1, nullptr, part1, index1);
  return false;
}

struct Slide {
  float largest_vz = 0.0f;  // once the box has settled
  float highest_z = 0.0f;
  float final_vx = 0.0f;
};

// A box pushed along x at 6 m/s, without friction, across the diagonal of a two-triangle floor.
Slide slide_across_the_diagonal(bool correction) {
  edge_correction_on = correction;
  PhysicsScenario scenario;
  EdgeMesh floor({{-20, -20, 0}, {20, -20, 0}, {20, 20, 0}, {-20, 20, 0}}, {0, 1, 2, 0, 2, 3});
  // The floor enters the world before the box, so it is body 1 of their manifold.
  floor.object.collision_flags |= kCollisionFlagContactCallback;
  floor.object.friction = 0.0f;
  scenario.world->add_object(&floor.object, kRaceStaticGroup, kRaceStaticMask);
  Transform start;
  start.origin = {-6.0f, 0.0f, 0.5f};
  RigidBody* box = scenario.add_box({0.5f, 0.5f, 0.5f}, 1.0f, start, 0.0f);
  box->linear_velocity.x = 6.0f;
  phys_contact_added_callback = correct_mesh_contacts;
  Slide slide;
  for (int step = 0; step < 120; ++step) {
    scenario.step();
    if (step < 30) continue;
    slide.largest_vz = std::max(slide.largest_vz, std::fabs(box->linear_velocity.z));
    slide.highest_z = std::max(slide.highest_z, box->world_transform.origin.z);
  }
  phys_contact_added_callback = nullptr;
  slide.final_vx = box->linear_velocity.x;
  EXPECT_GT(box->world_transform.origin.x, 1.0f) << "the box crossed the shared edge";
  scenario.world->remove_object(&floor.object);
  return slide;
}

}  // namespace

TEST(InternalEdgeInfo, ABoxPushedAcrossTheSharedEdgeStaysOnTheFloorOnlyWithTheCorrection) {
  // Sliding on the mesh jitters by a few tenths of a metre per second anywhere; the edge without the
  // correction throws the box up by more than 10 cm and takes half its speed.
  const Slide corrected = slide_across_the_diagonal(true);
  EXPECT_LT(corrected.largest_vz, 0.6f);
  EXPECT_LT(corrected.highest_z, 0.51f);
  EXPECT_GT(corrected.final_vx, 5.9f);
  const Slide bumped = slide_across_the_diagonal(false);
  EXPECT_GT(bumped.largest_vz, 1.0f);
  EXPECT_GT(bumped.highest_z, 0.58f);
  EXPECT_LT(bumped.final_vx, 4.0f);
}
