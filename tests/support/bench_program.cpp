/*
 * Runs the game as a child process and measures it, then picks labels and numbers out of what it
 * printed. A display found at start-up decides between window and headless for the whole process.
 * The parent probes the sound device before it forks, and the child adjusts its environment before
 * it starts the launcher, which writes the peak memory to a file that the parent reads after the
 * wait. The track files come from a separate path that needs a GL context.
 */
#include "tests/support/bench_program.h"

#include <SDL.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "tests/support/bench_gl.h"
#include "tests/support/bundle_files.h"
#include "tests/support/editor_large_track.h"
#include "tests/support/temp_dir.h"

namespace {

// 1 s and 500000 us give 1500 ms.
double millis(const timeval& time) {
  return static_cast<double>(time.tv_sec) * 1e3 + static_cast<double>(time.tv_usec) * 1e-3;
}

// What the launcher reported, 0 when it reported nothing.
double peak_kib(const std::string& report) {
  // A missing file, another label or an unreadable number all end as 0. The line "peak_kib 2048"
  // gives 2048, which bench_run_program reports as 2 MiB.
  std::ifstream file(report);
  std::string label;
  double kib = 0;
  return file >> label >> kib && label == "peak_kib" ? kib : 0;
}

// Owns the temporary folder along with the paths into it, so the paths are good only as long as
// this object lives. If the context can't be made they stay empty, which is what
// BenchTrackFiles::ok() tests.
struct TrackFolder {
  TempDir folder{"bench_tracks_"};
  BenchTrackFiles files;

  TrackFolder() {
    // The editor draws its object thumbnails into a render target, which needs a screen viewport.
    if (!bench_prepare_game(320, 180)) return;
    files.default_track = write("default_track.json", test_read_bundle_json("default_track.json"));
    files.large_track = write("large_track.json", test_editor_large_track_document());
    files.largest_track = write("largest_track.json", test_editor_largest_track_document());
  }

  std::string write(const char* name, const Json& document) const {
    const std::string path = folder.path() + "/" + name;
    std::ofstream(path) << document.dump();
    return path;
  }
};

// The text after `label` on its line, empty when no line holds it.
std::string printed_rest_of_line(const std::string& printed, const std::string& label) {
  const size_t at = printed.find(label);
  if (at == std::string::npos) return {};
  const size_t from = at + label.size();
  // On a last line without a newline, find gives npos; the length is then larger than what is left
  // and substr stops at the end of the text.
  return printed.substr(from, printed.find('\n', from) - from);
}

const bool kBenchDisplayThere = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");

// Whether SDL's own choice of audio driver opens a device here (a display without a sound card, as
// under xvfb, often has none), asked once.
bool sound_device_there() {
  static const bool there = [] {
    const char* set = std::getenv("SDL_AUDIODRIVER");
    // Copied because unsetenv may invalidate the pointer that getenv returned; the copy is what
    // gets restored below.
    const std::string asked = set ? set : "";
    unsetenv("SDL_AUDIODRIVER");
    bool opened = false;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
      SDL_AudioSpec wanted{};
      wanted.freq = 44100;
      wanted.format = AUDIO_F32SYS;
      wanted.channels = 2;
      wanted.samples = 1024;
      // A null name asks for the default output device, and 0 allowed changes makes SDL convert to
      // the wanted format instead of altering it.
      const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
      opened = device != 0;
      if (opened) SDL_CloseAudioDevice(device);
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    if (set) setenv("SDL_AUDIODRIVER", asked.c_str(), 1);
    return opened;
  }();
  return there;
}

}  // namespace

bool bench_in_window() { return kBenchDisplayThere; }

std::string bench_shown_argument() { return kBenchDisplayThere ? "" : "--headless"; }

void bench_prepare_display_and_sound() {
  // The answer is cached in a static, so a child forked later inherits it and need not start SDL
  // audio itself.
  if (kBenchDisplayThere) sound_device_there();
}

void bench_release_display_and_sound() {
  if (!kBenchDisplayThere) return;
  for (const char* name : {"SDL_VIDEODRIVER", "SDL_AUDIODRIVER", "EGL_PLATFORM"}) unsetenv(name);
  // Without a device the sound is still mixed on SDL's audio thread at the device's pace, as a
  // player's is, into nothing.
  if (!sound_device_there()) {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
  }
}

std::string bench_shown_label(const std::string& printed) {
  if (!kBenchDisplayThere) return "headless: no window, no sound";
  // The line that names a driver wins over a "no audio" line. With only "no audio: busy" printed,
  // the label is "window, sound silent (no audio: busy)".
  if (const std::string driver = printed_rest_of_line(printed, "sound plays through SDL's "); !driver.empty())
    return "window, sound through " + driver + (sound_device_there() ? "" : " (no audio device here)");
  if (const std::string missing = printed_rest_of_line(printed, "no audio"); !missing.empty())
    return "window, sound silent (no audio" + missing + ")";
  return "window, sound silent";
}

ProgramRun bench_run_program(const std::string& program, const std::string& arguments,
                             const std::string& home) {
  // Made even when a home is given, since the output and the peak report are kept here, outside
  // the caller's folder.
  TempDir fresh("bench_home_");
  const std::string& folder = home.empty() ? fresh.path() : home;
  const std::string output = fresh.path() + "/output.txt";
  // All three XDG folders point at the home, and exec replaces the shell with the program, so its
  // exit status is the program's own. Paths are put in single quotes and must not contain one; the
  // arguments are left for the shell to split.
  const std::string command = "XDG_CONFIG_HOME='" + folder + "' XDG_DATA_HOME='" + folder +
                              "' XDG_CACHE_HOME='" + folder + "' exec '" + program + "' " + arguments +
                              " > '" + output + "' 2>&1";
  const auto start = std::chrono::steady_clock::now();
  const std::string report = fresh.path() + "/peak.txt";
  bench_prepare_display_and_sound();
  const pid_t child = fork();
  if (child == 0) {
    bench_release_display_and_sound();
    // This fork's peak is this process's memory: the small launcher's own fork measures the program.
    execl(DUSTREK_MEASURED_RUN, "measured_run", report.c_str(), "/bin/sh", "-c", command.c_str(),
          static_cast<char*>(nullptr));
    // Reached only if execl fails. _exit skips the exit handlers and stream flushes that belong to
    // the parent, and 127 makes the run count as not ok.
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  // A failed fork or wait gives a default ProgramRun, with ok false and zero times.
  if (child < 0 || wait4(child, &status, 0, &usage) != child) return {};
  ProgramRun run;
  run.wall_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  // The usage from wait4 covers the child and the descendants it waited for, so the launcher's and
  // shell's own time is included.
  run.cpu_ms = millis(usage.ru_utime) + millis(usage.ru_stime);
  run.peak_mib = peak_kib(report) / 1024.0;
  std::ostringstream printed;
  printed << std::ifstream(output).rdbuf();
  run.printed = printed.str();
  return run;
}

std::optional<double> bench_printed_number(const std::string& printed, const std::string& label) {
  const size_t at = printed.find(label);
  if (at == std::string::npos) return std::nullopt;
  const char* number = printed.c_str() + at + label.size();
  char* end = nullptr;
  const double value = std::strtod(number, &end);
  // strtod leaves end at the start when it finds no number, which tells that case from a printed
  // 0.
  if (end == number) return std::nullopt;
  return value;
}

std::optional<double> bench_printed_number_before(const std::string& printed, const std::string& label,
                                                  const std::string& before) {
  // If the text lacks `before`, end is npos and the whole text is searched. For "t 1, t 2, stop, t
  // 3" with label "t " and before "stop", the result is 2.
  const size_t end = printed.find(before);
  const std::string earlier = printed.substr(0, end);
  const size_t at = earlier.rfind(label);
  if (at == std::string::npos) return std::nullopt;
  return bench_printed_number(earlier.substr(at), label);
}

const BenchTrackFiles& bench_track_files() {
  // Built on the first call and kept until the program exits, when the folder's destructor runs.
  static const TrackFolder folder;
  return folder.files;
}
