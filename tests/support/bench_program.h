#pragma once

#include <optional>
#include <string>

// The game program as a player starts it, for the benchmarks that time a whole process: one fresh
// process per call, its settings, data and cache in one folder, by default an empty temporary one (a
// first launch; the bundle's files are in the page cache after the first call).

struct ProgramRun {
  bool ok = false;      // exit status 0
  double wall_ms = 0;   // of the whole process
  double cpu_ms = 0;    // user and system time of the whole process
  double peak_mib = 0;  // resident, of the program and what it ran, not of this process
  std::string printed;  // standard output and error
};

// Runs `program arguments` (a shell command line's words, quoted as needed) in the home folder given,
// else in a fresh one.
ProgramRun bench_run_program(const std::string& program, const std::string& arguments,
                             const std::string& home = "");

// Where a display is there (DISPLAY or WAYLAND_DISPLAY, e.g. under xvfb-run) the program runs as a
// player's does: in a window, each frame handed to it, the sound through SDL's audio driver; else
// headless, without either. The display is read once, before the benchmarks set anything.
bool bench_in_window();
// The program's argument for it: "--headless" without a display, else nothing.
std::string bench_shown_argument();
// Before forking a child that runs the program: finds out whether SDL opens a sound device here.
void bench_prepare_display_and_sound();
// In a child about to run the program: takes away what keeps SDL and EGL off the display and the
// sound card (set for the benchmarks' own GL), when the program runs in a window. Where SDL opens no
// sound device its disk driver stands in, writing to /dev/null at a device's pace.
void bench_release_display_and_sound();
// How a run showed its frames and played its sound, from what it printed: "window, sound through
// pulseaudio", "window, sound silent (...)" or "headless: no window, no sound".
std::string bench_shown_label(const std::string& printed);

// The number of the first line that holds `label` followed by a number ("first frame shown 0.25").
std::optional<double> bench_printed_number(const std::string& printed, const std::string& label);
// The last such number before the first line that holds `before` (anywhere, without it).
std::optional<double> bench_printed_number_before(const std::string& printed, const std::string& label,
                                                  const std::string& before);

// The benchmark tracks as files, made once per process by the editor on a headless context (which
// it leaves current, with the launch resources loaded): the bundle's default track, the editor-made
// large track and the largest legal track.
struct BenchTrackFiles {
  std::string default_track, large_track, largest_track;
  bool ok() const { return !default_track.empty(); }
};
const BenchTrackFiles& bench_track_files();
