// Race frames drawn at 1280x720 on the headless context while the harness's steering rule drives the
// fleet's fallback car at full throttle from the start along the lap, on the bundle's default track,
// the editor-made large track (200 segments, 2,000 objects, forest rows, painted ground) and the
// largest legal track (8,192 road points, 2,000 objects, forest over the whole area). Reports the mean
// and worst milliseconds of a drawn frame (step and drawing, finished on the GPU) and the draw calls
// of the start frame and of every 25th frame (mean and most).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <numeric>
#include <optional>
#include <vector>

#include "app/race_harness/race_harness.h"
#include "app/race_harness/race_script.h"
#include "common/gfx/gfx_state.h"
#include "common/race_view/race_render.h"
#include "platform/gl/gl_recorder.h"
#include "tests/support/bench_gl.h"
#include "tests/support/bundle_files.h"
#include "tests/support/editor_large_track.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kFrames = 600;
constexpr int kCountEvery = 25;
constexpr const char* kScript = R"({"phases": [{"from": 0, "controller": {"analog": true, "gas": 1}}]})";

size_t draw_calls() {
  return gl_recorder_count(GlCall::DrawElements) + gl_recorder_count(GlCall::DrawArrays);
}

// Arg: 0 the default track, 1 the editor-made large track, 2 the largest legal track.
std::shared_ptr<const Json> track_document(int64_t which) {
  switch (which) {
    case 1:
      return std::make_shared<const Json>(test_editor_large_track_document());
    case 2:
      return std::make_shared<const Json>(test_editor_largest_track_document());
    default:
      return std::make_shared<const Json>(test_read_bundle_json("default_track.json"));
  }
}

void BM_RaceFrames(benchmark::State& state) {
  if (!bench_prepare_game(kWidth, kHeight)) return state.SkipWithError("no headless GL context");
  const std::shared_ptr<const Json> track = track_document(state.range(0));
  std::string error;
  const std::optional<RaceScript> script = race_script_parse(kScript, error);
  if (!script) return state.SkipWithError(error.c_str());
  std::vector<double> millis;
  std::vector<size_t> draws;
  for (auto _ : state) {
    millis.clear();
    draws.clear();
    RaceHarness harness(track, *script);
    if (!harness.prepared()) return state.SkipWithError("the track was refused");
    for (int frame = 0; frame < kFrames; ++frame) {
      const bool count = frame % kCountEvery == 0;
      if (count) gl_recorder_start();
      const auto start = std::chrono::steady_clock::now();
      harness.run_frame();
      race_render();
      gl.Finish();
      const auto end = std::chrono::steady_clock::now();
      if (count) {
        gl_recorder_stop();
        draws.push_back(draw_calls());
        continue;  // the recorder's own cost is not the frame's
      }
      millis.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    state.PauseTiming();
    harness.finish();
    state.ResumeTiming();
  }
  state.counters["frame_ms_mean"] = std::accumulate(millis.begin(), millis.end(), 0.0) / millis.size();
  state.counters["frame_ms_worst"] = *std::max_element(millis.begin(), millis.end());
  state.counters["draws_start"] = static_cast<double>(draws.front());
  state.counters["draws_mean"] =
      static_cast<double>(std::accumulate(draws.begin(), draws.end(), size_t{0})) / draws.size();
  state.counters["draws_most"] = static_cast<double>(*std::max_element(draws.begin(), draws.end()));
}
BENCHMARK(BM_RaceFrames)->DenseRange(0, 2)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
