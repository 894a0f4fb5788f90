// The editor's commit and undo on a large track: a 200-segment race road with hills and bridges on
// a 4 x 3 area, 2,000 placed objects (100 of them electric poles), painted forest and ground.
// Each repetition times one call; the median and the worst are reported (one 60 Hz frame is 16.7 ms).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

#include "common/editor/editor_lifecycle.h"
#include "common/editor/editor_state.h"
#include "common/editor/track_document_writer.h"
#include "common/editor/undo_stack.h"
#include "common/ground/ground_grid.h"
#include "common/resources/game_resources.h"
#include "common/resources/theme.h"
#include "common/vegetation/vegetation_grid.h"
#include "tests/support/bench_gl.h"
#include "tests/support/editor_track_builder.h"

namespace {

constexpr int kRoadRows = 10;
constexpr int kObjectCount = 2000;

// A serpentine of 201 points in ten rows across the area, every tenth segment raised into a hill
// and every 25th a bridge.
BuilderRoad serpentine() {
  BuilderRoad road;
  for (int row = 0; row < kRoadRows && road.points.size() < 201; ++row) {
    for (int i = 0; i <= 20 && road.points.size() < 201; ++i) {
      const float x = 100.0f + 70.0f * static_cast<float>(row % 2 == 0 ? i : 20 - i);
      const size_t n = road.points.size();
      road.points.push_back({x, 100.0f + 110.0f * static_cast<float>(row), 8,
                             static_cast<uint8_t>(n % 25 == 12), n % 10 == 5 ? 4 : 0});
    }
  }
  road.start = 2;
  road.finish = 195;
  road.checkpoints = {40, 80, 120, 160};
  return road;
}

// Objects in two lines between the road's rows, of the theme's small kinds; every 20th a pole.
std::vector<BuilderObject> scenery() {
  const char* const kinds[] = {"rock", "haybale", "sign_left", "fence", "log_pile", "sign_km", "tree1"};
  std::vector<BuilderObject> objects;
  for (int line = 0; line < 2 * kRoadRows && static_cast<int>(objects.size()) < kObjectCount; ++line) {
    const float y = 100.0f + 110.0f * static_cast<float>(line / 2) + (line % 2 == 0 ? 35.0f : 75.0f);
    for (float x = 100; x < 1540 && static_cast<int>(objects.size()) < kObjectCount; x += 14) {
      const size_t n = objects.size();
      objects.push_back(
          {n % 20 == 0 ? "electric_pole" : kinds[n % 7], x, y, 0.3f * static_cast<float>(n % 11)});
    }
  }
  return objects;
}

// The editor open on the track, made once: the painted forest and ground go through one build of the
// document and a second opening, so the track is loaded as a saved one would be.
bool prepare_editor() {
  static bool ready = [] {
    if (!bench_create_gl_context(320, 180)) return false;
    res_load_resource_list("resources.json");
    BuilderTrack track;
    track.roads.push_back(serpentine());
    track.objects = scenery();
    track.area_width = 4;
    track.area_height = 3;
    if (!editor_prepare(std::weak_ptr<EditorDelegate>(), build_track_document(track), 1.0f)) return false;
    for (float y = 0; y < 1200; y += 110)
      vegetation_fill_rect({0, y + 45, 1600, y + 65}, 1 + static_cast<int>(y) % 3);
    for (float y = 12; y < 1200; y += 8) {
      for (float x = 12; x < 1600; x += 8)
        ground_paint_at({x, y}, static_cast<uint8_t>(1 + static_cast<int>(x / 96 + y / 64) % 4));
    }
    const Json document = editor_build_track_document();
    editor_destroy();
    return editor_prepare(std::weak_ptr<EditorDelegate>(), document, 1.0f);
  }();
  return ready;
}

double worst(const std::vector<double>& times) { return *std::max_element(times.begin(), times.end()); }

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
BENCHMARK(BM_EditorCommitChange)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(40)
    ->ComputeStatistics("worst", worst)
    ->ReportAggregatesOnly(true);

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
BENCHMARK(BM_EditorUndo)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(40)
    ->ComputeStatistics("worst", worst)
    ->ReportAggregatesOnly(true);

}  // namespace
