#pragma once

#include <string>
#include <vector>

// A walk through the game's screens as a new player takes it, for the benchmarks that run
// `dustrek --frame-step S --frame-times`, in a window or headless (see bench_program.h): home; each menu
// screen opened from home's menu row and left by the status bar's back; the options dialog; the career's
// start through the garage (welcome funds, the first car bought) into the first stage's pre-race view
// and its race, driven by the reference driver. Its times count on the stepped clock from the first
// frame, as the input script's do.

struct BenchWalkStep {
  std::string name;
  // The root controller's id of the screen the step shows (its "screen N shown" line); 0 for a dialog
  // or a view within a screen.
  int screen = 0;
  // The stretch of the walk whose frames are the step's.
  double from = 0, to = 0;
  // For a view within a screen: a line logged once it is up (its time is the next frame's); empty for
  // none.
  std::string marker;
  // With a marker: the step's frames are those of this many seconds from the marker's frame on, for a
  // view that comes when something ends (a race's results); 0: those of the whole stretch.
  double seconds_from_marker = 0;
};

struct BenchWalk {
  std::string script;  // the input script, JSON
  std::vector<BenchWalkStep> steps;
  double seconds = 0;  // the walk's length from the first frame
};

// The walk on the default phone (the 1280 x 720 window of 667 x 375 points).
const BenchWalk& bench_screen_walk();

// A frame a run logged with --frame-times: when it was drawn (seconds on the program's clock) and the
// wall time of its step.
struct BenchLoggedFrame {
  double at = 0;
  double ms = 0;
  double cpu_ms = 0;  // the whole process's CPU time in that step, every thread's
  double pixels = 0;  // the pixels the compositor's quads covered
};
std::vector<BenchLoggedFrame> bench_logged_frames(const std::string& printed);

// The times a run's root controller showed the screen of id `screen` ("screen N shown T").
std::vector<double> bench_screen_shown_times(const std::string& printed, int screen);

// Whether the run showed the step's screen (or logged its marker) within the step's stretch of the
// walk, which begins `first_frame` seconds after launch.
bool bench_walk_step_reached(const std::string& printed, const BenchWalkStep& step, double first_frame);

// The times (seconds after launch) from which and before which the step's frames count: its stretch of
// the walk, which begins `first_frame` seconds after launch, or the part of it from its marker's frame.
struct BenchStretch {
  double from = 0, to = 0;
};
BenchStretch bench_walk_step_stretch(const std::string& printed, const BenchWalkStep& step,
                                     double first_frame);

// The median and the worst of the frames drawn from `from` to before `to`, and their count.
struct BenchFrameFigures {
  double median_ms = 0, worst_ms = 0;
  double median_cpu_ms = 0, worst_cpu_ms = 0;
  double median_pixels = 0;
  int frames = 0;
};
BenchFrameFigures bench_frame_figures(const std::vector<BenchLoggedFrame>& frames, double from, double to);
