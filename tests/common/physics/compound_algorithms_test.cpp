/*
 * Drives the child-algorithm map, the compound algorithms and the convex-against-mesh algorithm
 * with small hand-placed scenes. In the fixture tests a pair is built from two objects,
 * phys_near_callback runs it, and the checks then read the algorithm left in the pair, its
 * manifolds and the child or triangle indices stored in the contact points. Those tests share one
 * dispatcher per fixture, so a loop over cases releases its pair's algorithm before the next case
 * starts. The last test gets its pairs from a collision world instead and checks that removing the
 * objects in any order returns all pool blocks.
 */
#include "common/physics/compound_algorithms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <numeric>
#include <vector>

#include "common/physics/broadphase.h"
#include "common/physics/collision_world.h"
#include "common/physics/compound_shape.h"
#include "common/physics/concave_shapes.h"
#include "common/physics/convex_shapes.h"
#include "common/physics/indexed_triangle_mesh.h"
#include "tests/common/physics/allocation_counter.h"
#include "tests/common/physics/dispatcher_support.h"
#include "tests/common/physics/narrowphase_support.h"
#include "tests/common/physics/tree_checks.h"
#include "tests/common/physics/triangle_recorder.h"

namespace {

// An erase that simply emptied slot 17 would leave a gap in the run of occupied slots, and a
// search for 33 or 2 could stop there. The finds after the erase therefore check the entries
// stored behind the gap as well as the erased key.
TEST(ChildAlgorithmMapTest, ErasingFromAClusterKeepsTheEntriesBehindIt) {
  // Stand-in algorithm pointers; the map never calls them.
  CollisionAlgorithm* algorithms[6];
  // Distinct non-null multiples of 16, from 16 to 96, so a find that returns the wrong entry
  // cannot be mistaken for the right one or for nullptr.
  for (int k = 0; k < 6; ++k)
    algorithms[k] = reinterpret_cast<CollisionAlgorithm*>(static_cast<uintptr_t>(16 * (k + 1)));
  ChildAlgorithmMap map;
  // 1, 17 and 33 share a home slot of the 16-slot table; 2 lands inside their cluster.
  const int keys[] = {1, 17, 33, 2};
  for (int k = 0; k < 4; ++k) map.insert(keys[k], algorithms[k]);
  EXPECT_EQ(map.capacity(), 16) << "kept under half full";
  map.erase(17);
  map.erase(5);  // absent: nothing
  EXPECT_EQ(map.count, 3);
  EXPECT_EQ(map.find(17), nullptr);
  EXPECT_EQ(map.find(1), algorithms[0]);
  EXPECT_EQ(map.find(33), algorithms[2]);
  EXPECT_EQ(map.find(2), algorithms[3]);
  // Key 33 held algorithms[2] until now. The new value differs, so the find below tells an
  // overwrite from an ignored insert, and the unchanged count rules out a second entry.
  map.insert(33, algorithms[5]);  // a present key is overwritten
  EXPECT_EQ(map.count, 3);
  EXPECT_EQ(map.find(33), algorithms[5]);
  map.clear();
  EXPECT_EQ(map.count, 0);
  EXPECT_EQ(map.find(1), nullptr);
}

// Adds builders for compounds and meshes, and a reader for contact indices, to the dispatcher
// fixture.
class CompoundAlgorithmTest : public DispatcherTest {
 protected:
  // All children share one box shape, so only the child index tells them apart. That index is the
  // position in child_origins.
  CompoundShape* compound(bool with_tree, const std::vector<Vector3>& child_origins, BoxShape* child) {
    auto* shape = keep(new CompoundShape(with_tree));
    for (const Vector3& origin : child_origins) shape->add_child_shape(make_transform(origin), child);
    return shape;
  }
  // A plain mesh shape over the triangles (every triangle tested against the query box).
  TriangleMeshShape* mesh(const std::vector<std::array<Vector3, 3>>& triangles) {
    meshes.emplace_back(new IndexedTriangleMesh());
    // Triangles are added in list order, and the tests rely on this when they read a contact's
    // triangle index as 0 or 1.
    for (const auto& t : triangles) add_separate_triangle(*meshes.back(), t[0], t[1], t[2]);
    return keep(new TriangleMeshShape(meshes.back().get()));
  }
  // The indices of all points of all manifolds of the algorithm on one side.
  static std::vector<int> contact_children(CollisionAlgorithm* algorithm, bool side0) {
    // Collects the index of every contact point on the chosen side, then reduces the list to
    // sorted, distinct values. A child with several contact points counts once: {2, 0, 0} becomes
    // {0, 2}.
    AlignedArray<ContactManifold*> manifolds;
    algorithm->get_all_contact_manifolds(manifolds);
    std::vector<int> children;
    for (ContactManifold* m : manifolds) {
      for (int k = 0; k < m->point_count; ++k) {
        const ManifoldPoint& p = m->points[k];
        // Checked for every point read, so a caller's test also fails if a compound child is
        // reported with a part number other than -1.
        EXPECT_EQ(side0 ? p.part0 : p.part1, -1);
        children.push_back(side0 ? p.index0 : p.index1);
      }
    }
    // std::unique drops only neighbouring duplicates, so the list has to be sorted first.
    std::sort(children.begin(), children.end());
    children.erase(std::unique(children.begin(), children.end()), children.end());
    return children;
  }

  // Owns the meshes behind the shapes. The shapes are given raw pointers, and the unique_ptr keeps
  // each mesh at its address when the vector grows.
  std::vector<std::unique_ptr<IndexedTriangleMesh>> meshes;
};

// Runs all four combinations of tree use and pair order, and expects the same child indices from
// each. The child's bottom is at 0.95 - 0.5 = 0.45 and the box's top at 0.5, so touching children
// overlap by 0.05.
TEST_F(CompoundAlgorithmTest, ChildrenTouchingABoxReportTheirIndexAndRebuildWhenAChildIsAdded) {
  auto* box = keep(new BoxShape(v3(0.5f, 0.5f, 0.5f)));
  for (bool with_tree : {false, true}) {
    for (bool compound_first : {true, false}) {
      SCOPED_TRACE(std::string(with_tree ? "with tree, " : "without tree, ") +
                   (compound_first ? "compound first" : "compound second"));
      // Children 0 and 2 lie on top of the box, child 1 far away.
      CompoundShape* shape = compound(with_tree, {v3(0, 0, 0.95f), v3(8, 0, 0), v3(0.9f, 0, 0.95f)}, box);
      CollisionObject* body = object(shape, Transform{});
      CollisionObject* other = object(box, Transform{});
      OverlappingPair* p = compound_first ? pair(body, other) : pair(other, body);
      phys_near_callback(*p);
      // The cast gives null if the dispatcher chose another kind of algorithm, and the assertion
      // stops the test before the pointer is used.
      auto* algorithm = dynamic_cast<CompoundAlgorithm*>(p->algorithm);
      ASSERT_NE(algorithm, nullptr);
      EXPECT_EQ(algorithm->swapped, !compound_first);
      // The compound is expected on side 0 in both pair orders. The parentheses around the vector
      // keep the macro from splitting its argument at the comma.
      EXPECT_EQ(contact_children(algorithm, true), (std::vector<int>{0, 2}));
      // The far child's algorithm is gone (or, with a tree, was never made).
      EXPECT_EQ(algorithm->child_algorithms.count, 2);
      EXPECT_EQ(algorithm->child_algorithms.find(1), nullptr);
      for (const ContactManifold* m : dispatcher->manifolds) EXPECT_EQ(m->body0, body);

      int revision = shape->revision;
      // The new child gets index 3. It spans x from -1.4 to -0.4 and so overlaps the box, which
      // begins at -0.5.
      shape->add_child_shape(make_transform(v3(-0.9f, 0, 0.95f)), box);
      EXPECT_EQ(shape->revision, revision + 1);
      // The algorithm pointer taken before the change is still read after this call, so the update
      // has to happen inside the existing algorithm and not through a replacement.
      phys_near_callback(*p);
      EXPECT_EQ(algorithm->compound_revision, shape->revision);
      EXPECT_EQ(algorithm->child_algorithms.count, 3);
      EXPECT_NE(algorithm->child_algorithms.find(3), nullptr);
      EXPECT_EQ(contact_children(algorithm, true), (std::vector<int>{0, 2, 3}));
      // The body0 loop above looks at every manifold of the dispatcher. One left over from this
      // round would name an old body and fail the next round.
      phys_pair_release_algorithm(p);
    }
  }
}

// Only two compounds that both have trees are expected to fill the child pair cache. The other
// three cases leave it empty yet must find the same contacts.
TEST_F(CompoundAlgorithmTest, CompoundAgainstCompoundWithoutATreeRunsChildByChild) {
  auto* box = keep(new BoxShape(v3(0.5f, 0.5f, 0.5f)));
  struct Case {
    const char* name;
    bool tree_a, tree_b;
    bool pair_cache_used;
  };
  const Case cases[] = {
      {"both with trees", true, true, true},
      {"A without tree", false, true, false},
      {"B without tree", true, false, false},
      {"neither", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A's children 0 and 1 rest on B's children 1 and 0; A's child 2 touches nothing.
    CompoundShape* shape_a = compound(c.tree_a, {v3(0, 0, 0.95f), v3(3, 0, 0.95f), v3(20, 0, 0)}, box);
    // B lists its children in the opposite order to A, so matching indices by mistake, child 0
    // with child 0, would show in the sums below.
    CompoundShape* shape_b = compound(c.tree_b, {v3(3, 0, 0), v3(0, 0, 0)}, box);
    CollisionObject* a = object(shape_a, Transform{});
    CollisionObject* b = object(shape_b, Transform{});
    OverlappingPair* p = pair(a, b);
    // The second call repeats the work on the same pair, so the checks see the state after an
    // update and not just after creation.
    for (int step = 0; step < 2; ++step) phys_near_callback(*p);
    auto* algorithm = dynamic_cast<CompoundCompoundAlgorithm*>(p->algorithm);
    ASSERT_NE(algorithm, nullptr);
    EXPECT_EQ(algorithm->child_pairs->entries.size() > 0, c.pair_cache_used);
    EXPECT_EQ(contact_children(algorithm, true), (std::vector<int>{0, 1}));
    EXPECT_EQ(contact_children(algorithm, false), (std::vector<int>{0, 1}));
    // Each contact pairs A's child k with B's child 1 − k, whichever object the manifold has first.
    AlignedArray<ContactManifold*> manifolds;
    algorithm->get_all_contact_manifolds(manifolds);
    ASSERT_GE(manifolds.size(), 2);
    for (ContactManifold* m : manifolds) {
      EXPECT_TRUE((m->body0 == a && m->body1 == b) || (m->body0 == b && m->body1 == a));
      // The right pairs give 0 + 1 or 1 + 0. A wrong 0 with 0 would give 0, and 1 with 1 would
      // give 2. The sum does not depend on which object comes first.
      for (int k = 0; k < m->point_count; ++k) EXPECT_EQ(m->points[k].index0 + m->points[k].index1, 1);
    }
    phys_pair_release_algorithm(p);
  }
}

// First pins down the exact edge of the triangle filter with a flat wall, then checks that
// contacts from two floor triangles end up in one manifold.
TEST_F(CompoundAlgorithmTest, ConvexAgainstAMeshSharesOneManifoldAndTakesTouchingTriangles) {
  auto* box = keep(new BoxShape(v3(2, 2, 2)));
  CollisionObject* convex = object(box, Transform{});
  Vector3 box_min, box_max;
  box->get_aabb(Transform{}, box_min, box_max);
  // The mesh callback's box is the convex box grown by the margin.
  float touching_x = box_max.x + kCollisionMargin;
  struct Case {
    const char* name;
    float wall_x;
    int points;
  };
  // The wall has no thickness in x, so its box lies exactly on the face of the grown query box in
  // the first case. Equality has to count as touching, while 0.001 further out yields no point.
  const Case cases[] = {
      {"a wall whose box touches", touching_x, 1},
      {"a wall just beyond", touching_x + 0.001f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    float x = c.wall_x;
    TriangleMeshShape* wall = mesh({{v3(x, -1, -1), v3(x, 1, -1), v3(x, 0, 1)}});
    CollisionObject* concave = object(wall, Transform{});
    OverlappingPair* p = pair(concave, convex);
    phys_near_callback(*p);
    ContactManifold* m = only_manifold(p->algorithm);
    // The manifold is expected to exist even in the case with no points.
    ASSERT_NE(m, nullptr);
    // The pair is built with the mesh first, yet the convex object must become body0.
    EXPECT_EQ(m->body0, convex);
    EXPECT_EQ(m->point_count, c.points);
    // The floor part below expects exactly one manifold in the dispatcher, so those of the wall
    // cases must be gone by then.
    phys_pair_release_algorithm(p);
  }

  // Two triangles of a floor under the box: one manifold holds the points of both.
  TriangleMeshShape* floor =
      mesh({{v3(-5, -5, 0), v3(5, -5, 0), v3(5, 5, 0)}, {v3(-5, -5, 0), v3(5, 5, 0), v3(-5, 5, 0)}});
  CollisionObject* ground = object(floor, Transform{});
  // The bottom lies at 1.99 - 2 = -0.01, just under the floor. In x the box covers -1.7 to 2.3 and
  // in y -2.2 to 1.8, so it straddles the diagonal y = x that the two triangles share.
  convex->world_transform.origin = v3(0.3f, -0.2f, 1.99f);
  OverlappingPair* p = pair(convex, ground);
  for (int step = 0; step < 4; ++step) phys_near_callback(*p);
  ContactManifold* m = only_manifold(p->algorithm);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(dispatcher->manifolds.size(), 1);
  bool triangle_seen[2] = {false, false};
  // The convex object is side 0, so index1 is the triangle. It indexes a two-element array, which
  // fits because the floor has only triangles 0 and 1.
  for (int k = 0; k < m->point_count; ++k) triangle_seen[m->points[k].index1] = true;
  EXPECT_TRUE(triangle_seen[0] && triangle_seen[1]);
}

TEST_F(CompoundAlgorithmTest, ABoxRestingOnAMeshAllocatesNothingAfterItsFirstStep) {
  if (!DUSTREK_CAN_COUNT_ALLOCATIONS) GTEST_SKIP() << "allocations are counted through the sanitizer runtime";
  ASSERT_TRUE(allocation_counter::install());
  auto* box = keep(new BoxShape(v3(0.5f, 0.5f, 0.5f)));
  TriangleMeshShape* floor =
      mesh({{v3(-5, -5, 0), v3(5, -5, 0), v3(5, 5, 0)}, {v3(-5, -5, 0), v3(5, 5, 0), v3(-5, 5, 0)}});
  // Half the height is 0.5 and the centre is at 0.49, so the box sinks 0.01 into the floor.
  CollisionObject* resting = object(box, make_transform(v3(0.1f, 0.2f, 0.49f), v3(0, 0, 1), 0.3f));
  CollisionObject* ground = object(floor, Transform{});
  OverlappingPair* p = pair(resting, ground);
  // This call stays outside the counted section, because creating the algorithm and the first
  // contacts may allocate.
  phys_near_callback(*p);
  // Without a contact the five counted steps would have little to do, and a count of zero would
  // prove nothing.
  ASSERT_GT(only_manifold(p->algorithm)->point_count, 0);
  EXPECT_EQ(allocations_during([&] {
              for (int step = 0; step < 5; ++step) phys_near_callback(*p);
            }),
            0);
}

// Scenes of every kind of pair, torn down in every order of removal through the collision world.
class CompoundTearDownTest : public CompoundAlgorithmTest {
 protected:
  // The broadphase is created after the base setup and destroyed before the base teardown, so it
  // lives entirely within the base fixture's state.
  void SetUp() override {
    CompoundAlgorithmTest::SetUp();
    phys_broadphase_create();
  }
  void TearDown() override {
    phys_broadphase_destroy(phys_broadphase);
    CompoundAlgorithmTest::TearDown();
  }
};

// Five objects give 120 removal orders. After each one both pools must be full again: a block
// never returned would leave the free count short.
TEST_F(CompoundTearDownTest, EveryRemovalOrderGivesEachAlgorithmAndManifoldBackOnce) {
  auto* box = keep(new BoxShape(v3(0.5f, 0.5f, 0.5f)));
  TriangleMeshShape* floor =
      mesh({{v3(-5, -5, 0), v3(5, -5, 0), v3(5, 5, 0)}, {v3(-5, -5, 0), v3(5, 5, 0), v3(-5, 5, 0)}});
  // The cell's children reach from -0.05 to 0.95 and so cut the floor and the plane at z = 0. The
  // car's children start at 0.9 and overlap the cell's tops by 0.05.
  CompoundShape* cell = compound(true, {v3(0, 0, 0.45f), v3(1, 0, 0.45f)}, box);
  CompoundShape* car = compound(false, {v3(0, 0, 1.4f), v3(1, 0, 1.4f)}, box);
  auto* plane = keep(new StaticPlaneShape());
  std::vector<CollisionShape*> scene = {floor, cell, car, box, plane};
  std::vector<int> order(scene.size());
  // next_permutation visits every order only when it starts from the sorted one. It returns false
  // after the last, which ends the loop.
  std::iota(order.begin(), order.end(), 0);
  do {
    CollisionWorld world;
    std::vector<CollisionObject*> bodies;
    for (CollisionShape* shape : scene) {
      // The box spans z from 0.4 to 1.4 and so overlaps both cell and car. The other shapes carry
      // their offsets inside themselves and stay at the identity.
      bodies.push_back(object(shape, shape == box ? make_transform(v3(0.5f, 0, 0.9f)) : Transform{}));
      world.add_object(bodies.back(), 1, 0xFFFF);
    }
    for (int step = 0; step < 2; ++step) {
      for (OverlappingPair& overlap : phys_pair_cache->entries) phys_near_callback(overlap);
    }
    // Makes sure there is something to give back, since the empty checks below would also pass in
    // a scene without contacts.
    EXPECT_GT(dispatcher->manifolds.size(), 0);
    // The bodies run parallel to the scene, so each number in the order picks one object.
    for (int k : order) world.remove_object(bodies[static_cast<std::size_t>(k)]);
    EXPECT_TRUE(dispatcher->manifolds.empty());
    EXPECT_EQ(dispatcher->configuration->algorithm_pool.free_count, kPoolBlockCount);
    EXPECT_EQ(dispatcher->configuration->manifold_pool.free_count, kPoolBlockCount);
  } while (std::next_permutation(order.begin(), order.end()));
}

}  // namespace
