// The race's track load (race_prepare: theme, track area, roads, ground, scenery, vegetation, scene
// batches, collision world, cars and HUDs) of three tracks: the bundle's default track, the
// editor-made large track (200 segments, 2,000 objects, forest rows, painted ground) and the largest
// legal track (8,192 road points, 2,000 objects, forest over the whole area).
//  - Cold: the first load of a fresh program (`dustrek --headless --frames 30 --race <track>`, the load
//    time it prints; the race is prepared after the pre-race view's first frames), which also reads
//    the theme's textures and models for the first time.
//  - Warm: a repeated load in one process, the meshes released first; the textures stay cached.
// Min, median and max of the repetitions; the cold load also reports the whole process's CPU time.

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "common/race/race_state.h"
#include "common/resources/mesh_cache.h"
#include "tests/support/bench_each_call.h"
#include "tests/support/bench_program.h"
#include "tests/support/fake_race_host.h"

namespace {

const std::string& track_path(int64_t which) {
  const BenchTrackFiles& files = bench_track_files();
  const std::string* paths[] = {&files.default_track, &files.large_track, &files.largest_track};
  return *paths[which];
}

// Arg: 0 the default track, 1 the editor-made large track, 2 the largest legal track.
void BM_TrackLoadCold(benchmark::State& state) {
  if (!bench_track_files().ok()) return state.SkipWithError("no headless GL context");
  const std::string& track = track_path(state.range(0));
  for (auto _ : state) {
    const ProgramRun run = bench_run_program(DUSTREK_PROGRAM, "--headless --frames 30 --race '" + track + "'");
    const std::optional<double> seconds = bench_printed_number(run.printed, "RACE_PREPARE: ");
    if (!run.ok || !seconds) return state.SkipWithError("the program failed or loaded no race");
    state.SetIterationTime(*seconds);
    state.counters["process_cpu_ms"] = run.cpu_ms;
  }
}
BENCHMARK(BM_TrackLoadCold)->DenseRange(0, 2)->Apply(bench_min_median_max)->UseManualTime()->Repetitions(5);

void BM_TrackLoadWarm(benchmark::State& state) {
  if (!bench_track_files().ok()) return state.SkipWithError("no headless GL context");
  std::ifstream file(track_path(state.range(0)));
  const auto track = std::make_shared<const Json>(Json::parse(file));
  const auto host = std::make_shared<FakeRaceHost>();
  race_prepare(host, track);  // the first load, left out
  for (auto _ : state) {
    state.PauseTiming();
    race_unload_track();
    res_release_all_meshes();
    host->calls.clear();
    state.ResumeTiming();
    race_prepare(host, track);
  }
  if (host->count("racePrepareCompleted") != 1) state.SkipWithError("the track was refused");
  race_unload_track();
}
BENCHMARK(BM_TrackLoadWarm)->DenseRange(0, 2)->Apply(bench_min_median_max)->Repetitions(7);

}  // namespace
