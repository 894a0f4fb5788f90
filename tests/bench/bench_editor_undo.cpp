// The editor's commit and undo on a large track: a 200-segment race road with hills and bridges on
// a 4 x 3 area, 2,000 placed objects (100 of them electric poles), painted forest and ground.
// Each repetition times one call; the median and the worst are reported (one 60 Hz frame is 16.7 ms).
#include <benchmark/benchmark.h>

#include <memory>
#include <nlohmann/json.hpp>

#include "common/editor/editor_lifecycle.h"
#include "common/editor/editor_state.h"
#include "common/editor/undo_stack.h"
#include "common/resources/game_resources.h"
#include "tests/support/bench_each_call.h"
#include "tests/support/bench_gl.h"
#include "tests/support/editor_large_track.h"

namespace {

// The editor open on the track, made once (tests/support/editor_large_track.h).
bool prepare_editor() {
  static bool ready = [] {
    if (!bench_create_gl_context(320, 180)) return false;
    res_load_resource_list("resources.json");
    const Json document = test_editor_large_track_document();
    return !document.is_null() && editor_prepare(std::weak_ptr<EditorDelegate>(), document, 1.0f);
  }();
  return ready;
}

// A commit of a changed track: the document is built (with its tidying and rebuild), compressed,
// encoded, compared with the newest snapshot and pushed.
void BM_EditorCommitChange(benchmark::State& state) {
  if (!prepare_editor()) return state.SkipWithError("no headless GL context or editor");
  for (auto _ : state) {
    editor_state.sun_angle = editor_state.sun_angle == 45 ? 60 : 45;
    editor_commit_change();
  }
  state.counters["snapshots"] = editor_undo_count();
}
BENCHMARK(BM_EditorCommitChange)->Apply(bench_time_each_call)->Repetitions(40);

// An undo: the newest snapshot dropped and the one below loaded whole (roads built, objects placed,
// forest planted and settled, wires strung). A commit outside the timing gives it a snapshot to drop.
void BM_EditorUndo(benchmark::State& state) {
  if (!prepare_editor()) return state.SkipWithError("no headless GL context or editor");
  for (auto _ : state) {
    state.PauseTiming();
    editor_state.sun_angle = editor_state.sun_angle == 45 ? 60 : 45;
    editor_commit_change();
    state.ResumeTiming();
    editor_undo();
  }
}
BENCHMARK(BM_EditorUndo)->Apply(bench_time_each_call)->Repetitions(40);

}  // namespace
