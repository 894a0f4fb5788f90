// A simulated 3-minute race on the bundle's default track, headless and not drawn: the harness's
// steering rule drives the fleet's fallback car along the road at full throttle, with the HUD, the
// timing and the sounds' bookkeeping on; a reported race is restarted at once. Reports the wall time
// of the whole race and the median and worst cost of one fixed step, and how many steps the car
// spent off the road while racing.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

#include "app/race_harness/race_harness.h"
#include "app/race_harness/race_script.h"
#include "common/gfx/shader_programs.h"
#include "common/race/race_state.h"
#include "common/race_misc/race_car.h"
#include "common/resources/game_resources.h"
#include "platform/gl/gl_context.h"
#include "tests/support/bundle_files.h"
#include "tests/support/headless_env.h"

namespace {

constexpr int kRaceSteps = 3 * 60 * 60;
constexpr const char* kScript = R"({"phases": [{"from": 0, "controller": {"analog": true, "gas": 1}}]})";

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
      const auto start = std::chrono::steady_clock::now();
      harness.run_frame();
      micros.push_back(
          std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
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
  std::sort(micros.begin(), micros.end());
  state.counters["race_ms"] = wall_ms;
  state.counters["median_step_us"] = micros[micros.size() / 2];
  state.counters["worst_step_us"] = micros.back();
  state.counters["races_reported"] = reports;
  state.counters["steps_off_road"] = off_road;
}
BENCHMARK(BM_RaceThreeMinutes)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
