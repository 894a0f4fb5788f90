#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/race_harness/race_script.h"
#include "app/race_harness/reference_driver.h"
#include "common/physics/linear_math.h"
#include "common/sound/sound.h"
#include "common/utils/json_fwd.h"

// A whole race without a screen: on the current (headless) GL context it prepares the race on a track,
// applies the controls, starts it and runs frames of the script's length, feeding the script's input
// before every fixed step, until the race is reported or the frames run out. Nothing is drawn.

// The chassis after one fixed step.
struct RaceHarnessSample {
  int32_t state;     // race state code after the step
  double race_time;  // seconds
  float speed_kmh;   // the car model's speed, signed
  bool on_road;      // a road's surface is under the car
  Vector3 position;
  Quaternion rotation;
};

struct RaceHarnessResult {
  bool prepared = false;
  bool reported = false;                            // raceFinished came
  uint32_t frames = 0;                              // frames run
  std::vector<std::string> calls;                   // every call to the race screen, in order
  std::vector<RaceHarnessSample> samples;           // one per fixed step from the start
  std::string replay_record;                        // of raceFinished
  int32_t finish_time = -1;                         // of raceFinished, hundredths; -1 without
  std::vector<int32_t> checkpoint_times;            // of raceFinished, hundredths
  float condition = 1;                              // the car's at the end: 1 new .. 0 wrecked
  uint32_t effect_starts[SOUND_EFFECT_COUNT] = {};  // effects started during the run
};

// The deterministic steering rule: toward a point about 12 m ahead along road 0 from the slot's car's
// road parameter; -1 full right .. 1 full left.
float race_harness_road_steering(uint32_t slot = 0);

class ScriptedRaceHost;

// One headless race, frame by frame: made, it prepares the race (the track must outlive it), applies
// the controls and starts; finish() unloads the race and hands over what was recorded.
class RaceHarness {
 public:
  RaceHarness(const std::shared_ptr<const Json>& track, const RaceScript& script);
  ~RaceHarness();
  RaceHarness(const RaceHarness&) = delete;
  RaceHarness& operator=(const RaceHarness&) = delete;

  bool prepared() const { return result_.prepared; }
  bool reported() const { return result_.reported; }
  uint32_t frames() const { return result_.frames; }
  // Runs one frame of the script's length.
  void run_frame();
  // Restarts the whole race at once (the hold-to-restart control); the script starts over.
  void restart();
  RaceHarnessResult finish();

 private:
  friend void race_harness_after_step(void* user);
  void feed_input();

  const RaceScript& script_;
  std::shared_ptr<ScriptedRaceHost> host_;
  std::optional<ReferenceDriver> driver_;  // with a script that asks for it
  RaceHarnessResult result_;
  uint32_t step_ = 0;  // fixed steps since the start
  uint32_t starts_before_[SOUND_EFFECT_COUNT] = {};
  bool finished_ = false;
};

// Runs the script's race on the track document until it is reported (with "repeat", every reported race
// starts over) or the frames run out. The race is unloaded afterwards; the launch resources stay.
RaceHarnessResult race_harness_run(const std::shared_ptr<const Json>& track, const RaceScript& script);
