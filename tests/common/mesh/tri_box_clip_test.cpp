/*
 * Clips triangle lists against a box given by its size, its frame and the inverse of that frame,
 * then checks the triangles left in the clipper's output. Each test sets up a fresh Clipper and
 * passes world-space points. The output holds three vertices per triangle, with positions back in
 * world space and texture coordinates that run from 0 to 1 across the box.
 */
#include "common/mesh/tri_box_clip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

struct Clipper {
  Clipper() { tri_box_clip_init(&clip); }
  TriBoxClipper clip;
};

MicroVector<Point3> triangle(Point3 a, Point3 b, Point3 c) {
  MicroVector<Point3> list;
  list.append(a);
  list.append(b);
  list.append(c);
  return list;
}

// Sums the triangle areas in the xy plane and ignores z and winding. Overlapping triangles count
// twice, so a wrong fan shows up in the total. Writing i + 2 < size keeps the unsigned test right
// for an empty output.
float output_area(const TriBoxClipper& clip) {
  float area = 0;
  for (uint32_t i = 0; i + 2 < clip.output.size; i += 3) {
    const float* a = clip.output[i].position;
    const float* b = clip.output[i + 1].position;
    const float* c = clip.output[i + 2].position;
    area += std::fabs((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])) / 2;
  }
  return area;
}

}  // namespace

TEST(TriBoxClip, TriangleInsidePassesUnchangedWithCoordinatesAcrossTheBox) {
  Clipper c;
  MicroVector<Point3> list = triangle({-1, -1, 0.5f}, {1, -1, 0.5f}, {0, 1, 0.25f});
  const float size[2] = {4, 2.5f};
  tri_box_clip(&c.clip, &list, size, kIdentity, kIdentity);
  ASSERT_EQ(c.clip.output.size, 3u);
  EXPECT_EQ(c.clip.output[0].position[2], 0.5f);
  EXPECT_EQ(c.clip.output[2].position[1], 1.0f);
  // A coordinate is position / size + 0.5: x = -1 in a width of 4 gives 0.25, and y = -1 in a
  // height of 2.5 gives 0.1.
  EXPECT_FLOAT_EQ(c.clip.output[0].uv[0], -1.0f / 4 + 0.5f);
  EXPECT_FLOAT_EQ(c.clip.output[0].uv[1], -1.0f / 2.5f + 0.5f);
  EXPECT_FLOAT_EQ(c.clip.output[2].uv[1], 1.0f / 2.5f + 0.5f);
}

TEST(TriBoxClip, TriangleCoveringTheBoxBecomesItsFourCorners) {
  Clipper c;
  MicroVector<Point3> list = triangle({-10, -10, 0}, {30, -10, 0}, {-10, 30, 0});
  const float size[2] = {2, 2};
  tri_box_clip(&c.clip, &list, size, kIdentity, kIdentity);
  ASSERT_EQ(c.clip.output.size, 6u) << "a fan of two triangles";
  for (const ClipVertex& v : c.clip.output) {
    EXPECT_EQ(std::fabs(v.position[0]), 1.0f);
    EXPECT_EQ(std::fabs(v.position[1]), 1.0f);
    EXPECT_TRUE(v.uv[0] == 0.0f || v.uv[0] == 1.0f);
  }
  // The corner checks alone would also accept a fan that repeats a triangle or collapses one. The
  // area of 2 x 2 rules that out.
  EXPECT_FLOAT_EQ(output_area(c.clip), 4.0f);
}

TEST(TriBoxClip, RotatedBoxCutsAndMapsBackToTheWorld) {
  Clipper c;
  // Box of 2 x 2 centred at (5, 0), turned a quarter: local x runs along world y.
  const float frame[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 5, 0, 0, 1};
  // Takes the world point (5, 0) to local (0, 0), (9, 0) to (0, -4) and (5, 4) to (4, 0). Inside
  // the box that leaves local x 0 to 1 and y -1 to 0, a unit square made of two triangles, hence 6
  // vertices and an area of 1.
  const float inverse[16] = {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 5, 0, 1};
  // A corner triangle whose right angle sits at the box centre: one quarter of the box remains.
  MicroVector<Point3> list = triangle({5, 0, 0}, {9, 0, 0}, {5, 4, 0});
  const float size[2] = {2, 2};
  tri_box_clip(&c.clip, &list, size, frame, inverse);
  EXPECT_EQ(c.clip.output.size, 6u);
  EXPECT_FLOAT_EQ(output_area(c.clip), 1.0f);
  for (const ClipVertex& v : c.clip.output) {
    EXPECT_GE(v.position[0], 5.0f);
    EXPECT_LE(v.position[0], 6.0f);
    EXPECT_GE(v.position[1], 0.0f);
    EXPECT_LE(v.position[1], 1.0f);
  }
}

TEST(TriBoxClip, TrianglesBesideTheBoxAreSkippedBeforeAnyTransformation) {
  Clipper c;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Stands in for the inverse, so any vertex sent through it would turn into NaN. The triangle
  // starts at x = 5, while the box ends at x = 1.
  const float poisoned[16] = {nan, nan, nan, nan, nan, nan, nan, nan, nan, nan, nan, nan, nan, nan, nan, nan};
  MicroVector<Point3> list = triangle({5, -1, 0}, {7, 0, 0}, {6, 1, 0});
  const float size[2] = {2, 2};
  // A stale vertex, so that a size of 0 afterwards proves that the call cleared the output.
  c.clip.output.append({});
  tri_box_clip(&c.clip, &list, size, kIdentity, poisoned);
  EXPECT_EQ(c.clip.output.size, 0u) << "the previous output is replaced";
  MicroVector<Point3> empty;
  tri_box_clip(&c.clip, &empty, size, kIdentity, kIdentity);
  EXPECT_EQ(c.clip.output.size, 0u);
}
