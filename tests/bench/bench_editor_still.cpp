// The track editor left alone: `dustrek --headless --editor` on the theme's default track, nothing
// touched, its display refreshed at 60 Hz as a window's would be. Each repetition runs the program
// twice from a first launch, once for 1 s and once for 11 s after the editor showed itself; the
// difference of the processes' CPU time and of their frames drawn over those 10 s is what the still
// editor costs: "core_percent" of one core and "frames_per_s". Min, median and max of the repetitions.

#include <benchmark/benchmark.h>

#include <optional>
#include <string>

#include "tests/support/bench_each_call.h"
#include "tests/support/bench_program.h"

namespace {

constexpr int kShortRefreshes = 60;
constexpr int kLongRefreshes = 660;
constexpr double kStillSeconds = (kLongRefreshes - kShortRefreshes) / 60.0;

// The frames the program counts in its last line ("run ended after 1.23 s: 45 frames drawn, ...").
std::optional<double> frames_drawn(const std::string& printed) {
  const size_t line = printed.find("run ended after ");
  if (line == std::string::npos) return std::nullopt;
  const size_t count = printed.find("s: ", line);
  if (count == std::string::npos) return std::nullopt;
  return bench_printed_number(printed.substr(count), "s: ");
}

void BM_StillEditor(benchmark::State& state) {
  auto editor = [](int refreshes) {
    return bench_run_program(DUSTREK_PROGRAM, "--headless --editor --frames " + std::to_string(refreshes));
  };
  for (auto _ : state) {
    const ProgramRun brief = editor(kShortRefreshes);
    const ProgramRun still = editor(kLongRefreshes);
    const std::optional<double> brief_frames = frames_drawn(brief.printed);
    const std::optional<double> still_frames = frames_drawn(still.printed);
    if (!brief.ok || !still.ok || !brief_frames || !still_frames) {
      return state.SkipWithError("the editor did not run");
    }
    state.SetIterationTime(still.wall_ms / 1000.0);
    state.counters["core_percent"] = (still.cpu_ms - brief.cpu_ms) / (kStillSeconds * 10.0);
    state.counters["frames_per_s"] = (*still_frames - *brief_frames) / kStillSeconds;
    state.counters["process_cpu_ms"] = still.cpu_ms;
  }
}
BENCHMARK(BM_StillEditor)->Apply(bench_min_median_max)->UseManualTime()->Repetitions(5);

}  // namespace
