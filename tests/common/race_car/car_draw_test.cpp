// Interpolating drawn rotations and the shadow casters of road lists.
#include "common/race_car/car_draw.h"

#include <gtest/gtest.h>

#include <cmath>

#include "common/mesh/shadow_volume.h"

namespace {

Quaternion about_z(float angle) { return phys_quaternion_from_axis_angle(Vector3{0, 0, 1}, angle); }

void expect_rotation(const Quaternion& q, const Quaternion& expected) {
  // q and -q are the same rotation.
  const float dot = q.x * expected.x + q.y * expected.y + q.z * expected.z + q.w * expected.w;
  // For unit quaternions the dot product is the cosine of half the angle between the rotations, so
  // this tolerance admits about 0.009 radians.
  EXPECT_NEAR(std::fabs(dot), 1.0f, 1e-5f);
}

TEST(RaceSlerp, EndsAreThePreviousAndTheCurrentRotation) {
  const Quaternion a = about_z(0.2f), b = about_z(1.4f);
  expect_rotation(race_slerp(a, b, 0), a);
  expect_rotation(race_slerp(a, b, 1), b);
  expect_rotation(race_slerp(a, b, 0.5f), about_z(0.8f));
}

TEST(RaceSlerp, OppositeSignsTakeTheShortWay) {
  const Quaternion a = about_z(0.1f);
  const Quaternion b = about_z(0.5f);
  // The same rotation as b, but its dot product with a is about -0.98 instead of 0.98. Blending
  // without flipping one sign would go the long way round and end half a turn away from 0.3.
  const Quaternion negated = {-b.x, -b.y, -b.z, -b.w};
  expect_rotation(race_slerp(a, negated, 0.5f), about_z(0.3f));
}

TEST(RaceSlerp, EqualRotationsBlendWithoutDividingByZero) {
  const Quaternion a = about_z(0.7f);
  const Quaternion q = race_slerp(a, a, 0.3f);
  EXPECT_FALSE(std::isnan(q.w));
  expect_rotation(q, a);
  // So close that the cosine between the two rounds to 1 in float, although they are not equal;
  // dividing by the sine of that angle would fail here too.
  const Quaternion near = about_z(0.7f + 1e-4f);
  expect_rotation(race_slerp(a, near, 0.5f), about_z(0.7f + 0.5e-4f));
}

// A strip of n vertices gives n - 2 triangles (6 give 4), a plain list n / 3 (6 give 2). An empty
// list must still return a caster, with zero triangles.
TEST(RaceShadowCaster, StripsGiveTwoTrianglesPerPairAfterTheFirst) {
  struct Case {
    uint32_t vertices;
    bool strip;
    int32_t triangles;
  } cases[] = {{4, true, 2}, {6, true, 4}, {6, false, 2}, {0, false, 0}};
  for (const Case& c : cases) {
    MicroVector<RoadVertex> list;
    for (uint32_t i = 0; i < c.vertices; ++i) {
      // Pairs across a strip running along y, each vertex at its own place.
      list.append(
          RoadVertex{{static_cast<float>(i % 2), static_cast<float>(i / 2), 0.5f * static_cast<float>(i)},
                     {0, 0, 1},
                     {0, 0},
                     {0, 0},
                     1});
    }
    ShadowCaster* caster = race_shadow_caster_from_list(list, c.strip);
    EXPECT_EQ(caster->triangle_count, c.triangles) << c.vertices << (c.strip ? " strip" : " list");
    // The test owns both the caster and the list's storage, and releases them for each case.
    mesh_free_shadow_caster(caster);
    list.destroy();
  }
}

}  // namespace
