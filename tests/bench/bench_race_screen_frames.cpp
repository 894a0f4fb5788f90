// The race screen's frames of the bundle's default track at 1280x720 on the headless context, as the
// window's frame loop runs them: the screen's update (the engine's step), its GL view's drawing (the
// engine's render) and the compositing of the view layer over it, START pressed on the first frame's
// pre-race view and the gas held from the start. Beside
// bench_race_frames, which times the engine alone. Reports the mean and worst milliseconds of a frame
// (finished on the GPU) after the first, which prepares the race.

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <numeric>
#include <vector>

#include "app/player/td_fleet.h"
#include "app/race/race_view_controller.h"
#include "app/shell/frame_loop.h"
#include "common/gfx/gfx_state.h"
#include "common/resources/game_resources.h"
#include "platform/foundation/run_loop.h"
#include "tests/support/bench_gl.h"
#include "tests/support/headless_env.h"
#include "tests/support/player_world.h"
#include "tests/support/race_start.h"
#include "ui/ui_run_loop.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kFrames = 600;
constexpr double kRefresh = 1.0 / 60;

void BM_RaceScreenFramesDefaultTrack(benchmark::State& state) {
  test_setup_headless_environment();
  static GlContext* context = bench_create_gl_context(kWidth, kHeight);
  if (!context) return state.SkipWithError("no headless GL context");
  static const bool resources = [] {
    gfx_set_viewport(kWidth, kHeight, 1);
    res_load_game_resources();
    return true;
  }();
  (void)resources;
  // The loop's clock moves a refresh per frame, as the display would pace it.
  RunLoop loop;
  loop.useManualClock(100.0);
  ui_set_run_loop(&loop);
  std::vector<double> millis;
  {
    PlayerWorld world(loop);
    world.makePlayer();
    TDFleet::resetFleetForTesting();
    FrameLoop frames(context, loop);
    for (auto _ : state) {
      millis.clear();
      auto race = RaceViewController::create(
          {{"race_type", 2}, {"track_type", 1}, {"race_direction", 1}, {"data_file", "default_track.json"}});
      frames.setRootViewController(race);
      race->keyDown(SDL_SCANCODE_UP);
      for (int frame = 0; frame < kFrames; ++frame) {
        const auto start = std::chrono::steady_clock::now();
        // The display link's tick: the screen's update (the step) and its GL view's drawing.
        loop.advance(kRefresh);
        frames.drawFrameIfNeeded();
        // The first frame shows the pre-race view: START begins the countdown.
        if (frame == 0) press_start(*race);
        gl.Finish();
        const auto end = std::chrono::steady_clock::now();
        if (frame > 0) millis.push_back(std::chrono::duration<double, std::milli>(end - start).count());
      }
      state.PauseTiming();
      frames.setRootViewController(nullptr);
      race.reset();
      state.ResumeTiming();
    }
  }
  ui_set_run_loop(nullptr);
  state.counters["frame_ms_mean"] = std::accumulate(millis.begin(), millis.end(), 0.0) / millis.size();
  state.counters["frame_ms_worst"] = *std::max_element(millis.begin(), millis.end());
}
BENCHMARK(BM_RaceScreenFramesDefaultTrack)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
