/*
 * Holds the harness's own number and pose-line writers to the exact bytes that printf produces.
 * One pair of helpers renders a double both ways, and the first test compares them over
 * hand-picked edge values and a seeded random stream. The second test does the same for whole
 * lines, building the expected text from the equivalent format string.
 */
#include "app/race_harness/race_pose_line.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "app/race_harness/race_harness.h"

namespace {

std::string printed_hex(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%a", value);
  return text;
}

// The string is built from the returned length, so a wrong length fails the comparison just as a
// wrong digit does.
std::string written_hex(double value) {
  char text[64];
  return std::string(text, race_write_hex_double(text, value));
}

// Copying the bytes is the defined way to reinterpret them, and it reaches subnormals and NaN
// patterns that are awkward to write as literals.
double from_bits(uint64_t bits) {
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

}  // namespace

TEST(RacePoseLine, AHexadecimalDoubleReadsAsPrintfWritesIt) {
  const double edges[] = {0.0,
                          -0.0,
                          1.0,
                          -1.5,
                          0.1,
                          3.0,
                          1e-300,
                          DBL_MIN,
                          DBL_TRUE_MIN,
                          from_bits(0x0008000000000000u),
                          from_bits(0x000fffffffffffffu),
                          DBL_MAX,
                          static_cast<double>(FLT_MIN),
                          static_cast<double>(std::numeric_limits<float>::denorm_min()),
                          static_cast<double>(-0.1f),
                          std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity(),
                          std::numeric_limits<double>::quiet_NaN(),
                          -std::numeric_limits<double>::quiet_NaN()};
  for (const double value : edges) EXPECT_EQ(written_hex(value), printed_hex(value)) << printed_hex(value);
  // A fixed seed gives the same 20000 patterns on each run, so a failure can be repeated.
  std::mt19937_64 random(114);
  for (int i = 0; i < 20000; ++i) {
    const double value = from_bits(random());
    ASSERT_EQ(written_hex(value), printed_hex(value));
    // A value widened from float has at most 23 significant fraction bits, so the low 29 of the
    // double's 52 are zero. This exercises the dropping of trailing zero digits, which random
    // doubles rarely do.
    const double single = static_cast<double>(static_cast<float>(value));
    ASSERT_EQ(written_hex(single), printed_hex(single));
  }
}

TEST(RacePoseLine, APoseLineHasTheBytesOfItsPrintfFormat) {
  // An all-zero sample, an ordinary one with a negative zero, and one with extremes: the lowest
  // int, a subnormal time and the largest float.
  const RaceHarnessSample samples[] = {
      {0, 0.0, 0.0f, false, {}, {}},
      {7,
       12.016666666666667,
       -3.25f,
       true,
       {1.5f, -200.125f, 0.1f, 0.0f},
       {0.0f, -0.0f, 0.70710677f, 0.70710677f}},
      {INT_MIN, -1e-310, FLT_MAX, true, {FLT_MIN, -FLT_TRUE_MIN, 1e30f, 0.0f}, {-1.0f, 1.0f, 0.5f, -0.5f}},
  };
  const size_t indices[] = {0, 12345, SIZE_MAX};
  for (int i = 0; i < 3; ++i) {
    const RaceHarnessSample& s = samples[i];
    char expected[kRacePoseLineCapacity];
    // The position's fourth component is not part of the line, while all four of the rotation are.
    // This format is the reference: a change to the line's layout has to be made here too.
    std::snprintf(expected, sizeof expected, "pose %zu %d %a %a %d %a %a %a %a %a %a %a\n", indices[i],
                  s.state, s.race_time, static_cast<double>(s.speed_kmh), s.on_road ? 1 : 0,
                  static_cast<double>(s.position.x), static_cast<double>(s.position.y),
                  static_cast<double>(s.position.z), static_cast<double>(s.rotation.x),
                  static_cast<double>(s.rotation.y), static_cast<double>(s.rotation.z),
                  static_cast<double>(s.rotation.w));
    char line[kRacePoseLineCapacity];
    EXPECT_EQ(std::string(line, race_pose_line(line, indices[i], s)), expected);
  }
}
