// The game program as a player starts it, one fresh process per repetition (see bench_program.h):
//  - LaunchToFirstFrame: `dustrek --headless --frames 1`, the time the program reports for its first
//    frame, the wall and CPU time of the whole process; first a first launch (an empty cache folder),
//    then a later one (the cache folder of the run before: the GL driver's compiled shaders);
//  - LaunchToRaceFrame: `dustrek --headless --race` started as a player starts it: a click on START of
//    the pre-race view, on a first launch then the control picker's first scheme; the time to the first
//    frame of the started race for a player who presses START the moment it can be pressed (the
//    scripted wait after that taken away), with the times the pre-race view showed and START became
//    usable, and from the press to the race's frame (on a first launch the picker and its scripted
//    answer lie between);
//  - HeadlessRace: `dustrek --race-headless` of a 3-minute two-player race (10,800 steps, each finished
//    race started over at once), with the races reported in it;
//  - LaunchToHome: `dustrek --headless`, the time home shows itself after the splash and the cover;
//    "launch_share_ms" takes away the splash's fixed 2.5 s and the cover's 0.3 s fade-in, leaving
//    what the launch and the home screen's own building cost; "cpu_to_home_ms" the CPU time the
//    process had used by then, every thread's (the splash's frames drawn by the rasteriser among it);
//  - RacePeakMemory: the peak resident memory of a race on the default track, the editor-made large
//    track and the largest legal track: started from its pre-race view and driven by the reference
//    driver, 10 seconds from the pre-race view on; in a window with its sound where a display is there
//    (see bench_in_window), the label saying which;
//  - HomeToRaceFrame: a player with a rally in progress launches the game, taps home's rally panel,
//    RACE in the garage and RACE NOW on the pre-race view; the time from the tap at home to the race's
//    first frame, less the player's waits between RACE and START becoming usable and their presses;
//  - ScreenFrames: the walk through every screen of bench_screen_walk.h on the stepped clock (1/30 s a
//    step), each frame logged with its step's wall and CPU time (the window's hand-off among it where
//    a display is there) and the pixels composited: per screen and walk the median and worst frame,
//    wall and CPU (every thread's, the rasteriser's among them), the median pixels filled and the
//    frames drawn (a screen draws only while something on it moves); a step a walk missed, and those
//    after it, report the miss, the steps before it their figures. kWalks walks, one a repetition;
//  - WalkPeakMemory: the peak resident memory of each walk.
// Min, median and max of the repetitions.

#include <benchmark/benchmark.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/bench_each_call.h"
#include "tests/support/bench_program.h"
#include "tests/support/bench_screen_walk.h"
#include "tests/support/temp_dir.h"

namespace {

// Flat out along the road the race is over in about 22 s: each reported race starts over at once, so
// the cars drive for the whole three minutes.
constexpr int kThreeMinutesOfSteps = 3 * 60 * 60;
const std::string kTwoPlayerRace = R"({"race_type": 11, "repeat": true, "max_frames": )" +
                                   std::to_string(kThreeMinutesOfSteps) +
                                   R"(, "phases": [{"from": 0, "gas": 1}]})";

// The run's counters; the iteration's time is the whole process's unless the caller times a moment of it.
void report(benchmark::State& state, const ProgramRun& run, std::optional<double> seconds = std::nullopt) {
  if (!run.ok) return state.SkipWithError("the program failed");
  state.SetIterationTime(seconds.value_or(run.wall_ms / 1000.0));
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
    if (const std::optional<double> cpu = bench_printed_number(run.printed, " after launch, ")) {
      state.counters["cpu_to_home_ms"] = *cpu * 1000.0;
    }
  }
}
BENCHMARK(BM_LaunchToHome)->Apply(bench_min_median_max)->UseManualTime()->Repetitions(5);

// A tap on START of the phone's pre-race view in the window's 1280 x 720 pixels: 150 points wide, its
// right edge 15 s in, its centre 80 s down (s = 375 / 320), on a 667-point-wide screen.
std::string tap(double at, int x, int y) {
  return R"({"at": )" + std::to_string(at) + R"(, "type": "tap", "x": )" + std::to_string(x) + R"(, "y": )" +
         std::to_string(y) + "}";
}

std::string start_tap(double at) {
  const float s = 375.0f / 320, to_window = 1280.0f / 667;
  return tap(at, static_cast<int>((667 - 15 * s - 75) * to_window),
             static_cast<int>(static_cast<int>(80 * s) * to_window));
}

// A first launch: START once it is surely usable, then Return twice on the control picker (the first
// focuses its button). A later launch: taps until one finds START usable; those after it fall on the
// running race, after its first frame.
std::string start_script(bool later) {
  if (later)
    return std::string("[") + start_tap(0.5) + ", " + start_tap(0.75) + ", " + start_tap(1) + ", " +
           start_tap(1.5) + ", " + start_tap(2) + ", " + start_tap(3) + "]";
  return std::string("[") + start_tap(2.5) +
         R"(, {"at": 3.1, "type": "key", "key": "Return"}, {"at": 3.4, "type": "key", "key": "Return"}])";
}

// Arg: 0 a first launch (the control picker asks for a scheme), 1 a later launch (the scheme chosen
// before, in the same home folder). The time is the first race frame's less the player's wait between
// START becoming usable and the press.
void BM_LaunchToRaceFrame(benchmark::State& state) {
  const bool later = state.range(0) == 1;
  TempDir home("bench_home_");
  const std::string first_script = home.path() + "/first.json", later_script = home.path() + "/later.json";
  std::ofstream(first_script) << start_script(false);
  std::ofstream(later_script) << start_script(true);
  auto race = [&](const std::string& script, const std::string& in_home) {
    return bench_run_program(DUSTREK_PROGRAM,
                             "--headless --frames 360 --race --input-script '" + script + "'", in_home);
  };
  if (later && !race(first_script, home.path()).ok) return state.SkipWithError("the first launch failed");
  for (auto _ : state) {
    const ProgramRun run = later ? race(later_script, home.path()) : race(first_script, "");
    const std::optional<double> shown = bench_printed_number(run.printed, "developer screen shown ");
    const std::optional<double> ready = bench_printed_number(run.printed, "START ready ");
    const std::optional<double> pressed = bench_printed_number(run.printed, "START pressed ");
    const std::optional<double> frame = bench_printed_number(run.printed, "first race frame drawn ");
    if (!shown || !ready || !pressed || !frame) return state.SkipWithError("the race was not started");
    const double at_once = *frame - (*pressed - *ready);
    report(state, run, at_once);
    state.counters["pre_race_view_ms"] = *shown * 1000.0;
    state.counters["start_ready_ms"] = *ready * 1000.0;
    state.counters["start_to_race_frame_ms"] = (*frame - *pressed) * 1000.0;
  }
}
BENCHMARK(BM_LaunchToRaceFrame)
    ->DenseRange(0, 1)
    ->Apply(bench_min_median_max)
    ->UseManualTime()
    ->Repetitions(7);

int occurrences(const std::string& text, const std::string& what) {
  int count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

void BM_HeadlessRace(benchmark::State& state) {
  const BenchTrackFiles& files = bench_track_files();
  if (!files.ok()) return state.SkipWithError("no headless GL context");
  TempDir folder("bench_script_");
  const std::string script = folder.path() + "/two_players.json";
  std::ofstream(script) << kTwoPlayerRace;
  for (auto _ : state) {
    const ProgramRun run =
        bench_run_program(DUSTREK_PROGRAM, "--race-headless '" + files.default_track + "' '" + script + "'");
    if (bench_printed_number(run.printed, "\nframes ") != kThreeMinutesOfSteps) {
      return state.SkipWithError("the race did not run three minutes");
    }
    report(state, run);
    state.counters["races_reported"] = occurrences(run.printed, "call raceFinished(");
  }
}
BENCHMARK(BM_HeadlessRace)->Apply(bench_min_median_max)->UseManualTime()->Repetitions(5);

// Arg: 0 the default track, 1 the editor-made large track, 2 the largest legal track.
void BM_RacePeakMemory(benchmark::State& state) {
  const BenchTrackFiles& files = bench_track_files();
  if (!files.ok()) return state.SkipWithError("no headless GL context");
  const std::string* tracks[] = {&files.default_track, &files.large_track, &files.largest_track};
  const std::string& track = *tracks[state.range(0)];
  TempDir folder("bench_script_");
  const std::string script = folder.path() + "/drive.json";
  std::ofstream(script) << R"([{"at": 0, "type": "pad_attach"}, )" << start_tap(0.5) << ", " << start_tap(1)
                        << ", " << start_tap(1.5) << ", " << start_tap(2.5)
                        << R"(, {"at": 3, "type": "pad_driver"}])";
  for (auto _ : state) {
    const ProgramRun run = bench_run_program(
        DUSTREK_PROGRAM, bench_shown_argument() + " --frames 600 --setting iTorvandaControlType=0 --race '" +
                             track + "' --input-script '" + script + "'");
    if (!bench_printed_number(run.printed, "first race frame drawn ")) {
      return state.SkipWithError("the race was not started");
    }
    report(state, run);
    state.SetLabel(bench_shown_label(run.printed));
  }
}
BENCHMARK(BM_RacePeakMemory)->DenseRange(0, 2)->Apply(bench_min_median_max)->UseManualTime()->Repetitions(3);

// Home's rally panel in the phone's 1280 x 720 window, and the garage's RACE.
constexpr int kRallyPanelX = 325, kRallyPanelY = 495;
constexpr int kGarageRaceX = 1145, kGarageRaceY = 641;
// Seconds after the first frame: home shows about 3 s after it.
constexpr double kPanelTap = 6;

// The panel once home surely shows; then RACE and START in turn every 0.25 s: a tap that meets the
// other screen, or the cover, does nothing there.
std::string home_to_race_script() {
  std::string script = std::string("[") + tap(kPanelTap, kRallyPanelX, kRallyPanelY);
  for (double at = kPanelTap + 1; at < 18; at += 0.5) {
    script += ", " + tap(at, kGarageRaceX, kGarageRaceY) + ", " + start_tap(at + 0.25);
  }
  return script + "]";
}

constexpr const char* kSchemeChosen = " --setting iTorvandaControlType=0";

// A home folder where the walk took the welcome funds, bought the first car and started the first
// event's rally, and left the script of the way from home to the race; made once per program. Empty
// when the walk did not start the rally.
const std::string& rally_home() {
  static const TempDir home("bench_home_");
  static const std::string path = [] {
    const std::string walk = home.path() + "/walk.json";
    std::ofstream(walk) << bench_screen_walk().script;
    std::ofstream(home.path() + "/race.json") << home_to_race_script();
    // Stopped soon after the race began.
    const ProgramRun walked =
        bench_run_program(DUSTREK_PROGRAM,
                          "--headless --frame-step 0.0333333 --frames 2700" + std::string(kSchemeChosen) +
                              " --input-script '" + walk + "'",
                          home.path());
    return walked.printed.find("first race frame drawn") == std::string::npos ? std::string() : home.path();
  }();
  return path;
}

void BM_HomeToRaceFrame(benchmark::State& state) {
  const std::string& home = rally_home();
  if (home.empty()) return state.SkipWithError("the walk did not start the career's rally");
  const std::string script = home + "/race.json";
  for (auto _ : state) {
    const ProgramRun run = bench_run_program(
        DUSTREK_PROGRAM,
        "--headless --frames 1200" + std::string(kSchemeChosen) + " --input-script '" + script + "'", home);
    const std::optional<double> first = bench_printed_number(run.printed, "first frame shown ");
    const std::optional<double> home_shown = bench_printed_number(run.printed, "home shown ");
    const std::optional<double> race_ready =
        bench_printed_number_before(run.printed, "RACE ready ", "RACE pressed ");
    const std::optional<double> race_pressed = bench_printed_number(run.printed, "RACE pressed ");
    const std::optional<double> start_ready = bench_printed_number(run.printed, "START ready ");
    const std::optional<double> start_pressed = bench_printed_number(run.printed, "START pressed ");
    const std::optional<double> frame = bench_printed_number(run.printed, "first race frame drawn ");
    if (!first || !race_ready || !race_pressed || !start_ready || !start_pressed || !frame) {
      return state.SkipWithError("the race was not started from home");
    }
    const double tapped = *first + kPanelTap;
    if (!home_shown || *home_shown > tapped) return state.SkipWithError("home was not shown before the tap");
    const double waits = (*race_pressed - *race_ready) + (*start_pressed - *start_ready);
    report(state, run, *frame - tapped - waits);
    state.counters["to_garage_race_ready_ms"] = (*race_ready - tapped) * 1000.0;
    state.counters["race_to_start_ready_ms"] = (*start_ready - *race_pressed) * 1000.0;
    state.counters["start_to_race_frame_ms"] = (*frame - *start_pressed) * 1000.0;
  }
}
BENCHMARK(BM_HomeToRaceFrame)->Apply(bench_min_median_max)->UseManualTime()->Repetitions(5);

// The walks, each run the first time a benchmark asks for it.
constexpr int kWalks = 3;

struct WalkRun {
  ProgramRun run;
  std::vector<BenchLoggedFrame> frames;
  double first_frame = 0;
  std::string fault;  // what went wrong, empty when the walk went through
  // The steps before the first one missed: the walk went where it meant to until then.
  size_t steps_reached = 0;
};

WalkRun run_walk() {
  WalkRun walked;
  const BenchWalk& walk = bench_screen_walk();
  TempDir home("bench_home_");
  const std::string script = home.path() + "/walk.json";
  std::ofstream(script) << walk.script;
  const int frames = static_cast<int>((walk.seconds + 1) * 30);
  walked.run = bench_run_program(DUSTREK_PROGRAM,
                                 bench_shown_argument() + " --frame-step 0.0333333 --frame-times --frames " +
                                     std::to_string(frames) +
                                     " --setting iTorvandaControlType=0 --input-script '" + script + "'",
                                 home.path());
  const std::optional<double> first = bench_printed_number(walked.run.printed, "first frame shown ");
  if (!walked.run.ok || !first) {
    walked.fault = "the program failed";
    return walked;
  }
  walked.first_frame = *first;
  walked.frames = bench_logged_frames(walked.run.printed);
  for (const BenchWalkStep& step : walk.steps) {
    if (!bench_walk_step_reached(walked.run.printed, step, *first)) {
      walked.fault = "the walk missed " + step.name;
      break;
    }
    ++walked.steps_reached;
  }
  return walked;
}

const WalkRun& walk_run(int walk) {
  static std::vector<std::optional<WalkRun>> walks(kWalks);
  if (!walks[walk]) walks[walk] = run_walk();
  return *walks[walk];
}

// The walk a benchmark's next repetition reads: each repetition the next one, counted per benchmark.
int next_walk(std::vector<int>& taken, size_t benchmark) {
  if (taken.size() <= benchmark) taken.resize(benchmark + 1, 0);
  return taken[benchmark]++ % kWalks;
}

// Arg: the walk's step.
void BM_ScreenFrames(benchmark::State& state) {
  static std::vector<int> taken;
  const size_t step_index = static_cast<size_t>(state.range(0));
  const BenchWalkStep& step = bench_screen_walk().steps[step_index];
  const WalkRun& walked = walk_run(next_walk(taken, step_index));
  state.SetLabel(step.name + ", " + bench_shown_label(walked.run.printed));
  if (step_index >= walked.steps_reached) return state.SkipWithError(walked.fault.c_str());
  const BenchStretch stretch = bench_walk_step_stretch(walked.run.printed, step, walked.first_frame);
  const BenchFrameFigures figures = bench_frame_figures(walked.frames, stretch.from, stretch.to);
  if (figures.frames == 0) return state.SkipWithError("no frame was drawn");
  for (auto _ : state) state.SetIterationTime(figures.median_ms / 1000.0);
  state.counters["median_ms"] = figures.median_ms;
  state.counters["worst_ms"] = figures.worst_ms;
  state.counters["median_cpu_ms"] = figures.median_cpu_ms;
  state.counters["worst_cpu_ms"] = figures.worst_cpu_ms;
  state.counters["median_pixels"] = figures.median_pixels;
  state.counters["frames"] = figures.frames;
}
BENCHMARK(BM_ScreenFrames)
    ->DenseRange(0, static_cast<int64_t>(bench_screen_walk().steps.size()) - 1)
    ->Apply(bench_min_median_max)
    ->UseManualTime()
    ->Repetitions(kWalks);

void BM_WalkPeakMemory(benchmark::State& state) {
  static std::vector<int> taken;
  const WalkRun& walked = walk_run(next_walk(taken, 0));
  if (!walked.fault.empty()) return state.SkipWithError(walked.fault.c_str());
  state.SetLabel(bench_shown_label(walked.run.printed));
  for (auto _ : state) report(state, walked.run);
}
BENCHMARK(BM_WalkPeakMemory)->Apply(bench_min_median_max)->UseManualTime()->Repetitions(kWalks);

}  // namespace
