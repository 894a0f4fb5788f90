// A simulated 3-minute two-player race (race type 11, both cars driven) on the bundle's default
// track, headless and not drawn, with the HUDs, the timing and the sounds' bookkeeping on:
//  - Driving: the harness's steering rule steers both cars along the road with the gas held up to
//    90 km/h (flat out the rule misses the line of the first jump and its landing wrecks the car,
//    which then stands for the rest of the race); both brake after the finish, and a reported race is
//    restarted at once.
//  - Pinned: a barn stands across the road just past the start, and both cars push against it at a
//    standstill with the gas held for the whole race.
// Each frame is one fixed step. The race runs three times and repeats itself exactly, so a step's
// cost is the least of its three CPU times: what other programs of a busy machine add to single steps
// (shared caches and cores) stays out. Reports the wall time of one race, the median and worst cost of
// a step (and which step was worst), how many steps cost over 300 µs, the worst step that finished a
// race, the worst single CPU time seen, the steps the cars spent off the road and the fastest car's
// top speed; min, median and max of five repetitions.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

#include "app/race_harness/race_harness.h"
#include "app/race_harness/race_script.h"
#include "common/gfx/shader_programs.h"
#include "common/race/race_state.h"
#include "common/race_car/race_car.h"
#include "common/resources/game_resources.h"
#include "common/road/road.h"
#include "common/road/road_json.h"
#include "common/track_document/scenery_blob.h"
#include "common/track_document/track_document.h"
#include "platform/gl/gl_context.h"
#include "tests/support/bench_drive.h"
#include "tests/support/bench_each_call.h"
#include "tests/support/bundle_files.h"
#include "tests/support/headless_env.h"

namespace {

constexpr int kRaceSteps = 3 * 60 * 60;
constexpr int kRunsPerStep = 3;
constexpr float kCruiseKmh = 90.0f;
constexpr double kSlowStepMicros = 300;
constexpr float kKmhPerStepSpeed = 216.0f;
constexpr const char* kDrivingScript = R"({"race_type": 11, "phases": [{"from": 0, "gas": 1}]})";
constexpr const char* kPinnedScript =
    R"({"race_type": 11, "steer": "script", "phases": [{"from": 0, "gas": 1}]})";

// The step cost is counted in this thread's CPU time, so that the other programs of a busy machine
// taking the core for a time slice do not show as slow steps.
double thread_cpu_micros() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) * 1e-3;
}

bool prepare_resources() {
  static bool ready = [] {
    test_setup_headless_environment();
    GlContext* context = gl_context_create_headless(320, 180);
    if (!context) return false;
    gfx_init(context);
    res_load_game_resources();
    return true;
  }();
  return ready;
}

// The default track with a barn across the race road 15 units past the start.
Json blocked_default_track() {
  Json document = test_read_bundle_json("default_track.json");
  Road road;
  road_load_json(*(*track_document_roads(document))[0], &road);
  const Vec2 start = road.eval(road.start);
  const Vec2 ahead = road.eval(road.start + 0.1f);
  road_destroy(&road);
  const float dx = ahead.x - start.x, dy = ahead.y - start.y;
  const float length = std::hypot(dx, dy);
  std::vector<SceneryRecord> records = track_document_scenery(document)->records;
  records.push_back(scenery_record_make("barn", start.x + 15 * dx / length, start.y + 15 * dy / length,
                                        std::atan2(dy, dx)));
  track_document_set_scenery(document, records);
  return document;
}

struct RaceRun {
  std::vector<double> step_micros;  // CPU time of each step
  std::vector<int> finishing_steps;
  double wall_ms = 0;
  int off_road = 0;
  float top_kmh = 0;
};

bool run_once(const std::shared_ptr<const Json>& track, const RaceScript& script, RaceRun& run) {
  RaceHarness harness(track, script);
  if (!harness.prepared()) return false;
  run.step_micros.reserve(kRaceSteps);
  const auto race_start = std::chrono::steady_clock::now();
  for (int step = 0; step < kRaceSteps; ++step) {
    bench_drive_cars(script.steer_along_road, kCruiseKmh);
    const double start = thread_cpu_micros();
    harness.run_frame();
    run.step_micros.push_back(thread_cpu_micros() - start);
    for (uint32_t slot = 0; slot < race_slot_count(); ++slot) {
      const RaceCar* car = race_state.cars[slot];
      if (race_state.state_code == RACE_RUNNING && !car->road_surface[0]) ++run.off_road;
      run.top_kmh = std::max(run.top_kmh, std::fabs(car->dynamics.speed) * kKmhPerStepSpeed);
    }
    if (race_state.state_code == RACE_REPORTED) {
      run.finishing_steps.push_back(step);
      harness.restart();
    }
  }
  run.wall_ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - race_start).count();
  return true;
}

void run_race(benchmark::State& state, const Json& document, const char* script_text) {
  if (!prepare_resources()) return state.SkipWithError("no headless GL context");
  const auto track = std::make_shared<const Json>(document);
  std::string error;
  const std::optional<RaceScript> script = race_script_parse(script_text, error);
  if (!script) return state.SkipWithError(error.c_str());
  RaceRun runs[kRunsPerStep];
  for (auto _ : state) {
    for (RaceRun& run : runs) {
      run = RaceRun{};
      if (!run_once(track, *script, run)) return state.SkipWithError("the track was refused");
    }
    state.SetIterationTime(runs[0].wall_ms / 1000.0);
  }
  std::vector<double> cost(kRaceSteps, std::numeric_limits<double>::max());
  double raw_worst = 0;
  for (const RaceRun& run : runs) {
    if (run.finishing_steps != runs[0].finishing_steps) return state.SkipWithError("the races differ");
    for (int step = 0; step < kRaceSteps; ++step) cost[step] = std::min(cost[step], run.step_micros[step]);
    raw_worst = std::max(raw_worst, *std::max_element(run.step_micros.begin(), run.step_micros.end()));
  }
  double finish_step_us = 0;
  for (int step : runs[0].finishing_steps) finish_step_us = std::max(finish_step_us, cost[step]);
  state.counters["worst_step_index"] =
      static_cast<double>(std::max_element(cost.begin(), cost.end()) - cost.begin());
  state.counters["steps_over_300us"] = static_cast<double>(
      std::count_if(cost.begin(), cost.end(), [](double us) { return us > kSlowStepMicros; }));
  state.counters["worst_finish_step_us"] = finish_step_us;
  state.counters["worst_single_step_us"] = raw_worst;
  std::sort(cost.begin(), cost.end());
  state.counters["race_ms"] = runs[0].wall_ms;
  state.counters["median_step_us"] = cost[cost.size() / 2];
  state.counters["worst_step_us"] = cost.back();
  state.counters["races_reported"] = static_cast<double>(runs[0].finishing_steps.size());
  state.counters["car_steps_off_road"] = runs[0].off_road;
  state.counters["top_kmh"] = runs[0].top_kmh;
}

void BM_RaceTwoCarsDriving(benchmark::State& state) {
  run_race(state, test_read_bundle_json("default_track.json"), kDrivingScript);
}
BENCHMARK(BM_RaceTwoCarsDriving)->Apply(bench_min_median_max)->UseManualTime()->Repetitions(5);

void BM_RaceTwoCarsPinned(benchmark::State& state) {
  run_race(state, blocked_default_track(), kPinnedScript);
}
BENCHMARK(BM_RaceTwoCarsPinned)->Apply(bench_min_median_max)->UseManualTime()->Repetitions(5);

}  // namespace
