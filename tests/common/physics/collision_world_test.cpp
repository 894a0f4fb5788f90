/*
 * Puts objects into a collision world and checks what rays report about them, how the object list
 * and the proxies follow adding and removing, and which boxes reach the broadphase. The fixture
 * owns objects, shapes and meshes, while the world and the global broadphase hold plain pointers
 * to them. A ray goes through the whole world or, with ray_test_single, against one object, and
 * hands its hits to a collector. The collector's closest fraction in turn limits what is still
 * tested. One collector supplies the hit point and normal, the recording one the number of calls
 * and the triangle data.
 */
#include "common/physics/collision_world.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "common/physics/broadphase.h"
#include "common/physics/concave_shapes.h"
#include "common/physics/convex_shapes.h"
#include "common/physics/indexed_triangle_mesh.h"
#include "common/physics/quantized_bvh.h"
#include "tests/common/physics/narrowphase_support.h"
#include "tests/common/physics/tree_checks.h"
#include "tests/common/physics/triangle_recorder.h"

namespace {

using Triangle = std::array<Vector3, 3>;

// Keeps every hit it is given; stops further tests after the first hit when asked to.
class RecordingCollector : public RayResultCollector {
 public:
  // The returned fraction becomes the limit for the tests that follow, so 0 ends the search. The
  // hit itself does not have to be closer than earlier ones to be recorded.
  float add_single_result(const RayHit& hit) override {
    ++calls;
    collision_object = hit.object;
    // The shape info may be null, so its presence is noted first. It is copied by value, so that a
    // test can read it once the ray test has returned.
    has_info = hit.shape_info != nullptr;
    if (has_info) info = *hit.shape_info;
    closest_hit_fraction = stop_after_first ? 0.0f : hit.hit_fraction;
    return closest_hit_fraction;
  }

  int calls = 0;
  bool has_info = false;
  RayHitShapeInfo info = {0, 0};
  bool stop_after_first = false;
};

class CollisionWorldTest : public ::testing::Test {
 protected:
  // The return value is not needed, because the tests reach the broadphase through the global
  // pointer.
  void SetUp() override { phys_broadphase_create(); }
  void TearDown() override {
    // The world is declared first and would be destroyed last, after the objects it points to.
    // Resetting it here ends it while the objects and the broadphase still exist.
    world.reset();
    phys_broadphase_destroy(phys_broadphase);
  }

  CollisionShape* keep(CollisionShape* shape) {
    // The fixture takes ownership, so shapes live until the test ends even after their object has
    // left the world.
    shapes.emplace_back(shape);
    return shape;
  }
  CollisionShape* box(float half) { return keep(new BoxShape(v3(half, half, half))); }
  // A mesh shape over the triangles, walked through a quantized tree or (without) one by one.
  CollisionShape* mesh(const std::vector<Triangle>& triangles, bool with_tree = true) {
    meshes.emplace_back(new IndexedTriangleMesh());
    // The plain pointer stays valid when the vector grows, since only the owning pointers are
    // moved.
    IndexedTriangleMesh* m = meshes.back().get();
    for (const Triangle& t : triangles) add_separate_triangle(*m, t[0], t[1], t[2]);
    QuantizedBvh* tree = nullptr;
    if (with_tree) {
      tree = new QuantizedBvh();
      // The tree stores coordinates quantized within these bounds, so mesh vertices have to lie
      // inside them; the widest mesh in these tests reaches 20.
      phys_optimized_bvh_build(tree, m, v3(-20, -20, -20), v3(20, 20, 20));
    }
    return keep(new BvhTriangleMeshShape(m, tree, with_tree));
  }
  // An object not yet in the world.
  CollisionObject* make(CollisionShape* shape, const Vector3& origin) {
    objects.emplace_back(new CollisionObject());
    CollisionObject* o = objects.back().get();
    o->set_collision_shape(shape);
    o->world_transform.origin = origin;
    return o;
  }
  CollisionObject* add(CollisionShape* shape, const Vector3& origin, uint16_t group = 1,
                       uint16_t mask = 0xFFFF) {
    CollisionObject* o = make(shape, origin);
    world->add_object(o, group, mask);
    return o;
  }

  std::unique_ptr<CollisionWorld> world = std::make_unique<CollisionWorld>();
  std::vector<std::unique_ptr<CollisionObject>> objects;
  std::vector<std::unique_ptr<CollisionShape>> shapes;
  std::vector<std::unique_ptr<IndexedTriangleMesh>> meshes;
};

TEST_F(CollisionWorldTest, AxisAlignedRaysFindTheBoxesTheyPass) {
  CollisionObject* on_x = add(box(1.0f), v3(5, 0, 0));
  CollisionObject* on_y = add(box(1.0f), v3(0, 5, 0));
  CollisionObject* on_z = add(box(1.0f), v3(0, 0, 5));
  struct Case {
    const char* name;
    Vector3 from, to;
    CollisionObject* hit;
    float fraction;
    Vector3 normal;
  };
  // The near face of a box centred at 5 is at 4, which gives 4 / 10 = 0.4. From z = 10 down to −10
  // the top at 6 is met after 4 of 20 units, or 0.2. The ray ending at 3.9 stops just before the
  // face.
  const Case cases[] = {
      {"along +x", v3(0, 0, 0), v3(10, 0, 0), on_x, 0.4f, v3(-1, 0, 0)},
      {"along +y", v3(0, 0, 0), v3(0, 10, 0), on_y, 0.4f, v3(0, -1, 0)},
      {"down z", v3(0, 0, 10), v3(0, 0, -10), on_z, 0.2f, v3(0, 0, 1)},
      {"along -x onto the far face", v3(10, 0.5f, -0.5f), v3(0, 0.5f, -0.5f), on_x, 0.4f, v3(1, 0, 0)},
      {"along x beside the box", v3(0, 3, 0), v3(10, 3, 0), nullptr, 1.0f, v3(0, 0, 0)},
      {"along x, stopping short", v3(0, 0, 0), v3(3.9f, 0, 0), nullptr, 1.0f, v3(0, 0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClosestRayCollector collector(c.from, c.to);
    world->ray_test(c.from, c.to, collector);
    // For a miss this expects null, and the fraction and normal must still have their starting
    // values of 1 and zero.
    EXPECT_EQ(collector.collision_object, c.hit);
    EXPECT_NEAR(collector.closest_hit_fraction, c.fraction, 1e-3f);
    EXPECT_TRUE(near3(collector.hit_normal, c.normal, 1e-3f));
    if (c.hit) {
      EXPECT_TRUE(near3(collector.hit_point, c.from + (c.to - c.from) * c.fraction, 1e-2f));
    }
  }
}

TEST_F(CollisionWorldTest, TriangleHitsFaceTheRayStartAndNeedTheRayToCrossThePlane) {
  // One triangle in the plane z = 0 of an object placed at x = 10; its normal is +z.
  CollisionObject* ground = add(mesh({{v3(0, 0, 0), v3(2, 0, 0), v3(0, 2, 0)}}), v3(10, 0, 0));
  struct Case {
    const char* name;
    Vector3 from, to;
    bool hit;
    float fraction;
    float normal_z;
  };
  // A hit needs the two ends strictly on opposite sides of the plane, so a ray that starts or ends
  // in it misses. From z = −1 to 3 the crossing is at 1 / 4 = 0.25 with the normal turned to −z,
  // towards the start. Points on an edge count as inside, such as local (1, 1) on the long edge.
  const Case cases[] = {
      {"from above", v3(10.5f, 0.5f, 1), v3(10.5f, 0.5f, -1), true, 0.5f, 1.0f},
      {"from behind", v3(10.5f, 0.5f, -1), v3(10.5f, 0.5f, 3), true, 0.25f, -1.0f},
      {"slanted from above", v3(10, 0, 2), v3(11, 1, -2), true, 0.5f, 1.0f},
      {"ends exactly in the plane", v3(10.5f, 0.5f, 1), v3(10.5f, 0.5f, 0), false, 1.0f, 0.0f},
      {"starts exactly in the plane", v3(10.5f, 0.5f, 0), v3(10.5f, 0.5f, -1), false, 1.0f, 0.0f},
      {"through an edge", v3(11, 0, 1), v3(11, 0, -1), true, 0.5f, 1.0f},
      {"through the long edge", v3(11, 1, 1), v3(11, 1, -1), true, 0.5f, 1.0f},
      {"beside the triangle", v3(11.5f, 1.5f, 1), v3(11.5f, 1.5f, -1), false, 1.0f, 0.0f},
      {"stays above", v3(10.5f, 0.5f, 2), v3(10.5f, 0.5f, 0.5f), false, 1.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingCollector collector;
    world->ray_test(c.from, c.to, collector);
    ASSERT_EQ(collector.calls, c.hit ? 1 : 0);
    if (!c.hit) continue;
    EXPECT_EQ(collector.collision_object, ground);
    EXPECT_FLOAT_EQ(collector.closest_hit_fraction, c.fraction);
    // The recording collector keeps no normal, so the same ray is cast again with one that does.
    ClosestRayCollector closest(c.from, c.to);
    world->ray_test(c.from, c.to, closest);
    EXPECT_TRUE(near3(closest.hit_normal, v3(0, 0, c.normal_z), 1e-6f));
    EXPECT_TRUE(collector.has_info);
    EXPECT_EQ(collector.info.shape_part, 0);
    EXPECT_EQ(collector.info.triangle_index, 0);
  }
}

TEST_F(CollisionWorldTest, TheNearerOfTwoTrianglesWinsWhateverTheWalkOrder) {
  const Triangle near_triangle = {v3(-1, -1, 1), v3(1, -1, 1), v3(0, 1, 1)};
  const Triangle far_triangle = {v3(-1, -1, 0), v3(1, -1, 0), v3(0, 1, 0)};
  struct Case {
    const char* name;
    bool near_first;
    bool with_tree;
  };
  const Case cases[] = {
      {"near first, tree", true, true},
      {"far first, tree", false, true},
      {"near first, one by one", true, false},
      {"far first, one by one", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Triangle> triangles = {near_triangle, far_triangle};
    // Exchanging the order also exchanges the indices, so the near triangle is number 1 when it
    // comes second.
    if (!c.near_first) std::swap(triangles[0], triangles[1]);
    CollisionObject* o = add(mesh(triangles, c.with_tree), v3(0, 0, 0));
    RecordingCollector collector;
    world->ray_test(v3(0, 0, 2), v3(0, 0, -1), collector);
    // The ray runs 3 units down from z = 2. It meets the near triangle after 1, a fraction of 1/3,
    // and would meet the far one after 2.
    EXPECT_FLOAT_EQ(collector.closest_hit_fraction, 1.0f / 3.0f);
    EXPECT_EQ(collector.info.triangle_index, c.near_first ? 0 : 1);
    // The cases share one world, so a mesh left in place would also be hit in the next case.
    world->remove_object(o);
  }
}

TEST_F(CollisionWorldTest, RaysTakeOnlyObjectsWhoseFiltersMatchBothWays) {
  struct Case {
    const char* name;
    uint16_t group, mask;
    bool hit;
  };
  // The race's rays: group 1, mask all but 4.
  const Case cases[] = {
      {"static object", 2, 0xFFFD, true},
      {"movable scenery", 1, 0xFFFF, true},
      {"car chassis", 4, 0xFFFB, false},
      {"object that refuses rays", 2, 0xFFFE, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CollisionObject* o = add(box(1.0f), v3(0, 0, 0), c.group, c.mask);
    ClosestRayCollector collector(v3(-5, 0.1f, 0.2f), v3(5, 0.1f, 0.2f));
    // With these values the static object passes, as 2 & 0xFFFB = 2 and 1 & 0xFFFD = 1. The
    // chassis fails on 4 & 0xFFFB = 0, and the last object on its own side with 1 & 0xFFFE = 0.
    collector.filter_group = 1;
    collector.filter_mask = 0xFFFB;
    world->ray_test(collector.ray_from, collector.ray_to, collector);
    EXPECT_EQ(collector.collision_object != nullptr, c.hit);
    world->remove_object(o);
  }
}

TEST_F(CollisionWorldTest, ClosestFractionZeroStopsAllFurtherTests) {
  for (float x : {2.0f, 5.0f, 8.0f}) add(box(1.0f), v3(x, 0, 0));
  // The ray crosses z = 0 at x = 5, inside this triangle, so the mesh is a fourth object that
  // could report a hit.
  add(mesh({{v3(-1, -1, 0), v3(20, -1, 0), v3(-1, 20, 0)}}), v3(0, 0, 0));
  RecordingCollector stops;
  stops.stop_after_first = true;
  world->ray_test(v3(0, 0, 0.5f), v3(10, 0, -0.5f), stops);
  EXPECT_EQ(stops.calls, 1);

  RecordingCollector already_zero;
  // A collector that starts at zero leaves no part of the ray to search, so no hit may be reported
  // at all.
  already_zero.closest_hit_fraction = 0.0f;
  world->ray_test(v3(0, 0, 0.5f), v3(10, 0, -0.5f), already_zero);
  EXPECT_EQ(already_zero.calls, 0);

  // Without the stop every object is tested and the nearest ends in the collector.
  RecordingCollector all;
  world->ray_test(v3(0, 0, 0.5f), v3(10, 0, -0.5f), all);
  // The exact number depends on the order in which objects are visited: once a near hit has
  // shortened the ray, those behind it report nothing. The nearest face is at x = 1, hence 1 / 10.
  EXPECT_GE(all.calls, 1);
  EXPECT_NEAR(all.closest_hit_fraction, 0.1f, 1e-3f);
}

TEST_F(CollisionWorldTest, RaysThatCannotHitLeaveTheCollectorUntouched) {
  struct Case {
    const char* name;
    bool with_objects;
    Vector3 from, to;
  };
  // The empty world has to come first, because objects added by the later cases stay in the world
  // until the test ends.
  const Case cases[] = {
      {"empty world", false, v3(-5, 0, 0), v3(5, 0, 0)},
      {"start = end on a box face", true, v3(-1, 0, 0), v3(-1, 0, 0)},
      {"start = end in a triangle", true, v3(5.5f, 0.5f, 0), v3(5.5f, 0.5f, 0)},
      {"NaN end", true, v3(5.5f, 0.5f, 1), v3(5.5f, std::numeric_limits<float>::quiet_NaN(), -1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.with_objects) {
      add(box(1.0f), v3(0, 0, 0));
      add(mesh({{v3(0, 0, 0), v3(2, 0, 0), v3(0, 2, 0)}}), v3(5, 0, 0));
    }
    ClosestRayCollector collector(c.from, c.to);
    world->ray_test(c.from, c.to, collector);
    EXPECT_EQ(collector.closest_hit_fraction, 1.0f);
    EXPECT_EQ(collector.collision_object, nullptr);
    // Point and normal must be untouched too, so that a NaN from the calculation cannot leak into
    // the result.
    EXPECT_TRUE(near3(collector.hit_normal, v3(0, 0, 0), 0.0f));
    EXPECT_TRUE(near3(collector.hit_point, v3(0, 0, 0), 0.0f));
    // The same for each object tested on its own, as the ground query does.
    Transform from, to;
    from.origin = c.from;
    to.origin = c.to;
    // This path bypasses the broadphase, so the shape tests have to turn down these rays by
    // themselves.
    for (CollisionObject* o : world->objects) {
      CollisionObjectRef ref;
      ref.shape = o->collision_shape;
      ref.object = o;
      ref.world_transform = &o->world_transform;
      RecordingCollector single;
      CollisionWorld::ray_test_single(from, to, ref, single);
      EXPECT_EQ(single.calls, 0);
    }
  }
}

TEST_F(CollisionWorldTest, ChildCollectorMarksConvexChildrenAndKeepsMeshTriangles) {
  CollisionObject* o = make(box(1.0f), v3(0, 0, 0));
  CollisionShape* child_mesh =
      mesh({{v3(0, 0, 0), v3(2, 0, 0), v3(0, 2, 0)}, {v3(0, 0, -3), v3(2, 0, -3), v3(0, 2, -3)}});
  struct Case {
    const char* name;
    CollisionShape* shape;
    int child;
    RayHitShapeInfo expected;
  };
  // A convex shape supplies no triangle data, so the child's number is reported with part −1. A
  // mesh supplies its own, which is passed on unchanged, and the child number 5 does not appear.
  const Case cases[] = {
      {"convex child", o->collision_shape, 3, {-1, 3}},
      {"mesh child", child_mesh, 5, {0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingCollector parent;
    // Wraps the parent and forwards the hits to it, adding the child's number where the hit has no
    // shape info.
    ChildRayCollector child(&parent, c.child);
    Transform from, to, placed;
    from.origin = v3(0.5f, 0.5f, -2);
    to.origin = v3(0.5f, 0.5f, -5);
    CollisionObjectRef ref;
    ref.shape = c.shape;
    ref.object = o;
    ref.world_transform = &placed;
    ref.index = c.child;
    // The default ray suits the mesh and would miss the box, which ends at z = −1, so the convex
    // case gets a ray through the centre.
    if (c.shape == o->collision_shape) {
      from.origin = v3(-5, 0, 0);
      to.origin = v3(5, 0, 0);
    }
    CollisionWorld::ray_test_single(from, to, ref, child);
    ASSERT_EQ(parent.calls, 1);
    EXPECT_TRUE(parent.has_info);
    EXPECT_EQ(parent.info.shape_part, c.expected.shape_part);
    EXPECT_EQ(parent.info.triangle_index, c.expected.triangle_index);
    // The parent's new limit must come back to the child collector, because the shape tests look
    // at the child's fraction.
    EXPECT_EQ(child.closest_hit_fraction, parent.closest_hit_fraction);
  }
}

TEST_F(CollisionWorldTest, ObjectListFollowsSerialsAndRemovalOfAMissingObjectKeepsIt) {
  CollisionObject* a = add(box(1.0f), v3(0, 0, 0));
  CollisionObject* b = add(box(1.0f), v3(1, 0, 0));
  CollisionObject* c = add(box(1.0f), v3(2, 0, 0));
  // Copies the list on each call, so it shows the state at that moment and can be compared with a
  // plain vector.
  auto list = [&] { return std::vector<CollisionObject*>(world->objects.begin(), world->objects.end()); };
  EXPECT_EQ(list(), (std::vector<CollisionObject*>{a, b, c}));
  world->remove_object(a);
  EXPECT_EQ(list(), (std::vector<CollisionObject*>{b, c}));
  EXPECT_EQ(a->broadphase_proxy, nullptr);
  world->add_object(a, 1, 0xFFFF);  // it keeps its serial, so its place
  EXPECT_EQ(list(), (std::vector<CollisionObject*>{a, b, c}));
  // The outer boxes meet at x = 1, so all three pairs exist again after a has returned.
  EXPECT_EQ(phys_pair_cache->entries.size(), 3);

  // An object with a proxy but not in the list: its proxy and pairs go, the list stays.
  CollisionObject* stray = make(box(1.0f), v3(1, 1, 0));
  // Registered behind the world's back. Its box, 0 to 2 on x and y, overlaps all three others and
  // adds three pairs.
  stray->broadphase_proxy =
      phys_broadphase_add_proxy(phys_broadphase, v3(0, 0, -1), v3(2, 2, 1), stray, 1, 0xFFFF);
  EXPECT_EQ(phys_pair_cache->entries.size(), 6);
  world->remove_object(stray);
  EXPECT_EQ(stray->broadphase_proxy, nullptr);
  EXPECT_EQ(phys_pair_cache->entries.size(), 3);
  EXPECT_EQ(list(), (std::vector<CollisionObject*>{a, b, c}));
  // The proxy's leaf must be gone as well, not just its pairs.
  EXPECT_EQ(checked_leaves(phys_broadphase->dynamic_tree).size(), 3u);
}

TEST_F(CollisionWorldTest, BoxUpdateGrowsByTheMarginAndReportsBrokenBoxes) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    int32_t flags;
    int32_t type;
    float half;
    Vector3 origin;
    Vector3 predicted;
    bool accepted;
    Vector3 expected_min, expected_max;
  };
  // Accepted boxes grow by 0.02 on each side, so the plain one at x = 1 reaches from −0.02 to 2.02
  // and ignores its prediction. The moving rigid body spans both positions, from 0 − 1.02 to 3 +
  // 1.02. The two boxes of half size 3e5 differ only in the static flag, and only the moving one
  // is refused.
  const Case cases[] = {
      {"plain object", 0, kCollisionObjectPlain, 1.0f, v3(1, 0, 0), v3(9, 9, 9), true,
       v3(-0.02f, -1.02f, -1.02f), v3(2.02f, 1.02f, 1.02f)},
      {"rigid body covers its step", 0, kCollisionObjectRigidBody, 1.0f, v3(0, 0, 0), v3(3, 0, 0), true,
       v3(-1.02f, -1.02f, -1.02f), v3(4.02f, 1.02f, 1.02f)},
      {"static rigid body ignores the step", kCollisionFlagStatic, kCollisionObjectRigidBody, 1.0f,
       v3(0, 0, 0), v3(3, 0, 0), true, v3(-1.02f, -1.02f, -1.02f), v3(1.02f, 1.02f, 1.02f)},
      {"NaN position", 0, kCollisionObjectPlain, 1.0f, v3(nan, 0, 0), v3(0, 0, 0), false, v3(-1, -1, -1),
       v3(1, 1, 1)},
      {"NaN prediction", 0, kCollisionObjectRigidBody, 1.0f, v3(0, 0, 0), v3(0, nan, 0), false,
       v3(-1, -1, -1), v3(1, 1, 1)},
      {"infinite position", 0, kCollisionObjectPlain, 1.0f, v3(0, 0, inf), v3(0, 0, 0), false, v3(-1, -1, -1),
       v3(1, 1, 1)},
      {"moving object a million wide", 0, kCollisionObjectPlain, 3e5f, v3(0, 0, 0), v3(0, 0, 0), false,
       v3(-3e5f, -3e5f, -3e5f), v3(3e5f, 3e5f, 3e5f)},
      {"static object a million wide", kCollisionFlagStatic, kCollisionObjectPlain, 3e5f, v3(0, 0, 0),
       v3(0, 0, 0), true, v3(-3e5f - 0.02f, -3e5f - 0.02f, -3e5f - 0.02f),
       v3(3e5f + 0.02f, 3e5f + 0.02f, 3e5f + 0.02f)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Added at the origin with default fields, so the proxy starts with the plain box. A refused
    // update has to leave exactly that box, without the margin.
    CollisionObject* o = add(box(c.half), v3(0, 0, 0));
    o->collision_flags = c.flags;
    // Setting the type by hand is enough to have the object treated as a rigid body, whose
    // predicted position then counts.
    o->internal_type = c.type;
    o->world_transform.origin = c.origin;
    o->interpolation_world_transform.origin = c.predicted;
    EXPECT_EQ(world->update_aabb(o), c.accepted);
    // The tolerance grows with the box, because floats near 3e5 are about 0.03 apart. The margin
    // of 0.02 is thus checked by the small boxes, not by the huge one.
    EXPECT_TRUE(near3(o->broadphase_proxy->aabb_min, c.expected_min, 1e-5f * c.half));
    EXPECT_TRUE(near3(o->broadphase_proxy->aabb_max, c.expected_max, 1e-5f * c.half));
    world->remove_object(o);
  }
}

}  // namespace
