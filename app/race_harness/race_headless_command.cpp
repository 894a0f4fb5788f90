/*
 * Plays one race without a screen from the command line. The arguments name two files; both are
 * read whole and parsed, the harness runs the script on the track, and the result goes to stdout
 * as lines of text. Input that cannot be read or parsed ends the run with a line on stderr before
 * a race starts.
 */
#include "app/race_harness/race_headless_command.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "app/race_harness/race_harness.h"
#include "app/race_harness/race_pose_line.h"
#include "app/race_harness/race_script.h"
#include "common/race/race_state.h"
#include "platform/base/json.h"
#include "platform/base/paths.h"

namespace {

// 64 * 2^20 = 67,108,864 bytes, applied to each file on its own.
constexpr size_t kMaxInputBytes = 64u << 20;

// Reads the file by what it is (a device or a pipe would hold the run up for ever); false after a
// line naming `what` and the problem.
bool read_text(const char* what, const char* path, std::string* text) {
  const FileRead found = path_read_bounded(path, kMaxInputBytes, text);
  if (found == FileRead::kRead) return true;
  std::fprintf(stderr, "race-headless: cannot read the %s %s (%s)\n", what, path,
               path_read_problem(found, kMaxInputBytes).c_str());
  return false;
}

// Consecutive equal calls print as one line with their count.
void print_calls(const std::vector<std::string>& calls) {
  // Jumps from run to run: a, a, b prints "call a x2", then "call b". Equal calls with another
  // between them stay on separate lines, so the order is kept.
  for (size_t i = 0; i < calls.size();) {
    size_t same = i + 1;
    while (same < calls.size() && calls[same] == calls[i]) ++same;
    if (same - i == 1) {
      std::printf("call %s\n", calls[i].c_str());
    } else {
      std::printf("call %s x%zu\n", calls[i].c_str(), same - i);
    }
    i = same;
  }
}

void print_result(const RaceHarnessResult& result) {
  print_calls(result.calls);
  for (int i = 0; i < SOUND_EFFECT_COUNT; ++i) {
    if (result.effect_starts[i]) std::printf("sound %s %u\n", sound_effect_paths[i], result.effect_starts[i]);
  }
  std::printf("frames %u steps %zu reported %d\n", result.frames, result.samples.size(),
              result.reported ? 1 : 0);
  std::printf("condition %.4f\n", static_cast<double>(result.condition));
  std::printf("record %s\n", result.replay_record.c_str());
  char line[kRacePoseLineCapacity];
  for (size_t i = 0; i < result.samples.size(); ++i) {
    // The line has its newline but no terminating null, so it is written by the returned length.
    std::fwrite(line, 1, race_pose_line(line, i, result.samples[i]), stdout);
  }
}

}  // namespace

bool race_headless_arguments(int argc, char** argv, RaceHeadlessArguments* arguments) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--race-headless") != 0) continue;
    // Both paths must follow: with the flag at 1, argc must be at least 4.
    if (i + 2 >= argc) return false;
    // These point into argv, which must outlive them.
    arguments->track = argv[i + 1];
    arguments->script = argv[i + 2];
    return true;
  }
  return false;
}

int race_headless_run(const RaceHeadlessArguments& arguments) {
  std::string track_text, script_text, error;
  if (!read_text("track", arguments.track, &track_text) ||
      !read_text("script", arguments.script, &script_text))
    return 2;
  // With exceptions off, bad JSON comes back as a discarded value, tested next.
  auto track = std::make_shared<const Json>(Json::parse(track_text, nullptr, false));
  if (track->is_discarded() || !track->is_object()) {
    std::fprintf(stderr, "race-headless: the track %s is not a track document\n", arguments.track);
    return 2;
  }
  const std::optional<RaceScript> script = race_script_parse(script_text, error);
  if (!script) {
    std::fprintf(stderr, "race-headless: the script %s: %s\n", arguments.script, error.c_str());
    return 2;
  }
  const RaceHarnessResult result = race_harness_run(track, *script);
  // As the race screen ends a race: the texture and mesh caches go with it.
  race_shutdown();
  print_result(result);
  std::fflush(stdout);
  // An unprepared race has still printed its result above.
  if (!result.prepared) return 2;
  return result.reported ? 0 : 1;
}
