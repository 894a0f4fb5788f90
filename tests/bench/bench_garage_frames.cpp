// Garage frames at 1280x720 into a 4x multisampled render target on the headless context, the camera
// turning once around the fleet's first car as a drag would turn it. Reports the mean and worst
// milliseconds of a frame (finished on the GPU, the multisample resolve included) and its draw calls.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <nlohmann/json.hpp>
#include <numeric>
#include <vector>

#include "app/player/td_fleet.h"
#include "common/garage/garage_scene.h"
#include "common/gfx/gfx_state.h"
#include "common/gfx/render_target.h"
#include "platform/gl/gl_recorder.h"
#include "tests/support/bench_gl.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kFrames = 120;

void draw_frame(RenderTarget& target, float angle) {
  target.bind();
  garage_turn_camera(angle);
  gl.ClearColor(0, 0, 0, 1);
  gfx_clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  garage_draw_scene();
  gfx_unbind_render_target();
}

void BM_GarageFrames(benchmark::State& state) {
  if (!bench_prepare_game(kWidth, kHeight)) return state.SkipWithError("no headless GL context");
  const Json& model = TDFleet::fleet().car("T1C1").at("model");
  garage_init_scene({}, model, "default");
  RenderTarget target(
      kWidth, kHeight,
      RENDER_TARGET_COLOR | RENDER_TARGET_DEPTH | RENDER_TARGET_STENCIL | RENDER_TARGET_MULTISAMPLE,
      gfx_bound_drawable());
  std::vector<double> millis;
  size_t draws = 0;
  for (auto _ : state) {
    millis.clear();
    for (int frame = 0; frame < kFrames; ++frame) {
      const float angle = 6.2831853f * static_cast<float>(frame) / kFrames;
      const auto start = std::chrono::steady_clock::now();
      draw_frame(target, angle);
      gl.Finish();
      millis.push_back(
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
  }
  gl_recorder_start();
  draw_frame(target, 0);
  gl_recorder_stop();
  draws = gl_recorder_count(GlCall::DrawElements) + gl_recorder_count(GlCall::DrawArrays);
  garage_free_scene();
  state.counters["frame_ms_mean"] = std::accumulate(millis.begin(), millis.end(), 0.0) / millis.size();
  state.counters["frame_ms_worst"] = *std::max_element(millis.begin(), millis.end());
  state.counters["draws"] = static_cast<double>(draws);
}
BENCHMARK(BM_GarageFrames)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
