// The track editor left alone: `dustrek --editor` on the theme's default track from a first launch,
// nothing touched, its display refreshed at 60 Hz; in a window with its sound where a display is there
// (see bench_in_window; the label says which), else headless. Once the editor has shown itself and its
// opening slides have settled (12 s), the process's CPU time is read from the kernel over the next
// 10 s: "core_percent" is that share of one core. "frames_drawn" and "sound_updates" count the whole
// run's (the opening ones included), "opening_core_percent" the share over the settling time. Min,
// median and max of the repetitions.

#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/bench_each_call.h"
#include "tests/support/bench_program.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr double kSettleSeconds = 12;
constexpr double kStillSeconds = 10;
constexpr double kShowTimeoutSeconds = 120;
// The run ends by itself this many refreshes after the editor showed, shortly after the reading.
constexpr const char* kRefreshes = "1440";

std::string read_file(const std::string& path) {
  std::ostringstream text;
  text << std::ifstream(path).rdbuf();
  return text.str();
}

// User and system CPU time of the whole process so far, in seconds.
double process_cpu_seconds(pid_t pid) {
  const std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::string field;
  unsigned long long user = 0, system = 0;
  // Fields 3 to 13 come before the user and system ticks.
  for (int i = 3; i <= 13; ++i) fields >> field;
  fields >> user >> system;
  return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The frames and sound updates the program counts in its last line ("run ended after 1.23 s: 45
// frames drawn, 37 sound updates").
struct RunCounts {
  double frames = 0, sound_updates = 0;
};
std::optional<RunCounts> run_counts(const std::string& printed) {
  const size_t line = printed.find("run ended after ");
  if (line == std::string::npos) return std::nullopt;
  const size_t count = printed.find("s: ", line);
  if (count == std::string::npos) return std::nullopt;
  const std::string counts = printed.substr(count);
  const std::optional<double> frames = bench_printed_number(counts, "s: ");
  const std::optional<double> updates = bench_printed_number(counts, "drawn, ");
  if (!frames || !updates) return std::nullopt;
  return RunCounts{*frames, *updates};
}

struct StillRun {
  double opening_cpu = 0, still_cpu = 0;
  RunCounts counts;
  std::string shown;  // how the run showed its frames and played its sound
};

std::optional<StillRun> run_still_editor() {
  TempDir home("bench_home_");
  const std::string output = home.path() + "/output.txt";
  bench_prepare_display_and_sound();
  const pid_t child = fork();
  if (child == 0) {
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
      setenv(name, home.path().c_str(), 1);
    }
    if (!freopen(output.c_str(), "w", stdout) || dup2(fileno(stdout), STDERR_FILENO) < 0) _exit(127);
    bench_release_display_and_sound();
    std::vector<const char*> arguments = {DUSTREK_PROGRAM, "--editor", "--frames", kRefreshes};
    if (!bench_in_window()) arguments.push_back("--headless");
    arguments.push_back(nullptr);
    execv(DUSTREK_PROGRAM, const_cast<char* const*>(arguments.data()));
    _exit(127);
  }
  if (child < 0) return std::nullopt;
  const auto started = std::chrono::steady_clock::now();
  auto waited = [&started] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started);
  };
  while (read_file(output).find("developer screen shown") == std::string::npos &&
         waited().count() < kShowTimeoutSeconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  StillRun run;
  const double shown = process_cpu_seconds(child);
  std::this_thread::sleep_for(std::chrono::duration<double>(kSettleSeconds));
  const double settled = process_cpu_seconds(child);
  std::this_thread::sleep_for(std::chrono::duration<double>(kStillSeconds));
  run.still_cpu = process_cpu_seconds(child) - settled;
  run.opening_cpu = settled - shown;
  int status = 0;
  waitpid(child, &status, 0);
  const std::string printed = read_file(output);
  const std::optional<RunCounts> counts = run_counts(printed);
  if (!counts) return std::nullopt;
  run.counts = *counts;
  run.shown = bench_shown_label(printed);
  return run;
}

void BM_StillEditor(benchmark::State& state) {
  for (auto _ : state) {
    const std::optional<StillRun> run = run_still_editor();
    if (!run) return state.SkipWithError("the editor did not run");
    state.SetIterationTime(run->still_cpu);
    state.counters["core_percent"] = run->still_cpu / kStillSeconds * 100.0;
    state.counters["opening_core_percent"] = run->opening_cpu / kSettleSeconds * 100.0;
    state.counters["frames_drawn"] = run->counts.frames;
    state.counters["sound_updates"] = run->counts.sound_updates;
    state.SetLabel(run->shown);
  }
}
BENCHMARK(BM_StillEditor)->Apply(bench_min_median_max)->UseManualTime()->Repetitions(5);

}  // namespace
