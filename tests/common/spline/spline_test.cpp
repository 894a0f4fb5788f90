/*
 * Checks the spline under the roads: its handles, evaluation, tangents, arc tables and the
 * conversion between parameter and length. The parameter runs from 0 to the number of points minus
 * one, with a whole number at each point. Data is built in a fixed order, which make_spline
 * follows: points and straight flags, then handles, then one arc table per segment, then the
 * lengths summed from the tables. A test that changes a point or a table afterwards rebuilds just
 * the stage it looks at.
 */
#include "common/spline/spline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <random>

namespace {

// On evenly spaced points in a line, a handle lies the chord length divided by this away from its
// point: a chord of 10 gives about 3.904.
constexpr float kHandleDivisor = 2.5614f;

// A spline through the positions with handles, every table (tolerance 0.001, no chord limit) and
// lengths built, as the road reader leaves it.
Spline make_spline(std::initializer_list<Vec2> positions, std::initializer_list<uint32_t> straight = {}) {
  Spline spline;
  for (Vec2 p : positions) spline.points.append(SplinePoint{{0, 0}, p, {0, 0}, 0});
  // The flag on point i makes the segment from i to i + 1 straight. It has to be set before
  // calchandles, which places the handles by it.
  for (uint32_t i : straight) spline.points[i].straight = 1;
  spline.calchandles();
  // Written as i + 1 < size because size is unsigned: size - 1 would wrap around on an empty
  // spline.
  for (uint32_t i = 0; i + 1 < spline.points.size; ++i) spline.buildarctable(i, 0.001f, 0);
  spline.calclengths();
  return spline;
}

float dist(Vec2 a, Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Compares each coordinate by itself; a tolerance of 0 demands equal values.
void expect_near(Vec2 actual, Vec2 expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
}

// With no points the result is the origin, and with one it is that point for any parameter.
// Neither has a direction, so the tangent is zero.
TEST(SplineEval, EmptyAndSinglePointFallBackToTheirPoints) {
  Spline empty;
  expect_near(empty.eval(0.5f), {0, 0});
  expect_near(empty.tangent(0.5f), {0, 0});
  Spline one = make_spline({{3, 4}});
  expect_near(one.eval(7), {3, 4});
  expect_near(one.tangent(0), {0, 0});
}

// The handles are spoiled after the build to show that two points ignore them. The tangent has
// unit length: (30, 40) / 50 = (0.6, 0.8). Two coincident points give a zero tangent instead of a
// division by zero.
TEST(SplineEval, TwoPointsFollowTheStraightLineWhateverTheHandles) {
  Spline spline = make_spline({{0, 0}, {30, 40}});
  spline.points[0].out_handle = {100, -100};
  spline.points[1].in_handle = {-50, 70};
  for (float t : {0.0f, 0.25f, 0.5f, 0.9f, 1.0f}) {
    expect_near(spline.eval(t), {30 * t, 40 * t});
    expect_near(spline.tangent(t), {0.6f, 0.8f});
  }
  Spline coincident = make_spline({{5, 5}, {5, 5}});
  expect_near(coincident.tangent(0.5f), {0, 0});
}

// Three points give parameters 0 to 2. Anything below, and NaN too, counts as 0, and anything
// above as 2.
TEST(SplineEval, ParametersOutsideTheSplineClampToItsEnds) {
  Spline spline = make_spline({{0, 0}, {10, 0}, {20, 10}});
  expect_near(spline.eval(-3), {0, 0});
  expect_near(spline.eval(NAN), {0, 0});
  expect_near(spline.eval(2), {20, 10});
  expect_near(spline.eval(9), {20, 10});
  // At the last point the tangent comes from the last in-handle.
  Vec2 end_dir = spline.tangent(2);
  Vec2 beyond = spline.tangent(5);
  expect_near(end_dir, beyond);
  EXPECT_NEAR(std::hypot(end_dir.x, end_dir.y), 1, 1e-5);
}

// The middle point's handles lie 10 / 2.5614 to either side of it, at about 6.096 and 13.904.
TEST(SplineHandles, CollinearEvenPointsGetHandlesOnTheLine) {
  Spline spline = make_spline({{0, 0}, {10, 0}, {20, 0}});
  const SplinePoint& middle = spline.points[1];
  expect_near(middle.in_handle, {10 - 10 / kHandleDivisor, 0});
  expect_near(middle.out_handle, {10 + 10 / kHandleDivisor, 0});
  // The end points mirror their only neighbour.
  expect_near(spline.points[0].out_handle, {10 / kHandleDivisor, 0});
  expect_near(spline.points[2].in_handle, {20 - 10 / kHandleDivisor, 0});
}

// The chords at the middle point are 100 and 10. The long one counts as at most 5 x 10 = 50, which
// puts its handle about 19.52 away instead of 39.04, so a short segment beside a long one does not
// get an outsized handle opposite its own.
TEST(SplineHandles, LongChordIsLimitedToFiveTimesTheShortOne) {
  Spline spline = make_spline({{-100, 0}, {0, 0}, {10, 0}});
  const SplinePoint& middle = spline.points[1];
  EXPECT_NEAR(dist(middle.in_handle, middle.position), 5 * 10 / kHandleDivisor, 1e-4);
  EXPECT_NEAR(dist(middle.out_handle, middle.position), 10 / kHandleDivisor, 1e-4);
}

// Both neighbours of the middle point are at the same place, so there is no direction between them
// to lay handles along.
TEST(SplineHandles, DoublingBackLeavesHandlesOnThePoint) {
  Spline spline = make_spline({{0, 0}, {10, 0}, {0, 0}});
  expect_near(spline.points[1].in_handle, {10, 0});
  expect_near(spline.points[1].out_handle, {10, 0});
}

// Segment 1 runs from (10, 10) to (30, 10), so its handles are at x = 16.67 and 23.33. With
// handles at the thirds a cubic moves evenly, which puts parameter 1.25 at x = 15.
TEST(SplineHandles, StraightSegmentIsAnEvenLineMetTangentially) {
  Spline spline = make_spline({{0, 0}, {10, 10}, {30, 10}, {40, 25}}, {1});
  // Handles at a third and two thirds of the chord: evaluation is even along it.
  expect_near(spline.points[1].out_handle, {10 + 20.0f / 3, 10});
  expect_near(spline.points[2].in_handle, {30 - 20.0f / 3, 10});
  expect_near(spline.eval(1.5f), {20, 10});
  expect_near(spline.eval(1.25f), {15, 10});
  // Both neighbours meet the straight with its direction.
  for (float joint : {1.0f, 2.0f}) {
    // Taken just beside the joint, where the neighbouring segment has already begun to curve,
    // hence the wider tolerance.
    expect_near(spline.tangent(joint - 1e-3f), {1, 0}, 1e-2f);
    expect_near(spline.tangent(joint + 1e-3f), {1, 0}, 1e-2f);
  }
}

// Even a flat segment gets at least three entries: start, middle and end. The t in a table runs
// from 0 to 1 within its own segment, while segment_start_lengths places the segments along the
// whole spline, here at 0 and 10.
TEST(SplineArcTable, StraightSegmentIsSplitOnceAndMeasuredExactly) {
  Spline spline = make_spline({{0, 0}, {10, 0}, {20, 0}});
  ASSERT_EQ(spline.arctables.size, 2u);
  for (const auto& table : spline.arctables) {
    EXPECT_GE(table.size, 3u);
    EXPECT_EQ(table[0].t, 0);
    EXPECT_EQ(table[0].length, 0);
    EXPECT_EQ(table[table.size - 1].t, 1);
  }
  EXPECT_NEAR(spline.total_length, 20, 1e-4);
  ASSERT_EQ(spline.segment_start_lengths.size, 2u);
  EXPECT_EQ(spline.segment_start_lengths[0], 0);
  EXPECT_NEAR(spline.segment_start_lengths[1], 10, 1e-4);
}

// An entry's length is the running sum of the chords between samples, so neighbouring entries
// differ by the distance between their points. The three sides of 40 add up to 120, which a curve
// through the same points has to exceed.
TEST(SplineArcTable, EntriesAscendAndLengthsFollowTheChords) {
  Spline spline = make_spline({{0, 0}, {40, 0}, {40, 40}, {0, 40}});
  for (const auto& table : spline.arctables) {
    ASSERT_GE(table.size, 3u);
    for (uint32_t j = 1; j < table.size; ++j) {
      EXPECT_GT(table[j].t, table[j - 1].t);
      EXPECT_NEAR(table[j].length - table[j - 1].length, dist(table[j].point, table[j - 1].point), 1e-3);
    }
  }
  // A curved road is longer than its chords.
  EXPECT_GT(spline.total_length, 120);
}

TEST(SplineArcTable, MaximumChordBoundsEverySample) {
  Spline spline = make_spline({{0, 0}, {100, 0}});
  // Replaces the table that make_spline built without a chord limit. The line is flat, so the
  // tolerance alone would not ask for pieces this short; a chord of 100 limited to 20 needs at
  // least five.
  spline.buildarctable(0, 0.06f, 20);
  const auto& table = spline.arctables[0];
  for (uint32_t j = 1; j < table.size; ++j) EXPECT_LE(dist(table[j].point, table[j - 1].point), 20);
}

TEST(SplineArcTable, SubdivisionStopsAtItsDepthBound) {
  // A tolerance nothing can meet splits every pair down to the bound.
  Spline spline = make_spline({{0, 0}, {10, 5}, {20, 0}});
  spline.buildarctable(0, -1, 0);
  // Each level doubles the number of pieces, and n pieces have n + 1 ends: a depth of 3 would give
  // 8 pieces and 9 entries.
  EXPECT_EQ(spline.arctables[0].size, (1u << kArcTableMaxDepth) + 1);
  // Points that are not numbers neither split forever nor crash.
  Spline broken = make_spline({{0, 0}, {NAN, 5}, {1e38f, -1e38f}});
  for (const auto& table : broken.arctables) EXPECT_LE(table.size, (1u << kArcTableMaxDepth) + 1);
}

// Moving point 3 affects the handles of points 2, 3 and 4, so recomputing that range, both ends
// included, has to give the same as recomputing all of them. The straight segment 3 starts at the
// moved point, which covers that case too. The tolerance is 0 because both calls should do the
// same arithmetic.
TEST(SplineHandles, AMovedPointChangesOnlyItsOwnAndItsNeighboursHandles) {
  Spline full = make_spline({{0, 0}, {30, 0}, {40, 30}, {80, 30}, {60, -20}, {20, -40}}, {3});
  Spline ranged = make_spline({{0, 0}, {30, 0}, {40, 30}, {80, 30}, {60, -20}, {20, -40}}, {3});
  for (Spline* s : {&full, &ranged}) s->points[3].position = {85, 45};
  full.calchandles();
  ranged.calchandles(2, 4);
  for (uint32_t i = 0; i < full.points.size; ++i) {
    expect_near(ranged.points[i].in_handle, full.points[i].in_handle, 0);
    expect_near(ranged.points[i].out_handle, full.points[i].out_handle, 0);
  }
  // Past the end is clamped.
  ranged.calchandles(4, 99);
  expect_near(ranged.points[5].in_handle, full.points[5].in_handle, 0);
}

// Four points give parameters 0 to 3. Lengths below 0 and beyond the total clamp to these ends, as
// do parameters outside the range, and NaN counts as the start. The ends are compared exactly,
// without a tolerance.
TEST(SplineArcLength, EndsAndOutsideValuesClamp) {
  Spline spline = make_spline({{0, 0}, {30, 0}, {40, 30}, {80, 30}});
  EXPECT_EQ(spline.arcval2t(0), 0);
  EXPECT_EQ(spline.arcval2t(-4), 0);
  EXPECT_EQ(spline.arcval2t(spline.total_length), 3);
  EXPECT_EQ(spline.arcval2t(spline.total_length + 50), 3);
  EXPECT_EQ(spline.t2arcval(0), 0);
  EXPECT_EQ(spline.t2arcval(-1), 0);
  EXPECT_EQ(spline.t2arcval(NAN), 0);
  EXPECT_EQ(spline.t2arcval(3), spline.total_length);
  EXPECT_EQ(spline.t2arcval(7), spline.total_length);
  EXPECT_NEAR(spline.t2arcval(1), spline.segment_start_lengths[1], 1e-4);
}

// The last parameter has to come out as exactly n - 1, even where rounding leaves the total
// slightly off the last segment's own end. The fixed seed repeats the same splines on each run,
// and the trial number tells which one failed.
TEST(SplineArcLength, TotalLengthGivesTheLastParameterOnRandomSplines) {
  // Summing the tables into the total rounds differently from a segment's start plus its length.
  std::mt19937 rng(29);
  std::uniform_real_distribution<float> coordinate(-500, 500);
  std::uniform_int_distribution<uint32_t> count(2, 24);
  for (int trial = 0; trial < 200; ++trial) {
    Spline spline;
    uint32_t n = count(rng);
    for (uint32_t i = 0; i < n; ++i) {
      // Values in braces are evaluated from left to right, so x is drawn before y and the sequence
      // does not depend on the compiler's choice of order.
      spline.points.append(SplinePoint{{0, 0}, {coordinate(rng), coordinate(rng)}, {0, 0}, 0});
    }
    spline.calchandles();
    for (uint32_t i = 0; i + 1 < n; ++i) spline.buildarctable(i, 0.001f, 0);
    spline.calclengths();
    ASSERT_EQ(spline.arcval2t(spline.total_length), float(n - 1)) << "trial " << trial;
  }
}

// Converts both ways, from parameter to length and back and the reverse. The step of 0.0625 is
// exact in binary, so t lands on every joint and on the end at 4; the 37 steps of length fall
// mostly between them.
TEST(SplineArcLength, RoundTripsWithinTheTableResolution) {
  Spline spline = make_spline({{0, 0}, {30, 0}, {40, 30}, {80, 30}, {60, -20}});
  for (float t = 0; t <= 4; t += 0.0625f) {
    EXPECT_NEAR(spline.arcval2t(spline.t2arcval(t)), t, 1e-3) << "t " << t;
  }
  for (float s = 0; s <= spline.total_length; s += spline.total_length / 37) {
    EXPECT_NEAR(spline.t2arcval(spline.arcval2t(s)), s, 1e-3) << "s " << s;
  }
}

// One point makes no segment, so there are no tables and both conversions return 0 for any input.
TEST(SplineArcLength, EmptySplineHasNoLength) {
  Spline spline = make_spline({{4, 4}});
  EXPECT_EQ(spline.arctables.size, 0u);
  EXPECT_EQ(spline.total_length, 0);
  EXPECT_EQ(spline.arcval2t(10), 0);
  EXPECT_EQ(spline.t2arcval(0.5f), 0);
}

}  // namespace
