// A simulated 3-minute race on the bundle's default track, headless and not drawn: the harness's
// steering rule drives the fleet's fallback car along the road at full throttle, with the HUD, the
// timing and the sounds' bookkeeping on; a reported race is restarted at once. Reports the wall time
// of the whole race, the median and worst CPU time of one fixed step (and which step was worst), and
// how many steps the car spent off the road while racing.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

#include "app/race_harness/race_harness.h"
#include "app/race_harness/race_script.h"
#include "common/gfx/shader_programs.h"
#include "common/race/race_state.h"
#include "common/race_car/race_car.h"
#include "common/resources/game_resources.h"
#include "platform/gl/gl_context.h"
#include "tests/support/bundle_files.h"
#include "tests/support/headless_env.h"

namespace {

constexpr int kRaceSteps = 3 * 60 * 60;
constexpr const char* kScript = R"({"phases": [{"from": 0, "controller": {"analog": true, "gas": 1}}]})";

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

std::shared_ptr<const Json> default_track() {
  return std::make_shared<const Json>(test_read_bundle_json("default_track.json"));
}

void BM_RaceThreeMinutes(benchmark::State& state) {
  if (!prepare_resources()) return state.SkipWithError("no headless GL context");
  const std::shared_ptr<const Json> track = default_track();
  std::string error;
  const std::optional<RaceScript> script = race_script_parse(kScript, error);
  if (!script) return state.SkipWithError(error.c_str());
  std::vector<double> micros;
  micros.reserve(kRaceSteps);
  double wall_ms = 0;
  int off_road = 0, reports = 0;
  for (auto _ : state) {
    micros.clear();
    RaceHarness harness(track, *script);
    if (!harness.prepared()) return state.SkipWithError("the default track was refused");
    const auto race_start = std::chrono::steady_clock::now();
    for (int step = 0; step < kRaceSteps; ++step) {
      const double start = thread_cpu_micros();
      harness.run_frame();
      micros.push_back(thread_cpu_micros() - start);
      if (race_state.state_code == RACE_RUNNING && !race_state.cars[0]->road_surface[0]) ++off_road;
      if (race_state.state_code == RACE_REPORTED) {
        ++reports;
        harness.restart();
      }
    }
    wall_ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - race_start).count();
    state.PauseTiming();
    harness.finish();
    state.ResumeTiming();
  }
  state.counters["worst_step_index"] =
      static_cast<double>(std::max_element(micros.begin(), micros.end()) - micros.begin());
  std::sort(micros.begin(), micros.end());
  state.counters["race_ms"] = wall_ms;
  state.counters["median_step_us"] = micros[micros.size() / 2];
  state.counters["worst_step_us"] = micros.back();
  state.counters["races_reported"] = reports;
  state.counters["steps_off_road"] = off_road;
}
BENCHMARK(BM_RaceThreeMinutes)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
