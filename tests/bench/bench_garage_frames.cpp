// Garage frames at 1280x720 as the player gets them: the garage screen in the frame loop, with the
// multisampling and scene scale the game chooses for the renderer it finds (screen_quality.h), the
// camera turning once around the first car as a drag on the screen turns it. Each frame is the
// screen's update, its GL view's frame and the composite of its panels over it, handed to the window
// where a display is there (see bench_prepare_frame_game; else on the headless context, the label
// saying which) and finished on the GPU, on the loop's clock moved a frame of the garage's rate at a
// time. Reports the median and worst milliseconds of a frame, the frames drawn and the draw calls of
// one. Min, median and max of the repetitions.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/garage/garage_view_controller.h"
#include "app/player/td_fleet.h"
#include "app/player/td_player.h"
#include "app/shell/frame_loop.h"
#include "app/shell/screen_quality.h"
#include "platform/gl/gl_recorder.h"
#include "tests/support/bench_each_call.h"
#include "tests/support/bench_gl.h"
#include "tests/support/bench_root.h"
#include "ui/scroll_view.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kFrames = 120;
// The garage draws at half the display's 60 Hz.
constexpr double kGarageFrame = 1.0 / 30;
constexpr float kTurn = 6.2831853f;

double median_of(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void BM_GarageFrames(benchmark::State& state) {
  GlContext* context = bench_prepare_frame_game(kWidth, kHeight);
  if (!context) return state.SkipWithError("no GL context");
  BenchRoot root;
  TDFleet::installFleetForTesting();
  TDPlayer::currentPlayer().saveCareerMilestone("gotFunds");
  const ScreenQuality quality = screen_quality_apply(context, root.settings);
  state.SetLabel(std::string(bench_frame_context_kind(context)) + ", " +
                 (quality.multisample ? "4x multisampled" : "not multisampled") + ", scene at " +
                 std::to_string(quality.scene_scale));
  FrameLoop frames(context, root.loop);
  auto garage = std::make_shared<GarageViewController>(Json{{"race_options", {{"race_type", 8}}}});
  frames.setRootViewController(garage);
  // The screen's fades and the panel's slide.
  for (int frame = 0; frame < 60; ++frame) {
    root.loop.advance(kGarageFrame);
    frames.drawFrameIfNeeded();
  }
  ScrollView& drag = *garage->scrollView();
  const float points_per_frame = kTurn / GarageViewController::kRadiansPerPoint / kFrames;
  std::vector<double> millis;
  int drawn = 0;
  for (auto _ : state) {
    millis.clear();
    drawn = 0;
    for (int frame = 0; frame < kFrames; ++frame) {
      drag.setContentOffset({drag.contentOffset().x + points_per_frame, drag.contentOffset().y});
      const auto start = std::chrono::steady_clock::now();
      root.loop.advance(kGarageFrame);
      drawn += frames.drawFrameIfNeeded() ? 1 : 0;
      gl.Finish();
      millis.push_back(
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    state.SetIterationTime(median_of(millis) / 1000.0);
  }
  drag.setContentOffset({drag.contentOffset().x + points_per_frame, drag.contentOffset().y});
  gl_recorder_start();
  root.loop.advance(kGarageFrame);
  frames.drawFrameIfNeeded();
  gl_recorder_stop();
  frames.setRootViewController(nullptr);
  state.counters["frame_ms_median"] = median_of(millis);
  state.counters["frame_ms_worst"] = *std::max_element(millis.begin(), millis.end());
  state.counters["frames_drawn"] = drawn;
  state.counters["draws"] =
      static_cast<double>(gl_recorder_count(GlCall::DrawElements) + gl_recorder_count(GlCall::DrawArrays));
}
BENCHMARK(BM_GarageFrames)->Apply(bench_min_median_max)->UseManualTime()->Repetitions(3);

}  // namespace
