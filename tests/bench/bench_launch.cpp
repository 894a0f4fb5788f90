// The game program as a player starts it, one fresh process per repetition (see bench_program.h):
//  - LaunchToFirstFrame: `dustrek --headless --frames 1`, the time the program reports for its first
//    frame, the wall and CPU time of the whole process; first a first launch (an empty cache folder),
//    then a later one (the cache folder of the run before: the GL driver's compiled shaders);
//  - LaunchToRaceFrame: `dustrek --headless --frames 1 --race <track>`: the first frame is the race's;
//  - HeadlessRace: `dustrek --race-headless` of a whole 3-minute two-player race (10,800 steps);
//  - LaunchToHome: `dustrek --headless`, the time home shows itself after the splash and the cover;
//    "launch_share_ms" takes away the splash's fixed 2.5 s and the cover's 0.3 s fade-in, leaving
//    what the launch and the home screen's own building cost;
//  - RacePeakMemory: the peak resident memory of 600 drawn frames of a race on the default track, the
//    editor-made large track and the largest legal track.
// Min, median and max of the repetitions.

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include "tests/support/bench_each_call.h"
#include "tests/support/bench_program.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr const char* kTwoPlayerRace =
    R"({"race_type": 11, "max_frames": 10800, "phases": [{"from": 0, "gas": 1}]})";

void report(benchmark::State& state, const ProgramRun& run) {
  if (!run.ok) return state.SkipWithError("the program failed");
  state.SetIterationTime(run.wall_ms / 1000.0);
  state.counters["process_ms"] = run.wall_ms;
  state.counters["process_cpu_ms"] = run.cpu_ms;
  if (const std::optional<double> seconds = bench_printed_number(run.printed, "first frame shown ")) {
    state.counters["first_frame_ms"] = *seconds * 1000.0;
  }
  state.counters["peak_mib"] = run.peak_mib;
}

// Arg: 0 a first launch, 1 a later launch.
void BM_LaunchToFirstFrame(benchmark::State& state) {
  const bool later = state.range(0) == 1;
  TempDir home("bench_home_");
  if (later) bench_run_program(DUSTREK_PROGRAM, "--headless --frames 1", home.path());
  for (auto _ : state) {
    report(state, bench_run_program(DUSTREK_PROGRAM, "--headless --frames 1", later ? home.path() : ""));
  }
}
BENCHMARK(BM_LaunchToFirstFrame)
    ->DenseRange(0, 1)
    ->Apply(bench_min_median_max)
    ->UseManualTime()
    ->Repetitions(9);

// The splash's in, hold and out, then the cover's fade-in before home is built and shown.
constexpr double kSplashAndCoverMs = 2800;

void BM_LaunchToHome(benchmark::State& state) {
  for (auto _ : state) {
    const ProgramRun run = bench_run_program(DUSTREK_PROGRAM, "--headless --frames 210");
    report(state, run);
    const std::optional<double> home = bench_printed_number(run.printed, "home shown ");
    if (!home) return state.SkipWithError("home was not shown");
    state.counters["home_ms"] = *home * 1000.0;
    state.counters["launch_share_ms"] = *home * 1000.0 - kSplashAndCoverMs;
  }
}
BENCHMARK(BM_LaunchToHome)->Apply(bench_min_median_max)->UseManualTime()->Repetitions(5);

void BM_LaunchToRaceFrame(benchmark::State& state) {
  for (auto _ : state) report(state, bench_run_program(DUSTREK_PROGRAM, "--headless --frames 1 --race"));
}
BENCHMARK(BM_LaunchToRaceFrame)->Apply(bench_min_median_max)->UseManualTime()->Repetitions(9);

void BM_HeadlessRace(benchmark::State& state) {
  const BenchTrackFiles& files = bench_track_files();
  if (!files.ok()) return state.SkipWithError("no headless GL context");
  TempDir folder("bench_script_");
  const std::string script = folder.path() + "/two_players.json";
  std::ofstream(script) << kTwoPlayerRace;
  for (auto _ : state) {
    report(state, bench_run_program(DUSTREK_PROGRAM,
                                    "--race-headless '" + files.default_track + "' '" + script + "'"));
  }
}
BENCHMARK(BM_HeadlessRace)->Apply(bench_min_median_max)->UseManualTime()->Repetitions(5);

// Arg: 0 the default track, 1 the editor-made large track, 2 the largest legal track.
void BM_RacePeakMemory(benchmark::State& state) {
  const BenchTrackFiles& files = bench_track_files();
  if (!files.ok()) return state.SkipWithError("no headless GL context");
  const std::string* tracks[] = {&files.default_track, &files.large_track, &files.largest_track};
  const std::string& track = *tracks[state.range(0)];
  for (auto _ : state) {
    report(state, bench_run_program(DUSTREK_PROGRAM, "--headless --frames 600 --race '" + track + "'"));
  }
}
BENCHMARK(BM_RacePeakMemory)->DenseRange(0, 2)->Apply(bench_min_median_max)->UseManualTime()->Repetitions(3);

}  // namespace
