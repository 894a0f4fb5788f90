// One editor frame of a large track (tests/support/editor_large_track.h) at 1280 x 720 on the
// headless context, the camera 100 and 300 above the middle of the area. Each repetition times one
// frame, finished on the GPU; the median and the worst are reported (one 60 Hz frame is 16.7 ms).
#include <benchmark/benchmark.h>

#include <memory>
#include <nlohmann/json.hpp>

#include "common/editor/editor_draw.h"
#include "common/editor/editor_lifecycle.h"
#include "common/editor/editor_state.h"
#include "common/gfx/gfx_state.h"
#include "common/gfx/shader_programs.h"
#include "common/microstl/pool_allocator.h"
#include "common/resources/game_resources.h"
#include "tests/support/bench_each_call.h"
#include "tests/support/bench_gl.h"
#include "tests/support/editor_large_track.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

bool prepare_editor() {
  static const bool ready = [] {
    if (!bench_create_gl_context(kWidth, kHeight)) return false;
    engine_install_scratch_allocator();
    gfx_set_viewport(kWidth, kHeight, 1.0f);
    res_load_game_resources();
    const Json document = test_editor_large_track_document();
    return !document.is_null() && editor_prepare(std::weak_ptr<EditorDelegate>(), document, 1.0f);
  }();
  return ready;
}

void BM_EditorDraw(benchmark::State& state) {
  if (!prepare_editor()) return state.SkipWithError("no headless GL context or editor");
  editor_state.camera_target = {800, 600};
  editor_state.camera_distance = static_cast<float>(state.range(0));
  editor_draw();  // the tree pictures and caches of this view
  gl.Finish();
  for (auto _ : state) {
    editor_draw();
    gl.Finish();
  }
  state.counters["visible segments"] = editor_state.visible_segments.count;
}
BENCHMARK(BM_EditorDraw)->Arg(100)->Arg(300)->Apply(bench_time_each_call)->Repetitions(20);

}  // namespace
