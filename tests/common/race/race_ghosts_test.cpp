/*
 * Checks how a ghost's pose is computed from its recorded samples at a given race time, and which
 * label file names are accepted. A playback test builds a ghost from a few samples in memory,
 * calls ghost_playback with a time in seconds, and reads the pose that the call writes back into
 * the car. No track or host is needed.
 */
#include "common/race/race_ghosts.h"

#include <gtest/gtest.h>

#include <cmath>

#include "common/race_car/race_car.h"

namespace {

ReplaySample sample(float x, float y, float z, Quaternion q = {0, 0, 0, 1}) { return {Vector3{x, y, z}, q}; }

// A ghost standing on its first sample. The list must not be empty, since that sample is read
// without a check.
struct Ghost {
  GhostCar car{};
  explicit Ghost(std::initializer_list<ReplaySample> samples, double factor = 1.0) {
    for (const ReplaySample& s : samples) car.samples.append(s);
    car.time_factor = factor;
    car.current_position = car.samples[0].position;
    car.current_rotation = car.samples[0].rotation;
  }
};

TEST(GhostPlayback, OneSampleHoldsStillTheWholeRace) {
  Ghost g({sample(5, 6, 1)});
  for (double t : {0.0, 0.2, 1.0, 100.0}) {
    ghost_playback(&g.car, t);
    EXPECT_FLOAT_EQ(g.car.current_position.x, 5);
    EXPECT_FLOAT_EQ(g.car.current_position.y, 6);
  }
}

TEST(GhostPlayback, SampleKStandsAtKThirdsOfASecondStretchedByTheFactor) {
  struct Case {
    double factor;
    int k;
  };
  // For factor 2 and k 3 the clock reads 3 x 20 / 60 x 2 = 2 s, where the ghost must stand on
  // sample 3, at x 12.
  for (const Case& c : {Case{1.0, 0}, Case{1.0, 2}, Case{1.0, 4}, Case{2.0, 3}}) {
    SCOPED_TRACE(c.k);
    Ghost g({sample(0, 0, 0), sample(3, 1, 0), sample(7, 4, 0), sample(12, 2, 0), sample(20, 0, 0),
             sample(21, 0, 0)},
            c.factor);
    // k x 20 steps of the race clock's 1/60 s.
    ghost_playback(&g.car, c.k * 20 * 0.01666666753590107 * c.factor);
    EXPECT_NEAR(g.car.current_position.x, g.car.samples[c.k].position.x, 1e-3f);
    EXPECT_NEAR(g.car.current_position.y, g.car.samples[c.k].position.y, 1e-3f);
  }
}

TEST(GhostPlayback, TheLastSampleEasesInAndThenHolds) {
  Ghost g({sample(0, 0, 0), sample(10, 0, 0), sample(20, 0, 0)});
  // From the last sample on, both following points clamp to it: the arrival tangent carries the ghost
  // on a little (20 + 5 (u - 2u^2 + u^3)) and it settles back onto the sample with no speed.
  ghost_playback(&g.car, 2.5 / 3.0);
  // Half way past the last sample u is 0.5: 20 + 5 (0.5 - 0.5 + 0.125) = 20.625.
  EXPECT_NEAR(g.car.current_position.x, 20.625f, 1e-3f);
  ghost_playback(&g.car, 2.999 / 3.0);
  EXPECT_NEAR(g.car.current_position.x, 20.0f, 1e-3f);
  const Vector3 last = g.car.current_position;
  ghost_playback(&g.car, 50.0);  // past the run nothing moves, the previous pose neither
  EXPECT_FLOAT_EQ(g.car.current_position.x, last.x);
}

TEST(GhostPlayback, OppositeQuaternionsDoNotSpin) {
  const float s = std::sqrt(0.5f);
  const Quaternion q{0, 0, s, s};
  const Quaternion minus_q{0, 0, -s, -s};  // the same rotation
  // The sign flips at each sample. Blending q with its negative component by component would pass
  // through zero half way and lose the rotation.
  Ghost g({sample(0, 0, 0, q), sample(1, 0, 0, minus_q), sample(2, 0, 0, q)});
  for (double u : {0.25, 0.5, 0.75}) {
    ghost_playback(&g.car, u / 3.0);
    const Quaternion& r = g.car.current_rotation;
    // The absolute value accepts either sign of the result, as both stand for the same rotation.
    const float dot = std::fabs(r.x * q.x + r.y * q.y + r.z * q.z + r.w * q.w);
    EXPECT_NEAR(dot, 1.0f, 1e-5f) << u;
  }
}

TEST(GhostLabel, OnlyOurTagNamesAreLoaded) {
  struct Case {
    const char* desc;
    bool usable;
  };
  // A usable name has the prefix, a tag and the .png ending. The refused rows include path
  // separators, dots in place of a tag, a flag suffix, an overlong name and a null pointer.
  const Case cases[] = {
      {"ghostlabel_PBpblbl.png", true}, {nullptr, false},
      {"PBpblbl.png", false},           {"ghostlabel_", false},
      {"ghostlabel_../x.png", false},   {"ghostlabel_a/b.png", false},
      {"ghostlabel_a\\b.png", false},   {"ghostlabel_a.png|L", false},
      {"ghostlabel_..png", false},      {"ghostlabel_aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa.png", false},
      {"ghostlabel_PB.plz", false},     {"ghostlabel_.png", false},
  };
  for (const Case& c : cases) EXPECT_EQ(ghost_label_usable(c.desc), c.usable) << (c.desc ? c.desc : "(null)");
}

}  // namespace
