// The narrowphase runs for every pair in every step: none of its queries may touch the heap.

#include <gtest/gtest.h>

#include <cstddef>

#include "common/physics/box_box_detector.h"
#include "common/physics/contact_manifold.h"
#include "common/physics/convex_cast.h"
#include "tests/common/physics/allocation_counter.h"
#include "tests/common/physics/narrowphase_support.h"

namespace {

// Every query kind once: GJK apart and overlapping (through the penetration fallback) over boxes and
// point clouds, the box-box detector, a convex cast and a manifold update.
void run_queries(const BoxShape& box, const ConvexShape& cloud) {
  Transform apart = make_transform({3.0f, 0.5f, 0.0f}, {0.0f, 0.0f, 1.0f}, 0.4f);
  Transform overlapping = make_transform({0.5f, 0.2f, 0.1f}, {1.0f, 1.0f, 0.0f}, 0.3f);
  gjk_contacts(box, Transform{}, cloud, apart);
  gjk_contacts(cloud, Transform{}, box, overlapping);
  gjk_contacts(box, Transform{}, box, Transform{});

  BoxBoxDetector box_box(&box, &box);
  ClosestPointInput input;
  input.transform_b = overlapping;
  ContactRecorder recorder;
  box_box.get_closest_points(input, recorder);

  CastResult cast_result;
  ConvexCast cast = {phys_shared_simplex_solver(), &cloud, &box};
  phys_convex_cast_time_of_impact(cast, make_transform({0, 0, 10}), make_transform({0, 0, -10}), Transform{},
                                  Transform{}, cast_result);

  ContactManifold manifold;
  phys_manifold_init(&manifold, nullptr, nullptr, 0.05f);
  for (int i = 0; i < recorder.count; ++i) {
    ManifoldPoint point;
    point.local_point_a = point.world_point_a = recorder.contacts[i].point;
    point.local_point_b = point.world_point_b = recorder.contacts[i].point;
    point.normal_on_b = recorder.contacts[i].normal;
    phys_manifold_add_point(&manifold, point);
  }
  phys_manifold_refresh(&manifold, Transform{}, Transform{});
}

using NarrowphaseAllocation = NarrowphaseTest;

}  // namespace

TEST_F(NarrowphaseAllocation, QueriesAllocateNothing) {
  if (!DUSTREK_CAN_COUNT_ALLOCATIONS) GTEST_SKIP() << "allocations are counted through the sanitizer runtime";
  ASSERT_TRUE(allocation_counter::install());
  BoxShape box({1.0f, 0.5f, 0.8f});
  const Vector3 corners[8] = {{1, 1, 1},  {-1, 1, 1},  {1, -1, 1},  {-1, -1, 1},
                              {1, 1, -1}, {-1, 1, -1}, {1, -1, -1}, {-1, -1, -1}};
  ConvexPointShape cloud(corners, 8, static_cast<int>(sizeof(Vector3)));
  run_queries(box, cloud);  // first calls may set up module state (the max-dot routine)

  EXPECT_EQ(allocations_during([&] { run_queries(box, cloud); }), 0);
  // The counter does count: a heap block made here shows up.
  EXPECT_EQ(allocations_during([] {
              int* volatile block = new int(1);
              delete block;
            }),
            1);
}
