/*
 * Checks oriented rectangles and the cubic envelope solver against values worked out beforehand.
 * make_rect builds a rectangle from centre, angle and half extents for the overlap tests;
 * expect_rect compares a computed one field by field, and holds tells whether a point lies inside.
 * The curve test uses holds on sampled points, so it checks containment as well as tightness.
 * Touching shapes count as overlapping, and NaN input must give no overlap.
 */
#include "common/geometry/rect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// u points along the angle and v is u turned a quarter counter-clockwise. box is the upright box
// around the turned rectangle: each axis adds its share of both half extents. At 45 degrees with
// half extents 0.7071, ex is 0.5 + 0.5 = 1, so the corners lie 1 from the centre.
OrientedRect make_rect(float cx, float cy, float angle, float hx, float hy) {
  OrientedRect r{};
  r.centre = {cx, cy};
  r.hx = hx;
  r.hy = hy;
  r.u = {std::cos(angle), std::sin(angle)};
  r.v = {-r.u.y, r.u.x};
  float ex = std::fabs(r.u.x) * hx + std::fabs(r.v.x) * hy;
  float ey = std::fabs(r.u.y) * hx + std::fabs(r.v.y) * hy;
  r.box = {cx - ex, cy - ey, cx + ex, cy + ey};
  return r;
}

// Whether p lies in r, allowing for rounding.
bool holds(const OrientedRect& r, Vec2 p) {
  Vec2 d = p - r.centre;
  // The offset from the centre is measured along u and v, which must have length 1 for the half
  // extents to be comparable. The slack also lets a rectangle with a half extent of 0 hold its own
  // points.
  return std::fabs(vec2_dot(d, r.u)) <= r.hx + 1e-4f && std::fabs(vec2_dot(d, r.v)) <= r.hy + 1e-4f;
}

// v is not passed in: it is expected to be u turned a quarter counter-clockwise, so a result with
// v flipped fails even though it covers the same area.
void expect_rect(const OrientedRect& r, Vec2 centre, float hx, float hy, Vec2 u, AxisBox box,
                 const char* what) {
  EXPECT_NEAR(r.centre.x, centre.x, 1e-5f) << what;
  EXPECT_NEAR(r.centre.y, centre.y, 1e-5f) << what;
  EXPECT_NEAR(r.hx, hx, 1e-5f) << what;
  EXPECT_NEAR(r.hy, hy, 1e-5f) << what;
  EXPECT_NEAR(r.u.x, u.x, 1e-6f) << what;
  EXPECT_NEAR(r.u.y, u.y, 1e-6f) << what;
  EXPECT_NEAR(r.v.x, -u.y, 1e-6f) << what;
  EXPECT_NEAR(r.v.y, u.x, 1e-6f) << what;
  EXPECT_NEAR(r.box.min_x, box.min_x, 1e-5f) << what;
  EXPECT_NEAR(r.box.min_y, box.min_y, 1e-5f) << what;
  EXPECT_NEAR(r.box.max_x, box.max_x, 1e-5f) << what;
  EXPECT_NEAR(r.box.max_y, box.max_y, 1e-5f) << what;
}

TEST(GeomEnvCubicSolve, ParameterAtAbscissa) {
  const CubicEnvelope hill = geom_env_make(0.34f, 0, 0.66f, 1, 1, 1);
  const CubicEnvelope ramp = geom_env_make(0.42f, 0, 0.58f, 1, 20, 3.5f);
  const CubicEnvelope linear = geom_env_make(1 / 3.0f, 1 / 3.0f, 2 / 3.0f, 2 / 3.0f, 4, 1);
  const CubicEnvelope flat_start = geom_env_make(0, 0, 1, 1, 1, 1);
  struct Case {
    const char* what;
    // Refers to the envelopes above, which have to outlive the table.
    const CubicEnvelope& envelope;
    float x, t;
  };
  // Inputs before the start or NaN give 0, and inputs at or past the width give 1. The ramp is 20
  // wide, so 5 is a quarter of the way, yet t is only 0.225: its first handle at 8.4 lies beyond a
  // third of the width, and x runs ahead of t.
  const Case cases[] = {
      // outside the curve's extent
      {"hill below 0", hill, -0.5f, 0},
      {"hill at NaN", hill, kNaN, 0},
      {"hill at its width", hill, 1, 1},
      {"hill past its width", hill, 7, 1},
      {"ramp past its width", ramp, 25, 1},
      // inner values, against roots solved to full precision
      {"hill at 0.5", hill, 0.5f, 0.5f},
      {"hill at 0.25", hill, 0.25f, 0.2481204f},
      {"hill at 0.1", hill, 0.1f, 0.0985732f},
      {"ramp at 5 of 20", ramp, 5, 0.2250652f},
      {"ramp at 17 of 20", ramp, 17, 0.8716233f},
      // the linear envelope maps x / width to itself
      {"linear at 1", linear, 1, 0.25f},
      {"linear at 3", linear, 3, 0.75f},
      // zero slope at the start: returned before any step divides by it
      {"flat start at 0", flat_start, 0, 0},
  };
  for (const Case& c : cases) EXPECT_NEAR(geom_env_cubic_solve(c.envelope, c.x), c.t, 2e-6f) << c.what;
}

TEST(GeomEnvCubicSolve, EnvelopeHoldsUnitsAndNormalisedPoints) {
  const CubicEnvelope ramp = geom_env_make(0.42f, 0, 0.58f, 1, 20, 3.5f);
  // Handles are given as fractions and stored scaled: 0.42 * 20 = 8.4 across and 1 * 3.5 = 3.5 up.
  EXPECT_FLOAT_EQ(ramp.x1, 8.4f);
  EXPECT_FLOAT_EQ(ramp.y1, 0);
  EXPECT_FLOAT_EQ(ramp.x2, 11.6f);
  EXPECT_FLOAT_EQ(ramp.y2, 3.5f);
  EXPECT_FLOAT_EQ(ramp.width, 20);
  EXPECT_FLOAT_EQ(ramp.height, 3.5f);
}

TEST(GeomEnvCubicSolve, WarnsOfAFlatSlope) {
  const CubicEnvelope flat_start = geom_env_make(0, 0, 1, 1, 1, 1);
  testing::internal::CaptureStdout();
  // This curve is x = 3t^2 - 2t^3, whose slope is 6t(1 - t). At t = 1e-4 that is 0.00059994, which
  // the searched text matches up to its last steady digit.
  geom_env_cubic_solve(flat_start, 1e-4f);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("env cubic current_slope: 0.0005999"),
            std::string::npos);

  const CubicEnvelope hill = geom_env_make(0.34f, 0, 0.66f, 1, 1, 1);
  testing::internal::CaptureStdout();
  // The hill's slope runs from 1.02 at its ends to 0.99 in the middle, never near 0, so the whole
  // sweep must print nothing.
  for (float x = 0; x <= 1; x += 0.01f) geom_env_cubic_solve(hill, x);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(GeomMinAreaRect, RectangleAroundPoints) {
  const float c30 = std::cos(0.5235988f), s30 = std::sin(0.5235988f);
  // corners of the rectangle centred at (2, 3), turned 30 degrees, half extents 2 and 1
  const Vec2 turned[] = {{2 + 2 * c30 - s30, 3 + 2 * s30 + c30},
                         {2 - 2 * c30 - s30, 3 - 2 * s30 + c30},
                         {2 - 2 * c30 + s30, 3 - 2 * s30 - c30},
                         {2 + 2 * c30 + s30, 3 + 2 * s30 - c30}};
  const Vec2 square[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  const Vec2 square_with_repeats[] = {{0, 0}, {0, 0}, {1, 0}, {1, 1}, {1, 1}, {0, 1}};
  const Vec2 one_point[] = {{3, 4}, {3, 4}, {3, 4}};
  struct Case {
    const char* what;
    const Vec2* points;
    uint32_t count;
    Vec2 centre;
    float hx, hy;
    Vec2 u;
    AxisBox box;
  };
  // Half extents of the upright box around the turned rectangle, about 2.232 by 1.866.
  const float ex = 2 * c30 + s30, ey = 2 * s30 + c30;
  // The edges of a rectangle tie for the smallest area, and the expected axes are those of the
  // first edge tried. For the unit square that edge runs from (0, 1) to (0, 0), hence u (0, -1).
  // In the turned case it is the short side, so hx is 1 and hy is 2.
  const Case cases[] = {
      // the first edge tried runs from the last point to the first: along the short side here
      {"turned rectangle", turned, 4, {2, 3}, 1, 2, {-s30, c30}, {2 - ex, 3 - ey, 2 + ex, 3 + ey}},
      {"unit square", square, 4, {0.5f, 0.5f}, 0.5f, 0.5f, {0, -1}, {0, 0, 1, 1}},
      // zero-length edges are skipped
      {"square with repeated corners",
       square_with_repeats,
       6,
       {0.5f, 0.5f},
       0.5f,
       0.5f,
       {0, -1},
       {0, 0, 1, 1}},
      // no edge of any length: a rectangle of no size at the point
      {"one point", one_point, 3, {3, 4}, 0, 0, {1, 0}, {3, 4, 3, 4}},
  };
  for (const Case& c : cases) {
    expect_rect(geom_min_area_rect(c.points, c.count), c.centre, c.hx, c.hy, c.u, c.box, c.what);
  }
}

TEST(GeomOverlap, OrientedRectangles) {
  const float quarter = 0.7853982f;
  const float half_diagonal = std::sqrt(0.5f);
  struct Case {
    const char* what;
    OrientedRect a, b;
    bool overlap;
  };
  // Squares turned by a quarter here reach 0.7071 along the diagonal from their centres. With
  // centres (1, 1) apart the distance is 1.414, equal to both reaches together, so they touch. At
  // (1.5, 1.5) it is 2.121 and they are apart, though their upright boxes share the range 0.5 to
  // 1.
  const Case cases[] = {
      {"one inside the other", make_rect(0, 0, 0.3f, 5, 3), make_rect(1, 1, 1.2f, 1, 0.5f), true},
      {"crossing bars", make_rect(0, 0, 0, 5, 0.5f), make_rect(0, 0, quarter * 2, 5, 0.5f), true},
      {"sharing an edge", make_rect(0.5f, 0.5f, 0, 0.5f, 0.5f), make_rect(1.5f, 0.5f, 0, 0.5f, 0.5f), true},
      {"turned, sharing an edge", make_rect(0, 0, quarter, half_diagonal, half_diagonal),
       make_rect(1, 1, quarter, half_diagonal, half_diagonal), true},
      {"touching at a corner", make_rect(0.5f, 0.5f, 0, 0.5f, 0.5f), make_rect(1.5f, 1.5f, 0, 0.5f, 0.5f),
       true},
      // the boxes overlap but a diagonal axis separates them
      {"apart along the diagonal", make_rect(0, 0, quarter, half_diagonal, half_diagonal),
       make_rect(1.5f, 1.5f, quarter, half_diagonal, half_diagonal), false},
      {"long bar past a turned square", make_rect(0, 0, 0.2f, 10, 0.5f), make_rect(3, 3, quarter, 1, 1),
       false},
      {"boxes apart", make_rect(0, 0, 0, 1, 1), make_rect(5, 0, 0, 1, 1), false},
      {"not a number", make_rect(0, 0, 0, 1, 1), make_rect(kNaN, 0, 0, 1, 1), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(geom_test_obb_overlap(c.a, c.b), c.overlap) << c.what;
    // The answer must not depend on which rectangle's axes are tried first.
    EXPECT_EQ(geom_test_obb_overlap(c.b, c.a), c.overlap) << c.what << ", swapped";
  }
}

TEST(GeomOverlap, BoxAndOrientedRectangle) {
  const float quarter = 0.7853982f;
  const float half_diagonal = std::sqrt(0.5f);
  const AxisBox unit{0, 0, 1, 1};
  struct Case {
    const char* what;
    AxisBox box;
    OrientedRect rect;
    bool overlap;
  };
  // Along the diagonal the unit box ends at 1.414. The turned square at 1.5 begins at 2.121 -
  // 0.707 = 1.414 and touches it; at 1.6 it begins at 1.556 and is apart, though its upright box
  // starts at 0.6.
  const Case cases[] = {
      {"rectangle inside", {-5, -5, 5, 5}, make_rect(1, 1, 0.4f, 1, 2), true},
      {"box inside", unit, make_rect(0.5f, 0.5f, 0.4f, 4, 3), true},
      {"corner meets corner", unit, make_rect(1.5f, 1.5f, quarter, half_diagonal, half_diagonal), true},
      {"sharing an edge", unit, make_rect(1.5f, 0.5f, 0, 0.5f, 0.5f), true},
      // the boxes overlap but the rectangle's axes separate them
      {"apart along the diagonal", unit, make_rect(1.6f, 1.6f, quarter, half_diagonal, half_diagonal), false},
      {"boxes apart", unit, make_rect(4, 0, 0.3f, 1, 1), false},
      {"box not a number", {kNaN, 0, 1, 1}, make_rect(0.5f, 0.5f, 0, 1, 1), false},
  };
  for (const Case& c : cases) EXPECT_EQ(geom_test_aabb_obb_overlap(c.box, c.rect), c.overlap) << c.what;
}

TEST(GeomCurveBoundingRect, HoldsTheCurvePlusMargin) {
  struct Case {
    const char* what;
    Vec2 p0, p1, p2, p3;
    float margin;
    Vec2 centre;
    float along, across;  // half extents along the chord and across it
  };
  // In the arch, the bulge of 2.25 gives an across extent of 2.25 / 2 + 0.5 = 1.625 and a centre
  // at 1.125. The overshoot follows x = 9t - 6t^2, which peaks at t 0.75 with 3.375, past its end
  // at 3.
  const Case cases[] = {
      // handles on the chord: chord length / 2 + m by m
      {"straight", {0, 0}, {3, 0}, {7, 0}, {10, 0}, 1, {5, 0}, 6, 1},
      {"straight, turned", {1, 1}, {4, 5}, {7, 9}, {7, 9}, 0.5f, {4, 5}, 5.5f, 0.5f},
      // a symmetric arch bulges 3/4 of its handle height: 2.25 above the chord
      {"symmetric arch", {0, 0}, {0, 3}, {10, 3}, {10, 0}, 0.5f, {5, 1.125f}, 5.5f, 1.625f},
      // an S bulges alike to both sides, 2 / sqrt(3) with these handles
      {"S curve", {0, 0}, {3, 4}, {7, -4}, {10, 0}, 0, {5, 0}, 5, 1.1547005f},
      // the slope is linear here (its square term is 0): the curve overshoots its end to 3.375
      {"overshoot", {0, 0}, {3, 0}, {4, 0}, {3, 0}, 0, {1.6875f, 0}, 1.6875f, 0},
      // no chord: measured along +x
      {"loop", {2, 2}, {6, 2}, {6, 6}, {2, 2}, 0, {3.5f, 2 + 8 / 9.0f}, 1.5f, 8 / 9.0f},
  };
  for (const Case& c : cases) {
    OrientedRect r = geom_curve_bounding_rect(c.p0, c.p1, c.p2, c.p3, c.margin);
    EXPECT_NEAR(r.centre.x, c.centre.x, 1e-4f) << c.what;
    EXPECT_NEAR(r.centre.y, c.centre.y, 1e-4f) << c.what;
    Vec2 chord = c.p3 - c.p0;
    // The loop ends where it starts, so +x stands in for the missing direction.
    if (vec2_dot(chord, chord) == 0) chord = {1, 0};
    // The result may carry the chord's direction in u or in v, so the axis closer to the chord
    // picks which half extent is compared with along.
    bool along_is_u = std::fabs(vec2_dot(r.u, chord)) >= std::fabs(vec2_dot(r.v, chord));
    EXPECT_NEAR(along_is_u ? r.hx : r.hy, c.along, 1e-4f) << c.what;
    EXPECT_NEAR(along_is_u ? r.hy : r.hx, c.across, 1e-4f) << c.what;
    for (int i = 0; i <= 100; ++i) {
      float t = i / 100.0f, s = 1 - t;
      // Evaluates the curve directly from its four points, independently of how the rectangle
      // found its extremes.
      Vec2 p = c.p0 * (s * s * s) + c.p1 * (3 * s * s * t) + c.p2 * (3 * s * t * t) + c.p3 * (t * t * t);
      EXPECT_TRUE(holds(r, p)) << c.what << " at t " << t;
    }
  }
}

}  // namespace
