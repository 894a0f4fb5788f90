// Race frames at 1280x720 as the game draws them and shows them: the race screen in the frame loop,
// each frame its update (the engine's step), its GL view's frame (with the multisampling the game
// chooses for the renderer it finds) and the composite of the screen's views over it, handed to the
// window where a display is there (see bench_prepare_frame_game; else on the headless context, the
// label saying which) and finished on the GPU, on the loop's clock moved a refresh per frame as the
// display would pace it.
// START is pressed on the pre-race view; the harness's steering rule drives every car along the road
// with the gas held up to 90 km/h. The bundle's default track, the editor-made large track (200
// segments, 2,000 objects, forest rows, painted ground) and the largest legal track (8,192 road
// points, 2,000 objects, forest over the whole area), with one player and with two on a split screen.
// A race of 600 frames per repetition reports the median, 95th percentile and worst wall time of a
// frame, the median CPU time of a frame (every thread of the process: the rasteriser's too, so the
// cores a frame keeps busy), and the draw calls of every frame (median and most, of the whole frame
// and of the race's own drawing without the views' quads). Min, median and max of the repetitions.
// DUSTREK_BENCH_RENDER_SCALE sets the player's scene scale ("fTorvandaRenderScale"), e.g. 1 for the
// full-scale frame the game draws on a GPU.

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/player/td_fleet.h"
#include "app/race/race_view_controller.h"
#include "app/shell/frame_loop.h"
#include "app/shell/screen_quality.h"
#include "app/shell/settings_keys.h"
#include "common/race/race_state.h"
#include "platform/foundation/run_loop.h"
#include "platform/gl/gl_recorder.h"
#include "tests/support/bench_drive.h"
#include "tests/support/bench_each_call.h"
#include "tests/support/bench_gl.h"
#include "tests/support/bundle_files.h"
#include "tests/support/editor_large_track.h"
#include "tests/support/player_world.h"
#include "tests/support/race_start.h"
#include "ui/ui_run_loop.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kFrames = 600;
constexpr double kRefresh = 1.0 / 60;
constexpr float kCruiseKmh = 90.0f;

// The race screen's start options. Arg 0: the track (0 the default track, 1 the editor-made large
// track, 2 the largest legal track); arg 1: the players.
Json race_options(int64_t track, int64_t players) {
  Json options = {{"race_type", players == 2 ? 11 : 2}, {"track_type", 1}, {"race_direction", 1}};
  switch (track) {
    case 1:
      options["track_data"] = test_editor_large_track_document();
      break;
    case 2:
      options["track_data"] = test_editor_largest_track_document();
      break;
    default:
      options["data_file"] = "default_track.json";
      break;
  }
  return options;
}

double process_cpu_ms() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) * 1e-6;
}

double percentile(std::vector<double> values, double fraction) {
  std::sort(values.begin(), values.end());
  const auto at = static_cast<size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
  return values[at];
}

struct FrameFigures {
  std::vector<double> wall_ms, cpu_ms, draws, race_draws;
};

void BM_RaceFrames(benchmark::State& state) {
  GlContext* context = bench_prepare_frame_game(kWidth, kHeight);
  if (!context) return state.SkipWithError("no GL context");
  const Json options = race_options(state.range(0), state.range(1));
  RunLoop loop;
  loop.useManualClock(100.0);
  ui_set_run_loop(&loop);
  FrameFigures figures;
  bool started = true;
  {
    PlayerWorld world(loop);
    world.makePlayer();
    world.settings->setInteger(0, "iTorvandaControlType");
    TDFleet::resetFleetForTesting();
    // The player's override of the scene scale, to compare the game's choice with another.
    if (const char* scale = std::getenv("DUSTREK_BENCH_RENDER_SCALE"))
      world.settings->setFloat(std::strtof(scale, nullptr), kRenderScaleSetting);
    const ScreenQuality quality = screen_quality_apply(context, *world.settings);
    state.SetLabel(std::string(bench_frame_context_kind(context)) + ", " +
                   (quality.multisample ? "4x multisampled" : "not multisampled") + ", scene at " +
                   std::to_string(quality.scene_scale));
    FrameLoop frames(context, loop);
    for (auto _ : state) {
      figures = FrameFigures{};
      auto race = RaceViewController::create(options);
      frames.setRootViewController(race);
      // The first frames show the pre-race view (and prepare the race): START begins the countdown.
      bool pressed = false;
      for (int frame = 0; frame < 10 && !(pressed = press_start(*race)); ++frame) {
        loop.advance(kRefresh);
        frames.drawFrameIfNeeded();
      }
      // A two-player race shows no view before its start: it starts as a view's START would start it.
      if (!pressed && race_state.track_loaded) {
        race->hideModalOverlay();
        race->startRace();
      }
      for (int frame = 0; frame < kFrames; ++frame) {
        if (race_state.track_loaded) bench_drive_cars(true, kCruiseKmh);
        const long quads = frames.compositor().stats().quads;
        gl_recorder_start();
        const double cpu = process_cpu_ms();
        const auto start = std::chrono::steady_clock::now();
        // The display link's tick: the screen's update (the step), then the frame with its GL view's.
        loop.advance(kRefresh);
        frames.drawFrameIfNeeded();
        gl.Finish();
        const auto end = std::chrono::steady_clock::now();
        figures.cpu_ms.push_back(process_cpu_ms() - cpu);
        gl_recorder_stop();
        figures.wall_ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        const auto draws = static_cast<double>(gl_recorder_count(GlCall::DrawElements) +
                                               gl_recorder_count(GlCall::DrawArrays));
        figures.draws.push_back(draws);
        figures.race_draws.push_back(draws - static_cast<double>(frames.compositor().stats().quads - quads));
      }
      started = race_state.state_code == RACE_RUNNING || race_state.state_code == RACE_FINISHED;
      state.PauseTiming();
      frames.setRootViewController(nullptr);
      race.reset();
      state.ResumeTiming();
      state.SetIterationTime(percentile(figures.wall_ms, 0.5) / 1000.0);
    }
  }
  ui_set_run_loop(nullptr);
  if (!started) return state.SkipWithError("the race did not run");
  state.counters["frame_ms_median"] = percentile(figures.wall_ms, 0.5);
  state.counters["frame_ms_p95"] = percentile(figures.wall_ms, 0.95);
  state.counters["frame_ms_worst"] = percentile(figures.wall_ms, 1);
  state.counters["frame_cpu_ms_median"] = percentile(figures.cpu_ms, 0.5);
  state.counters["draws_median"] = percentile(figures.draws, 0.5);
  state.counters["draws_most"] = percentile(figures.draws, 1);
  state.counters["race_draws_median"] = percentile(figures.race_draws, 0.5);
  state.counters["race_draws_most"] = percentile(figures.race_draws, 1);
}
BENCHMARK(BM_RaceFrames)
    ->ArgsProduct({{0, 1, 2}, {1, 2}})
    ->ArgNames({"track", "players"})
    ->Apply(bench_min_median_max)
    ->UseManualTime()
    ->Repetitions(3);

}  // namespace
