// The game program as a player starts it, one fresh process per repetition, with its settings, data
// and cache in an empty temporary folder (a first launch) and the bundle's files in the page cache:
//  - LaunchToFirstFrame: `dustrek --headless --frames 1`, the time the program reports for its first
//    frame and the wall time of the whole process;
//  - LaunchToRaceFrame: `dustrek --headless --frames 1 --race <track>`: the first frame is the race's;
//  - HeadlessRace: `dustrek --race-headless` of a whole 3-minute two-player race (10,800 steps);
//  - RacePeakMemory: the peak resident memory of 600 drawn frames of a race on the default track, the
//    editor-made large track and the largest legal track.
// Min, median and max of the repetitions.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "common/gfx/shader_programs.h"
#include "common/resources/game_resources.h"
#include "platform/gl/gl_context.h"
#include "tests/support/bench_each_call.h"
#include "tests/support/bundle_files.h"
#include "tests/support/editor_large_track.h"
#include "tests/support/headless_env.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr const char* kTwoPlayerRace =
    R"({"race_type": 11, "max_frames": 10800, "phases": [{"from": 0, "gas": 1}]})";

struct ProcessRun {
  bool ok = false;
  double wall_ms = 0;
  double first_frame_ms = -1;  // as the program reports it
  double peak_mib = 0;
};

// Runs the program with the arguments in a fresh home of its own, its output read for the first frame.
ProcessRun run_program(const std::string& arguments) {
  TempDir home("bench_home_");
  const std::string output = home.path() + "/output.txt";
  const std::string command = "XDG_CONFIG_HOME='" + home.path() + "' XDG_DATA_HOME='" + home.path() +
                              "' XDG_CACHE_HOME='" + home.path() + "' exec " DUSTREK_PROGRAM " " + arguments +
                              " > '" + output + "' 2>&1";
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (child < 0 || wait4(child, &status, 0, &usage) != child) return {};
  ProcessRun run;
  run.wall_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  run.peak_mib = static_cast<double>(usage.ru_maxrss) / 1024.0;
  std::ifstream printed(output);
  for (std::string line; std::getline(printed, line);) {
    double seconds = 0;
    const size_t at = line.find("first frame shown ");
    if (at != std::string::npos && std::sscanf(line.c_str() + at, "first frame shown %lf", &seconds) == 1) {
      run.first_frame_ms = seconds * 1000.0;
    }
  }
  return run;
}

void report(benchmark::State& state, const ProcessRun& run) {
  if (!run.ok) return state.SkipWithError("the program failed");
  state.SetIterationTime(run.wall_ms / 1000.0);
  state.counters["process_ms"] = run.wall_ms;
  if (run.first_frame_ms >= 0) state.counters["first_frame_ms"] = run.first_frame_ms;
  state.counters["peak_mib"] = run.peak_mib;
}

void BM_LaunchToFirstFrame(benchmark::State& state) {
  for (auto _ : state) report(state, run_program("--headless --frames 1"));
}
BENCHMARK(BM_LaunchToFirstFrame)->Apply(bench_min_median_max)->UseManualTime()->Repetitions(9);

void BM_LaunchToRaceFrame(benchmark::State& state) {
  for (auto _ : state) report(state, run_program("--headless --frames 1 --race"));
}
BENCHMARK(BM_LaunchToRaceFrame)->Apply(bench_min_median_max)->UseManualTime()->Repetitions(9);

// The tracks of the memory benchmark as files, made once by the editor on a headless context.
struct TrackFiles {
  TempDir folder{"bench_tracks_"};
  std::string default_track, large_track, largest_track, two_player_script;

  TrackFiles() {
    test_setup_headless_environment();
    GlContext* context = gl_context_create_headless(320, 180);
    if (!context) return;
    gfx_init(context);
    res_load_game_resources();
    default_track = write("default_track.json", test_read_bundle_json("default_track.json").dump());
    large_track = write("large_track.json", test_editor_large_track_document().dump());
    largest_track = write("largest_track.json", test_editor_largest_track_document().dump());
    two_player_script = write("two_players.json", kTwoPlayerRace);
    gl_context_destroy(context);
  }

  std::string write(const char* name, const std::string& text) const {
    const std::string path = folder.path() + "/" + name;
    std::ofstream(path) << text;
    return path;
  }
};

const TrackFiles& track_files() {
  static const TrackFiles files;
  return files;
}

void BM_HeadlessRace(benchmark::State& state) {
  const TrackFiles& files = track_files();
  for (auto _ : state) {
    report(state,
           run_program("--race-headless '" + files.default_track + "' '" + files.two_player_script + "'"));
  }
}
BENCHMARK(BM_HeadlessRace)->Apply(bench_min_median_max)->UseManualTime()->Repetitions(5);

// Arg: 0 the default track, 1 the editor-made large track, 2 the largest legal track.
void BM_RacePeakMemory(benchmark::State& state) {
  const TrackFiles& files = track_files();
  const std::string* tracks[] = {&files.default_track, &files.large_track, &files.largest_track};
  const std::string& track = *tracks[state.range(0)];
  if (track.empty()) return state.SkipWithError("no headless GL context");
  for (auto _ : state) report(state, run_program("--headless --frames 600 --race '" + track + "'"));
}
BENCHMARK(BM_RacePeakMemory)->DenseRange(0, 2)->Apply(bench_min_median_max)->UseManualTime()->Repetitions(3);

}  // namespace
