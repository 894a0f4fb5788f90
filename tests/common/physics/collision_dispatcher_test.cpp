/*
 * Follows an overlapping pair from the choice of its algorithm to the contact points in its
 * manifold and back to the pools. Most tests build objects and a pair with the fixture's helpers,
 * run phys_near_callback on the pair and inspect the manifold that its algorithm lists. Others
 * create the algorithm or fill a ManifoldResult by hand, to control who owns the manifold and
 * which object is body 0. The pool tests count free blocks before and after a release. Objects are
 * placed to overlap by a few hundredths, so small changes to their positions can remove the
 * contact under test.
 */
#include "common/physics/collision_dispatcher.h"

#include <gtest/gtest.h>

#include "common/physics/concave_shapes.h"
#include "common/physics/convex_algorithms.h"
#include "common/physics/convex_shapes.h"
#include "common/physics/object_pool.h"
#include "tests/common/physics/dispatcher_support.h"
#include "tests/common/physics/narrowphase_support.h"
#include "tests/common/physics/tree_checks.h"

namespace {

// The expected table is compared by factory pointer for every ordered pair of types, so both a
// wrong algorithm and a wrong side order are noticed.
TEST_F(DispatcherTest, TableNamesTheAlgorithmOfEveryPairOfShapeTypes) {
  const CollisionConfiguration* c = dispatcher->configuration;
  // One letter per cell, row = A's type, column = B's type:
  // B box-box, C convex-convex, M convex-concave (m swapped), P convex-plane (p swapped),
  // K compound (k swapped), X compound-compound, . none.
  const char* rows[kShapeTypeCount] = {
      // 0123456789ABCDE
      "BCCCCCCCC.MP.k.",  // 0 box
      "CCCCCCCCC.MP.k.",  // 1 triangle
      "CCCCCCCCC.MP.k.",  // 2
      "CCCCCCCCC.MP.k.",  // 3 point cloud
      "CCCCCCCCC.MP.k.",  // 4
      "CCCCCCCCC.MP.k.",  // 5 capsule
      "CCCCCCCCC.MP.k.",  // 6
      "CCCCCCCCC.MP.k.",  // 7 cylinder
      "CCCCCCCCC.MP.k.",  // 8
      ".............k.",  // 9
      "mmmmmmmmm....k.",  // 10 mesh
      "ppppppppp....k.",  // 11 plane
      ".............k.",  // 12
      "KKKKKKKKKKKKKXK",  // 13 compound
      ".............k.",  // 14
  };
  // Maps a letter to the configuration's own factory object; a dot falls through to null, which is
  // also what the dispatcher must return for a pair without an algorithm.
  auto factory = [&](char code) -> const AlgorithmCreateFunction* {
    switch (code) {
      case 'B':
        return c->box_box;
      case 'C':
        return c->convex_convex;
      case 'M':
        return c->convex_concave;
      case 'm':
        return c->convex_concave_swapped;
      case 'P':
        return c->convex_plane;
      case 'p':
        return c->convex_plane_swapped;
      case 'K':
        return c->compound;
      case 'k':
        return c->compound_swapped;
      case 'X':
        return c->compound_compound;
      default:
        return nullptr;
    }
  };
  // The row is A's type: rows[0][10] is M, a box against a mesh, and rows[10][0] is m, the same
  // pair with the sides exchanged.
  for (int a = 0; a < kShapeTypeCount; ++a) {
    for (int b = 0; b < kShapeTypeCount; ++b) {
      EXPECT_EQ(phys_dispatcher_find_factory(dispatcher, a, b), factory(rows[a][b]))
          << "A " << a << ", B " << b;
    }
  }
  // Types just outside the table on either side must give null instead of an index out of range.
  EXPECT_EQ(phys_dispatcher_find_factory(dispatcher, -1, 0), nullptr);
  EXPECT_EQ(phys_dispatcher_find_factory(dispatcher, 0, kShapeTypeCount), nullptr);
  // If a configuration member were null, the comparison above could still agree with a null table
  // entry. This pass demands a real factory behind every letter used.
  for (const char* row : rows) {
    for (const char* code = row; *code; ++code) {
      if (*code != '.') {
        EXPECT_NE(factory(*code), nullptr) << "factory " << *code;
      }
    }
  }
  // Had the two plane factories been stored under each other's names, the pointer comparison would
  // not notice it; the flag does.
  EXPECT_TRUE(c->convex_plane_swapped->swapped);
  EXPECT_FALSE(c->convex_plane->swapped);
}

TEST_F(DispatcherTest, NearCallbackMakesTheAlgorithmOfThePairWithTheConvexObjectAsBodyA) {
  auto* box = keep(new BoxShape(v3(0.5f, 0.5f, 0.5f)));
  auto* cylinder = keep(new CylinderShape(v3(0.5f, 0.5f, 0.5f)));
  auto* plane = keep(new StaticPlaneShape());
  // The box spans z from −0.05 to 0.95. The next box starts at 0.9 and so sinks 0.05 into it, and
  // the cylinder starts at x = 0.4, inside the box's side at 0.5.
  CollisionObject* box_a = object(box, make_transform(v3(0, 0, 0.45f)));
  CollisionObject* box_b = object(box, make_transform(v3(0.2f, 0.1f, 1.4f)));
  CollisionObject* upright = object(cylinder, make_transform(v3(0.9f, 0, 0.45f)));
  CollisionObject* ground = object(plane, Transform{});
  struct Case {
    const char* name;
    CollisionObject* a;
    CollisionObject* b;
    const char* kind;
    CollisionObject* body0;
  };
  // The last two cases hold the same objects in both orders. The cylinder must be body 0 in each,
  // so contact code may rely on the convex object coming first.
  const Case cases[] = {
      {"box on box", box_b, box_a, "box-box", box_b},
      {"box against cylinder", box_a, upright, "convex-convex", box_a},
      {"cylinder on the plane", upright, ground, "convex-plane", upright},
      {"plane under the cylinder", ground, upright, "convex-plane", upright},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OverlappingPair* p = pair(c.a, c.b);
    phys_near_callback(*p);
    ASSERT_NE(p->algorithm, nullptr);
    // The algorithms share a base class, so the casts recover the concrete type and turn it into a
    // name that reads well in a failure message.
    std::string kind = dynamic_cast<BoxBoxAlgorithm*>(p->algorithm)         ? "box-box"
                       : dynamic_cast<ConvexConvexAlgorithm*>(p->algorithm) ? "convex-convex"
                       : dynamic_cast<ConvexPlaneAlgorithm*>(p->algorithm)  ? "convex-plane"
                                                                            : "other";
    EXPECT_EQ(kind, c.kind);
    ContactManifold* manifold = only_manifold(p->algorithm);
    ASSERT_NE(manifold, nullptr);
    EXPECT_EQ(manifold->body0, c.body0);
    EXPECT_GE(manifold->point_count, 1);
  }
}

TEST_F(DispatcherTest, ConvexPlaneGivesOneContactUnderTheLowestCornerInEitherOrder) {
  auto* box = keep(new BoxShape(v3(0.5f, 0.5f, 0.5f)));  // 0.48 without the margin
  auto* plane = keep(new StaticPlaneShape());
  for (bool plane_first : {false, true}) {
    SCOPED_TRACE(plane_first ? "plane first" : "box first");
    // The bottom lies at 0.49 − 0.5 = −0.01, which is the expected distance. All four bottom
    // corners are equally low; the expected one is at 1 + 0.5 and 2 + 0.5.
    CollisionObject* resting = object(box, make_transform(v3(1, 2, 0.49f)));
    // The plane is z = 0 whatever its object's transform.
    CollisionObject* ground = object(plane, make_transform(v3(7, 7, 3)));
    OverlappingPair* p = plane_first ? pair(ground, resting) : pair(resting, ground);
    // The repeated steps check that the resting contact is matched with its cached point: the
    // manifold must still hold one point, not one per step.
    for (int step = 0; step < 3; ++step) {
      phys_near_callback(*p);
      ContactManifold* manifold = only_manifold(p->algorithm);
      ASSERT_NE(manifold, nullptr);
      ASSERT_EQ(manifold->point_count, 1);
      EXPECT_EQ(manifold->body0, resting);
      const ManifoldPoint& point = manifold->points[0];
      EXPECT_TRUE(near3(point.world_point_b, v3(1.5f, 2.5f, 0), 1e-6f));
      EXPECT_TRUE(near3(point.world_point_a, v3(1.5f, 2.5f, -0.01f), 1e-6f));
      EXPECT_TRUE(near3(point.local_point_a, v3(0.5f, 0.5f, -0.5f), 1e-6f));
      // A tolerance of zero asks for the plane's normal exactly, with no rounding from the
      // transforms.
      EXPECT_TRUE(near3(point.normal_on_b, v3(0, 0, 1), 0.0f));
      EXPECT_NEAR(point.distance, -0.01f, 1e-6f);
    }
  }
}

TEST_F(DispatcherTest, SleepingObjectsAreNotProcessedAndABoxPairMadeAsleepNeverGetsAManifold) {
  auto* box = keep(new BoxShape(v3(0.5f, 0.5f, 0.5f)));
  CollisionObject* a = object(box, make_transform(v3(0, 0, 0)));
  CollisionObject* b = object(box, make_transform(v3(0.2f, 0, 0.9f)));
  a->activation_state = kActivationSleeping;
  b->activation_state = kActivationSleeping;
  OverlappingPair* p = pair(a, b);
  phys_near_callback(*p);
  // With both objects asleep the callback returns before it makes an algorithm, although the boxes
  // overlap by 0.1.
  EXPECT_EQ(p->algorithm, nullptr);

  CollisionObjectRef ref_a = {nullptr, box, a, &a->world_transform, -1, -1};
  CollisionObjectRef ref_b = {nullptr, box, b, &b->world_transform, -1, -1};
  // Created directly, since the callback would not do it for two sleeping objects. No manifold is
  // handed in, and the algorithm gets none of its own in this state.
  p->algorithm = dispatcher->configuration->box_box->create(nullptr, ref_a, ref_b);
  // One object awake is enough for the pair to be processed again, but the callback keeps the
  // algorithm already stored in the pair, and that one stays without a manifold.
  a->activation_state = 1;
  for (int step = 0; step < 2; ++step) phys_near_callback(*p);
  EXPECT_EQ(only_manifold(p->algorithm), nullptr);
  EXPECT_TRUE(dispatcher->manifolds.empty());
}

TEST_F(DispatcherTest, ConvexConvexDropsItsPointsWhenTheShapesDriftApart) {
  auto* box = keep(new BoxShape(v3(0.5f, 0.5f, 0.5f)));
  auto* cylinder = keep(new CylinderShape(v3(0.5f, 0.5f, 0.5f)));
  CollisionObject* a = object(box, make_transform(v3(0, 0, 0)));
  // The cylinder's side is at 0.99 − 0.5 = 0.49, so it overlaps the box by 0.01.
  CollisionObject* b = object(cylinder, make_transform(v3(0.99f, 0, 0)));
  OverlappingPair* p = pair(a, b);
  phys_near_callback(*p);
  ContactManifold* manifold = only_manifold(p->algorithm);
  ASSERT_NE(manifold, nullptr);
  EXPECT_EQ(manifold->point_count, 1);
  b->world_transform.origin = v3(3, 0, 0);  // far beyond the threshold: no new contact
  phys_near_callback(*p);
  // The manifold is refreshed even when no contact is found, which removes the old point; the
  // manifold itself remains with the algorithm.
  EXPECT_EQ(manifold->point_count, 0);
}

TEST_F(DispatcherTest, ConvexConvexLeavesAHandedInManifoldToItsOwner) {
  auto* box = keep(new BoxShape(v3(0.5f, 0.5f, 0.5f)));
  auto* cylinder = keep(new CylinderShape(v3(0.5f, 0.5f, 0.5f)));
  CollisionObject* a = object(box, make_transform(v3(0, 0, 0)));
  CollisionObject* b = object(cylinder, make_transform(v3(0.99f, 0, 0)));
  CollisionObjectRef ref_a = {nullptr, box, a, &a->world_transform, -1, -1};
  CollisionObjectRef ref_b = {nullptr, cylinder, b, &b->world_transform, -1, -1};
  // Made by the test, which stays its owner and has to release it at the end.
  ContactManifold* shared = phys_get_new_manifold(dispatcher, a, b);
  // A manifold passed to create is used for the contacts but not owned. The algorithm then neither
  // lists, refreshes nor frees it, as the checks below show.
  CollisionAlgorithm* algorithm = dispatcher->configuration->convex_convex->create(shared, ref_a, ref_b);
  ManifoldResult result(&ref_a, &ref_b);
  algorithm->process_collision(ref_a, ref_b, result);
  EXPECT_EQ(shared->point_count, 1);
  EXPECT_EQ(only_manifold(algorithm), nullptr) << "not listed by an algorithm that does not own it";
  b->world_transform.origin = v3(3, 0, 0);
  algorithm->process_collision(ref_a, ref_b, result);
  EXPECT_EQ(shared->point_count, 1) << "not refreshed by it either";
  // Freeing the algorithm must leave the shared manifold registered with the dispatcher.
  phys_free_algorithm(dispatcher, algorithm);
  ASSERT_EQ(dispatcher->manifolds.size(), 1);
  EXPECT_EQ(dispatcher->manifolds[0], shared);
  phys_release_manifold(dispatcher, shared);
}

// Records the calls of the contact-added callback.
struct AddedCalls {
  int count = 0;
  const CollisionObjectRef* ref0 = nullptr;
  int part0 = 0, index0 = 0, part1 = 0, index1 = 0;
};
// Global because the callback is a plain function without a context argument. It is cleared before
// use, so the counts start at zero.
AddedCalls g_added;

bool record_added(ManifoldPoint&, const CollisionObjectRef* ref0, int part0, int index0,
                  const CollisionObjectRef*, int part1, int index1) {
  // The old count is read while the new record is built, so the call number carries on while the
  // other fields are replaced.
  g_added = {g_added.count + 1, ref0, part0, index0, part1, index1};
  return false;
}

TEST_F(DispatcherTest, ManifoldResultMatchesCachedPointsClampsFrictionAndCallsBack) {
  auto* box = keep(new BoxShape(v3(0.5f, 0.5f, 0.5f)));
  CollisionObject* a = object(box, make_transform(v3(0, 0, 1)));
  CollisionObject* b = object(box, make_transform(v3(0, 0, 0)));
  // The product 4 × 3 = 12 exceeds the limit, so the combined friction is expected to be 10.
  a->friction = 4.0f;
  b->friction = 3.0f;
  CollisionObjectRef ref_a = {nullptr, box, a, &a->world_transform, -1, -1};
  CollisionObjectRef ref_b = {nullptr, box, b, &b->world_transform, -1, -1};
  // The manifold has b as body 0, so the result's sides are exchanged when stored.
  ContactManifold* manifold = phys_get_new_manifold(dispatcher, b, a);
  // The result is built with a as its first side, opposite to the manifold. The identifiers set
  // for a, 2 and 7, must therefore end up as part1 and index1.
  ManifoldResult result(&ref_a, &ref_b);
  result.manifold = manifold;
  result.set_identifiers_a(2, 7);
  result.set_identifiers_b(-1, 3);
  g_added = {};
  phys_contact_added_callback = record_added;

  const Vector3 up = v3(0, 0, 1);
  // The given point lies on a's partner b. The point on a is found by going along the normal by
  // the distance: 0.5 − 0.01 = 0.49. Relative to a, whose origin is at z = 1, the given point is
  // at 0.5 − 1 = −0.5.
  result.add_contact_point(up, v3(0.3f, 0.3f, 0.5f), -0.01f);
  ASSERT_EQ(manifold->point_count, 1);
  ManifoldPoint& first = manifold->points[0];
  EXPECT_EQ(first.combined_friction, 10.0f);
  EXPECT_EQ(first.part0, -1);
  EXPECT_EQ(first.index0, 3);
  EXPECT_EQ(first.part1, 2);
  EXPECT_EQ(first.index1, 7);
  // Local point A belongs to body 0 (b), found from the point on A.
  EXPECT_TRUE(near3(first.local_point_a, v3(0.3f, 0.3f, 0.49f), 1e-6f));
  EXPECT_TRUE(near3(first.local_point_b, v3(0.3f, 0.3f, -0.5f), 1e-6f));
  EXPECT_EQ(g_added.count, 0) << "neither object asks for the callback";

  // Stands for what a solver would have stored. A matching contact has to take over these impulses
  // while its distance is replaced.
  first.applied_impulse = 5.0f;
  first.applied_lateral_impulse = 1.5f;
  // The flag is set on one object only, and that is enough for the callback.
  a->collision_flags |= kCollisionFlagContactCallback;
  result.add_contact_point(up, v3(0.301f, 0.3f, 0.5f), -0.012f);  // within the threshold: the same point
  ASSERT_EQ(manifold->point_count, 1);
  EXPECT_EQ(first.applied_impulse, 5.0f);
  EXPECT_EQ(first.applied_lateral_impulse, 1.5f);
  EXPECT_EQ(first.distance, -0.012f);
  // One call, not two: the first contact was added before the flag was set.
  EXPECT_EQ(g_added.count, 1);
  // The callback receives the sides in the manifold's order, so b comes first here as well.
  EXPECT_EQ(g_added.ref0, &ref_b);
  EXPECT_EQ(g_added.index0, 3);
  EXPECT_EQ(g_added.index1, 7);

  result.add_contact_point(up, v3(-0.3f, 0.3f, 0.5f), -0.01f);  // a new point
  ASSERT_EQ(manifold->point_count, 2);
  EXPECT_EQ(manifold->points[1].applied_impulse, 0.0f);
  result.add_contact_point(up, v3(0.3f, -0.3f, 0.5f), manifold->contact_breaking_threshold * 1.5f);
  EXPECT_EQ(manifold->point_count, 2) << "beyond the breaking threshold";

  // The callback is global and would otherwise still be in place for later tests in the same
  // process.
  phys_contact_added_callback = nullptr;
  phys_release_manifold(dispatcher, manifold);
}

TEST_F(DispatcherTest, ManifoldsBeyondThePoolComeFromTheHeapAndAreFreedOnTheirOwn) {
  auto* box = keep(new BoxShape(v3(0.5f, 0.5f, 0.5f)));
  CollisionObject* a = object(box, Transform{});
  CollisionObject* b = object(box, Transform{});
  ObjectPool& pool = dispatcher->configuration->manifold_pool;
  std::vector<ContactManifold*> live;
  // The bound is inclusive, so one manifold more than the pool can hold is requested; the last one
  // has to come from the heap.
  for (int i = 0; i <= kPoolBlockCount; ++i) live.push_back(phys_get_new_manifold(dispatcher, a, b));
  EXPECT_EQ(pool.free_count, 0);
  EXPECT_TRUE(phys_object_pool_owns(&pool, live[kPoolBlockCount - 1]));
  ContactManifold* extra = live.back();
  EXPECT_FALSE(phys_object_pool_owns(&pool, extra));
  EXPECT_EQ(extra->index, kPoolBlockCount);
  EXPECT_FLOAT_EQ(extra->contact_breaking_threshold, box->angular_motion_disc * 0.02f);

  // Releasing from the middle moves the last manifold into the gap.
  phys_release_manifold(dispatcher, live[10]);
  EXPECT_EQ(extra->index, 10);
  EXPECT_EQ(dispatcher->manifolds[10], extra);
  EXPECT_EQ(pool.free_count, 1);
  // Taken out of the local list as well, so that the final loop does not release it a second time.
  // The extra manifold is still last in this list, which pop_back relies on.
  live.erase(live.begin() + 10);
  phys_release_manifold(dispatcher, extra);  // the heap block is freed, not pooled
  EXPECT_EQ(pool.free_count, 1);
  live.pop_back();
  for (ContactManifold* m : live) phys_release_manifold(dispatcher, m);
  // Every pooled block has returned, whichever order the releases came in.
  EXPECT_EQ(pool.free_count, kPoolBlockCount);
}

TEST_F(DispatcherTest, ReleasingAPairGivesItsAlgorithmAndManifoldBack) {
  auto* box = keep(new BoxShape(v3(0.5f, 0.5f, 0.5f)));
  CollisionObject* a = object(box, make_transform(v3(0, 0, 0)));
  // The boxes overlap by 0.05, so the callback gives the pair an algorithm together with a
  // manifold.
  CollisionObject* b = object(box, make_transform(v3(0, 0, 0.95f)));
  OverlappingPair* p = pair(a, b);
  phys_near_callback(*p);
  ASSERT_NE(p->algorithm, nullptr);
  EXPECT_EQ(dispatcher->configuration->algorithm_pool.free_count, kPoolBlockCount - 1);
  EXPECT_EQ(dispatcher->manifolds.size(), 1);
  // Releasing through the pair also clears its pointer, so a later callback would not meet a freed
  // algorithm.
  phys_pair_release_algorithm(p);
  EXPECT_EQ(p->algorithm, nullptr);
  EXPECT_EQ(dispatcher->configuration->algorithm_pool.free_count, kPoolBlockCount);
  EXPECT_TRUE(dispatcher->manifolds.empty());
}

}  // namespace
