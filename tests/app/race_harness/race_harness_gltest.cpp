// Whole races on the bundle's default track through the headless harness: a lap with its timing and
// sounds, the replay record against the chassis, and determinism within one process.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <nlohmann/json.hpp>

#include "app/race_harness/race_harness.h"
#include "app/race_harness/race_script.h"
#include "common/race/race_loop.h"
#include "common/race/race_state.h"
#include "common/race/race_timing.h"
#include "common/race/replay.h"
#include "common/sound/sound.h"
#include "tests/support/bundle_files.h"
#include "tests/support/game_resources_fixture.h"

namespace {

// Full gas from step 0 and no steering key, so the wheel follows the road by default. The frame
// limit is only a ceiling: the run is expected to end earlier, at the race report.
constexpr const char* kLapScript =
    R"({"max_frames": 6000, "phases": [{"from": 0, "controller": {"analog": true, "gas": 1}}]})";
// Steps are counted from 0, so sample 179 is the one that ends the countdown, and sample 180 is
// the first after it.
constexpr int kCountdownSteps = 180;

// Parses the file anew on each call, so no two runs in these tests share a track document.
std::shared_ptr<const Json> default_track() {
  return std::make_shared<const Json>(test_read_bundle_json("default_track.json"));
}

// Uses EXPECT because an ASSERT cannot return from a function with a result. A script that fails
// to parse marks the test as failed and yields a default RaceScript, so the caller still gets a
// usable object.
RaceScript script_of(const char* text) {
  std::string error;
  std::optional<RaceScript> script = race_script_parse(text, error);
  EXPECT_TRUE(script) << error;
  return script ? *script : RaceScript{};
}

// rfind with position 0 tests only the start of the string, so a name that appears inside a call's
// arguments is not counted. Prefixes that end in "(" also keep out longer names with the same
// beginning.
int count_of(const std::vector<std::string>& calls, const std::string& prefix) {
  return static_cast<int>(std::count_if(calls.begin(), calls.end(),
                                        [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
}

// Compares bytes, not values: 0.0 and -0.0 count as different, and equal NaN patterns as the same.
// Only position and rotation are looked at, so time, state and speed may differ unnoticed. The
// size check comes first because the loop indexes both runs by the length of the first.
bool same_poses(const RaceHarnessResult& a, const RaceHarnessResult& b) {
  if (a.samples.size() != b.samples.size()) return false;
  for (size_t i = 0; i < a.samples.size(); ++i) {
    const RaceHarnessSample &p = a.samples[i], &q = b.samples[i];
    if (std::memcmp(&p.position, &q.position, sizeof p.position) != 0 ||
        std::memcmp(&p.rotation, &q.rotation, sizeof p.rotation) != 0) {
      return false;
    }
  }
  return true;
}

// Runs one full lap for the whole suite and lets the tests read it through a static pointer. Tests
// must not change that result, since the others compare their own runs with it.
class RaceHarnessTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    test_load_game_resources();
    // The bank is global and has to be set before the lap below is run, because the effect counts
    // the tests read are taken during that run.
    sound_bank.sfx_volume = 1.0f;
    lap = new RaceHarnessResult(race_harness_run(default_track(), script_of(kLapScript)));
  }
  static void TearDownTestSuite() {
    delete lap;
    // Puts the global bank back to its defaults, so that later suites in the same process do not
    // inherit the volume set above.
    sound_bank = SoundBank{};
    test_release_game_resources();
  }
  static RaceHarnessResult* lap;
};
RaceHarnessResult* RaceHarnessTest::lap = nullptr;

TEST_F(RaceHarnessTest, ALapCountsDownStartsOncePassesEveryCheckpointInOrderAndReportsAValidRun) {
  ASSERT_TRUE(lap->prepared);
  ASSERT_TRUE(lap->reported);
  const std::vector<std::string>& calls = lap->calls;
  EXPECT_EQ(count_of(calls, "raceStarted"), 1);
  EXPECT_EQ(lap->effect_starts[SOUND_TIMER_TICK], 3u);
  EXPECT_EQ(lap->effect_starts[SOUND_START], 1u);
  for (int step = 0; step < kCountdownSteps; ++step) {
    ASSERT_EQ(lap->samples[step].race_time, 0.0) << step;
    // The state is the one after the step: samples 0 to 178 are in the countdown and sample 179 is
    // already running, while its race time is still 0.
    ASSERT_EQ(lap->samples[step].state, step + 1 < kCountdownSteps ? RACE_COUNTDOWN : RACE_RUNNING) << step;
  }
  std::vector<std::string> splits;
  for (const std::string& call : calls) {
    if (call.rfind("showSplit(", 0) == 0) splits.push_back(call);
  }
  // Must hold before the two elements are indexed below.
  ASSERT_EQ(splits.size(), 2u);
  // The closing parenthesis ties the match to the last three arguments. Between the two splits
  // only the middle one changes, from 0 to 1, which gives the order of the checkpoints.
  EXPECT_NE(splits[0].find(",0,0,3)"), std::string::npos) << splits[0];
  EXPECT_NE(splits[1].find(",0,1,3)"), std::string::npos) << splits[1];
  // Exactly one report is required here, which also guarantees that the search below finds a call
  // to dereference.
  ASSERT_EQ(count_of(calls, "raceFinished("), 1);
  const std::string& report = *std::find_if(
      calls.begin(), calls.end(), [](const std::string& c) { return c.rfind("raceFinished(", 0) == 0; });
  // Only the last argument is compared, a 1 for a valid run; the time in front of it is the next
  // test's concern.
  EXPECT_EQ(report.substr(report.size() - 3), ",1)") << report;
}

TEST_F(RaceHarnessTest, TheFinishTimeIsTheRaceTimeInHundredthsAndCoastingEndsBelowThreeKmh) {
  const std::vector<RaceHarnessSample>& samples = lap->samples;
  const auto finished = std::find_if(samples.begin(), samples.end(),
                                     [](const RaceHarnessSample& s) { return s.state == RACE_FINISHED; });
  ASSERT_NE(finished, samples.end());
  // The gate pass runs before the step adds its time: the time at the start of the finishing step.
  const int32_t finish = race_time_hundredths((finished - 1)->race_time);
  const auto report = std::find_if(lap->calls.begin(), lap->calls.end(),
                                   [](const std::string& c) { return c.rfind("raceFinished(", 0) == 0; });
  ASSERT_NE(report, lap->calls.end());
  // The comma after the number keeps a finish of 1234 from matching a report of 12345.
  EXPECT_EQ(report->rfind("raceFinished(" + std::to_string(finish) + ",", 0), 0u) << *report;
  // Stops one short of the end, because the last sample is the one in which the state has moved on
  // to reported.
  for (auto s = finished; s + 1 < samples.end(); ++s) EXPECT_EQ(s->state, RACE_FINISHED);
  EXPECT_EQ(samples.back().state, RACE_REPORTED);
  // The second last sample must still be at 3 km/h or more: a car that was already slower there
  // would mean the report came later than it was due. The absolute value covers a car rolling
  // backwards.
  EXPECT_GE(std::fabs((samples.end() - 2)->speed_kmh), 3.0f);
  for (auto s = samples.begin(); s < finished; ++s) {
    // Countdown samples are skipped, and the loop ends at the finish, so a car that leaves the
    // road while coasting does not fail the test.
    if (s->state == RACE_RUNNING) {
      ASSERT_TRUE(s->on_road) << "off the road at step " << (s - samples.begin());
    }
  }
}

TEST_F(RaceHarnessTest, TheReplayRecordSamplesTheChassisEveryTwentyStepsFromRaceTimeZero) {
  const MicroVector<ReplaySample> replay = replay_decode(lap->replay_record);
  // Keeps the loop below from passing on an empty or very short record.
  ASSERT_GT(replay.size, 10u);
  const size_t first_running = kCountdownSteps;  // the step after the countdown ended
  for (uint32_t i = 0; i < replay.size; ++i) {
    // Record sample i belongs to harness sample 180 + 20 * i, so sample 3 is compared with step
    // 240.
    const size_t step = first_running + 20 * i;
    ASSERT_LT(step, lap->samples.size());
    const Vector3& p = lap->samples[step].position;
    // The record keeps tenths of a metre on each axis.
    EXPECT_LT(std::fabs(replay[i].position.x - p.x), 0.1f) << "sample " << i;
    EXPECT_LT(std::fabs(replay[i].position.y - p.y), 0.1f) << "sample " << i;
    EXPECT_LT(std::fabs(replay[i].position.z - p.z), 0.1f) << "sample " << i;
  }
}

TEST_F(RaceHarnessTest, TheSameScriptRepeatsBitForBitAndOneChangedStepChangesTheRace) {
  // Runs in the same process after the suite's lap, so state left over from an earlier race would
  // show up as a difference.
  const RaceHarnessResult again = race_harness_run(default_track(), script_of(kLapScript));
  EXPECT_EQ(again.replay_record, lap->replay_record);
  EXPECT_EQ(again.calls, lap->calls);
  EXPECT_TRUE(same_poses(again, *lap));

  // The phase from step 400 is replaced at step 401, so the gas differs from the suite's lap in a
  // single step. Both the record and the poses must show it.
  const RaceHarnessResult changed =
      race_harness_run(default_track(), script_of(R"({"max_frames": 6000, "phases": [
          {"from": 0, "controller": {"analog": true, "gas": 1}},
          {"from": 400, "controller": {"analog": true, "gas": 0.2}},
          {"from": 401, "controller": {"analog": true, "gas": 1}}]})"));
  EXPECT_NE(changed.replay_record, lap->replay_record);
  EXPECT_FALSE(same_poses(changed, *lap));
}

TEST_F(RaceHarnessTest, ARepeatedRaceStartsOverFromTheGridAtEachReportUntilTheFramesRunOut) {
  const uint32_t lap_frames = lap->frames;
  // Room for three laps of the first one's length. With "repeat" the run goes on after a report
  // and ends at the frame limit instead.
  const std::string repeated = R"({"repeat": true, "max_frames": )" + std::to_string(3 * lap_frames) +
                               R"(, "phases": [{"from": 0, "controller": {"analog": true, "gas": 1}}]})";
  const RaceHarnessResult repeats = race_harness_run(default_track(), script_of(repeated.c_str()));
  EXPECT_TRUE(repeats.reported);
  EXPECT_EQ(repeats.frames, 3 * lap_frames);
  ASSERT_EQ(repeats.samples.size(), 3 * lap->samples.size());
  // The third lap has just as many frames as the first one needed, so its report is not insisted
  // on.
  EXPECT_GE(count_of(repeats.calls, "raceFinished("), 2);
  // The race after the first report counts down on the grid as the first one did.
  for (size_t i = 0; i < kCountdownSteps; ++i) {
    // The second race begins right after the first one's last sample, so its step i lies at the
    // lap's sample count plus i. The size check above keeps this index in range.
    const RaceHarnessSample &first = lap->samples[i], &again = repeats.samples[lap->samples.size() + i];
    ASSERT_EQ(again.race_time, 0.0) << i;
    ASSERT_EQ(std::memcmp(&again.position, &first.position, sizeof first.position), 0) << i;
  }
  EXPECT_EQ(repeats.samples[lap->samples.size() + kCountdownSteps + 1].state, RACE_RUNNING);
}

// A restart in the countdown or at speed (dust and skids under way, before any damage, which the car
// keeps) starts from exactly the state a fresh race starts from: one player on a controller, two
// players on the touch controls, the reference driver, and frames that are not whole steps.
TEST_F(RaceHarnessTest, ARestartedRaceRepeatsAFreshRaceBitForBit) {
  for (const char* text :
       {R"({"max_frames": 600, "phases": [{"from": 0, "controller": {"analog": true, "gas": 1}}]})",
        R"({"race_type": 11, "max_frames": 600, "phases": [{"from": 0, "gas": 1}]})",
        R"({"frame": 0.025, "max_frames": 400, "driver": "reference"})"}) {
    const RaceScript script = script_of(text);
    const RaceHarnessResult fresh = race_harness_run(default_track(), script);
    // At the default frame 91 falls inside the 180 steps of countdown and 300 well after it. With
    // frames of 0.025 s, one and a half times as long, they come to about 136 and 450 steps, again
    // one on each side.
    for (const uint32_t restart_after : {91u, 300u}) {
      RaceHarness harness(default_track(), script);
      for (uint32_t frame = 0; frame < restart_after; ++frame) harness.run_frame();
      harness.restart();
      for (uint32_t frame = 0; frame < fresh.frames; ++frame) harness.run_frame();
      RaceHarnessResult restarted = harness.finish();
      ASSERT_GE(restarted.samples.size(), fresh.samples.size()) << text;
      // The harness keeps the samples from before the restart, so only the tail as long as the
      // fresh run is compared: of 691 samples against 600 fresh ones, the first 91 go. The size
      // assertion above keeps the end of the erased range from lying before the beginning.
      restarted.samples.erase(restarted.samples.begin(), restarted.samples.end() - fresh.samples.size());
      EXPECT_TRUE(same_poses(restarted, fresh)) << text << " restarted after " << restart_after << " frames";
    }
  }
}

// An empty JSON object stands for a track that cannot be raced. The run must then end without a
// single sample and tell the reason through one failure call.
TEST_F(RaceHarnessTest, ATrackTheRaceRefusesIsReportedUnprepared) {
  const RaceHarnessResult refused =
      race_harness_run(std::make_shared<const Json>(Json::object()), script_of(kLapScript));
  EXPECT_FALSE(refused.prepared);
  EXPECT_TRUE(refused.samples.empty());
  EXPECT_EQ(count_of(refused.calls, "racePrepareFailed("), 1);
}

}  // namespace
