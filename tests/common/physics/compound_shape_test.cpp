/*
 * Checks what a compound shape derives from its children: the revision number, the bounds and
 * inertia, and the child index reported for a ray hit. The revision and ray tests run with and
 * without a child tree and expect the same results from both. After a removal, a helper walks the
 * children and compares each leaf with its child's position, because the two must stay in step
 * when the list changes.
 */
#include "common/physics/compound_shape.h"

#include <gtest/gtest.h>

#include "common/physics/aabb_tree.h"
#include "common/physics/collision_world.h"
#include "common/physics/convex_shapes.h"
#include "tests/common/physics/narrowphase_support.h"
#include "tests/common/physics/tree_checks.h"

namespace {

// Every child's tree leaf stands for the child's own index.
void expect_leaves_match_children(const CompoundShape& compound) {
  // A failed ASSERT in here returns only from this helper, and the calling test carries on.
  ASSERT_NE(compound.child_tree, nullptr);
  EXPECT_EQ(compound.child_tree->leaf_count, compound.children.size());
  for (int i = 0; i < compound.children.size(); ++i) {
    ASSERT_NE(compound.children[i].leaf, nullptr);
    // Removing a child can change the index of those that remain, so the number kept in a leaf has
    // to follow its child.
    EXPECT_EQ(phys_compound_leaf_child(compound.children[i].leaf), i);
  }
}

// The revision starts at 1 and each of the four adds raises it by one, giving 5.
TEST(CompoundShapeTest, RevisionCountsEveryChangeOfTheChildSet) {
  BoxShape a(v3(1, 1, 1));
  BoxShape b(v3(0.5f, 0.5f, 0.5f));
  for (bool with_tree : {false, true}) {
    SCOPED_TRACE(with_tree ? "with child tree" : "without child tree");
    CompoundShape compound(with_tree);
    EXPECT_EQ(compound.revision, 1);
    compound.add_child_shape(make_transform(v3(0, 0, 0)), &a);
    EXPECT_EQ(compound.revision, 2);
    compound.add_child_shape(make_transform(v3(5, 0, 0)), &b);
    compound.add_child_shape(make_transform(v3(-5, 0, 0)), &a);
    compound.add_child_shape(make_transform(v3(0, 7, 0)), &b);
    EXPECT_EQ(compound.revision, 5);

    // The shape present twice: once for the call, once per removed child.
    compound.remove_child_shape(&a);
    // 5 + 1 for the call + 2 for the two removed children = 8.
    EXPECT_EQ(compound.revision, 8);
    ASSERT_EQ(compound.children.size(), 2);
    for (const CompoundChild& child : compound.children) EXPECT_EQ(child.shape, &b);
    if (with_tree) expect_leaves_match_children(compound);
    // The box shrank to the two small boxes.
    EXPECT_TRUE(near3(compound.local_aabb_min, v3(-0.5f, -0.5f, -0.5f), 1e-6f));
    // The remaining boxes sit at (5, 0, 0) and (0, 7, 0) with half size 0.5, which gives 5.5, 7.5
    // and 0.5. The local box holds no margin.
    EXPECT_TRUE(near3(compound.local_aabb_max, v3(5.5f, 7.5f, 0.5f), 1e-6f));

    // A shape that is not a child still counts as a change.
    BoxShape absent(v3(1, 1, 1));
    compound.remove_child_shape(&absent);
    EXPECT_EQ(compound.revision, 9);
    EXPECT_EQ(compound.children.size(), 2);
  }
}

// With no children the bounds must still be a proper box around the origin, 0.02 to each side, and
// must not be inverted or infinite.
TEST(CompoundShapeTest, EmptyCompoundIsAMarginBoxAroundItsOrigin) {
  CompoundShape compound(true);
  Vector3 aabb_min, aabb_max;
  compound.get_aabb(make_transform(v3(3, -2, 1)), aabb_min, aabb_max);
  EXPECT_TRUE(near3(aabb_min, v3(3 - 0.02f, -2 - 0.02f, 1 - 0.02f), 1e-6f));
  EXPECT_TRUE(near3(aabb_max, v3(3 + 0.02f, -2 + 0.02f, 1 + 0.02f), 1e-6f));
  Vector3 inertia;
  compound.calculate_local_inertia(6.0f, inertia);
  // Inertia of a solid cube with edge 2 * 0.02 = 0.04: 6 / 12 * (0.0016 + 0.0016) = 0.0016 about
  // each axis.
  float expected = 6.0f / 12.0f * (2.0f * 0.04f * 0.04f);
  EXPECT_TRUE(near3(inertia, v3(expected, expected, expected), 1e-8f));
}

// The children cover x from -1 to 5 in the shape's own space. The quarter turn moves that range to
// y, and the margin widens it to -1.02 and 5.02.
TEST(CompoundShapeTest, BoxAndInertiaCoverAllChildrenWithTheMargin) {
  BoxShape box(v3(1, 1, 1));
  CompoundShape compound(false);
  compound.add_child_shape(make_transform(v3(0, 0, 0)), &box);
  compound.add_child_shape(make_transform(v3(4, 0, 0)), &box);
  Vector3 aabb_min, aabb_max;
  // A quarter turn about z at (10, 0, 0): x of the children becomes y.
  compound.get_aabb(make_transform(v3(10, 0, 0), v3(0, 0, 1), 1.5707964f), aabb_min, aabb_max);
  EXPECT_TRUE(near3(aabb_min, v3(10 - 1.02f, -1.02f, -1.02f), 1e-5f));
  EXPECT_TRUE(near3(aabb_max, v3(10 + 1.02f, 5.02f, 1.02f), 1e-5f));
  // The solid box 6.04 × 2.04 × 2.04.
  Vector3 inertia;
  compound.calculate_local_inertia(12.0f, inertia);
  // Full edge lengths with a margin at both ends: 6 + 0.04 along the row and 2 + 0.04 across it.
  // The box centre lies at (2, 0, 0), hence the 2.0 added to the half diagonal in the disc check.
  float lx = 6.04f, l = 2.04f;
  // A mass of 12 cancels the divisor 12 of the solid box formula, so each component is just the
  // sum of the two squared edges across its axis.
  EXPECT_TRUE(near3(inertia, v3(l * l + l * l, lx * lx + l * l, lx * lx + l * l), 1e-4f));
  // The disc holds the box about the shape's origin.
  EXPECT_NEAR(compound.angular_motion_disc, 0.5f * std::sqrt(lx * lx + 2 * l * l) + 2.0f, 1e-5f);
}

// Keeps the shape info of the nearest hit.
class ChildHitCollector : public RayResultCollector {
 public:
  // Each report overwrites the last, so the final info belongs to the nearest hit only if later
  // reports are nearer. Storing and returning the fraction gives the ray test the limit for that.
  // The info is copied out, so nothing points into the hit afterwards.
  float add_single_result(const RayHit& hit) override {
    ++calls;
    info = *hit.shape_info;
    closest_hit_fraction = hit.hit_fraction;
    return hit.hit_fraction;
  }

  int calls = 0;
  // Starts with part 0, while the test expects -1, so an info that was never filled in would be
  // noticed.
  RayHitShapeInfo info = {0, 0};
};

// The turn and the offset put child i at world (1, 1 + 2i, 0), so child 2 is centred at y = 5 and
// child 3 at y = 7.
TEST(CompoundShapeTest, RayHitOnAConvexChildReportsTheChildIndex) {
  BoxShape box(v3(0.5f, 0.5f, 0.5f));
  CollisionObject object;
  for (bool with_tree : {false, true}) {
    SCOPED_TRACE(with_tree ? "with child tree" : "without child tree");
    CompoundShape compound(with_tree);
    // Children 0 to 3 along local x at 0, 2, 4, 6.
    for (int i = 0; i < 4; ++i) compound.add_child_shape(make_transform(v3(2.0f * i, 0, 0)), &box);
    // Turned a quarter about z: local x runs along world y.
    Transform placed = make_transform(v3(1, 1, 0), v3(0, 0, 1), 1.5707964f);
    CollisionObjectRef ref;
    ref.shape = &compound;
    ref.object = &object;
    ref.world_transform = &placed;

    struct Case {
      const char* name;
      Vector3 from, to;
      int calls;  // at least
      int child;
      float fraction;
    };
    // Down onto child 2 the ray meets the top at z = 0.5 after 2.5 of 6 units. Along the row it
    // meets child 3 at y = 7.5 after 4.5 of 14. The last ray passes at y = 4, in the gap between
    // 3.5 and 4.5.
    const Case cases[] = {
        {"down onto child 2", v3(1, 5, 3), v3(1, 5, -3), 1, 2, 2.5f / 6.0f},
        {"along the row from the far end: the nearest child", v3(1, 12, 0), v3(1, -2, 0), 1, 3, 4.5f / 14.0f},
        {"between two children", v3(1, 4, 3), v3(1, 4, -3), 0, -1, 1.0f},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      ChildHitCollector collector;
      CollisionWorld::ray_test_single(make_transform(c.from), make_transform(c.to), ref, collector);
      if (c.calls == 0) {
        EXPECT_EQ(collector.calls, 0);
        continue;
      }
      // Only a lower bound, because a farther child may be reported before the nearest one.
      ASSERT_GE(collector.calls, c.calls);
      EXPECT_EQ(collector.info.shape_part, -1);
      // For a convex child, the child index travels in the triangle field and the part stays -1.
      EXPECT_EQ(collector.info.triangle_index, c.child);
      EXPECT_NEAR(collector.closest_hit_fraction, c.fraction, 1e-4f);
    }
  }
}

}  // namespace
