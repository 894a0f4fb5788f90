// `dustrek --race-headless`: a lap of the bundle's default track in a process of its own, two
// processes running the same script print the same race bit for bit, and the race loads none of the
// libraries only a window, drawing, text or the network need.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/support/program_output.h"
#include "tests/support/temp_dir.h"

namespace {

using HeadlessRace = ProgramOutput;

// The child inherits the environment, so leak checking is off there: in an address sanitizer build
// a leak report would change the exit code the tests compare. Both paths stand in single quotes
// for the shell and must not contain one.
HeadlessRace run_headless_race(const std::string& track, const std::string& script) {
  setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
  return program_output(std::string(DUSTREK_PROGRAM) + " --race-headless '" + track + "' '" + script +
                        "' 2>/dev/null");
}

// The temporary stream closes at the end of its statement, so the text is on disk before a program
// reads it. A second call with the same directory overwrites the script.
std::string write_script(const TempDir& dir, const std::string& text) {
  const std::string path = dir.path() + "/script.json";
  std::ofstream(path) << text;
  return path;
}

const std::string kTrack = std::string(DUSTREK_TEST_BUNDLE_DIR) + "/default_track.json";
constexpr const char* kLap =
    R"({"max_frames": 6000, "phases": [{"from": 0, "controller": {"analog": true, "gas": 1}}]})";

// Matches whole lines, after a newline or at the very start, so "sound dustrek_n/Race/Start 1" is
// not found in a line ending in "Start 10".
bool has_line(const std::string& printed, const std::string& line) {
  return printed.find("\n" + line + "\n") != std::string::npos || printed.rfind(line + "\n", 0) == 0;
}

}  // namespace

TEST(RaceHeadless, ALapOfTheDefaultTrackIsReportedWithItsSoundsAndSplits) {
  TempDir dir("race_headless");
  const HeadlessRace race = run_headless_race(kTrack, write_script(dir, kLap));
  ASSERT_EQ(race.exit_code, 0) << race.printed.substr(0, 4000);
  EXPECT_TRUE(has_line(race.printed, "call racePrepareCompleted"));
  EXPECT_TRUE(has_line(race.printed, "call raceStarted"));
  EXPECT_TRUE(has_line(race.printed, "sound dustrek_n/Race/TimerTick 3"));
  EXPECT_TRUE(has_line(race.printed, "sound dustrek_n/Race/Start 1"));
  const size_t first = race.printed.find("call showSplit(");
  // With no split at all, first is npos and first + 1 wraps to 0; this search then fails too, so
  // the one assertion below covers both.
  const size_t second = race.printed.find("call showSplit(", first + 1);
  ASSERT_NE(second, std::string::npos);
  // The six characters before the closing bracket are the last three arguments: the middle one
  // goes from 0 at the first split to 1 at the second.
  EXPECT_EQ(race.printed.compare(race.printed.find(')', first) - 6, 6, ",0,0,3"), 0);
  EXPECT_EQ(race.printed.compare(race.printed.find(')', second) - 6, 6, ",0,1,3"), 0);
  const size_t finish = race.printed.find("call raceFinished(");
  ASSERT_NE(finish, std::string::npos);
  EXPECT_EQ(race.printed.compare(race.printed.find('\n', finish) - 3, 3, ",1)"), 0);
  EXPECT_NE(race.printed.find("record [4,"), std::string::npos);
}

TEST(RaceHeadless, TwoProcessesRunningTheSameScriptPrintTheSameRace) {
  TempDir dir("race_headless");
  const std::string script = write_script(dir, kLap);
  const HeadlessRace first = run_headless_race(kTrack, script);
  const HeadlessRace second = run_headless_race(kTrack, script);
  ASSERT_EQ(first.exit_code, 0);
  EXPECT_EQ(first.printed, second.printed);
}

TEST(RaceHeadless, UnreadableOrBrokenInputIsRefused) {
  TempDir dir("race_headless");
  // Each run has one bad input, first a track that does not exist, then a script with a frame of
  // -1, so neither refusal can hide the other.
  EXPECT_EQ(run_headless_race(dir.path() + "/none.json", write_script(dir, kLap)).exit_code, 2);
  EXPECT_EQ(run_headless_race(kTrack, write_script(dir, R"({"frame": -1})")).exit_code, 2);
}

TEST(RaceHeadless, LoadsNoLibraryOnlyAWindowDrawingTextOrTheNetworkNeed) {
  TempDir dir("race_headless");
  // run_headless_race drops stderr, which is what this test reads. In the command below 2>&1 has
  // to come before >/dev/null: stderr takes the captured output first, then stdout alone is
  // discarded.
  setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
  // The loader names every object it loads ("file=libSDL2-2.0.so.0 [0]; needed by ...") on stderr.
  const ProgramOutput race =
      program_output("LD_DEBUG=files " + std::string(DUSTREK_PROGRAM) + " --race-headless '" + kTrack +
                     "' '" + write_script(dir, kLap) + "' 2>&1 >/dev/null");
  ASSERT_EQ(race.exit_code, 0);
  // Without this, an empty loader log would pass all the checks below.
  ASSERT_NE(race.printed.find("file=libstdc++"), std::string::npos) << "the loader named nothing";
  for (const char* library : {"libSDL2", "libEGL", "libGLESv2", "libcairo", "libpango", "libgobject",
                              "libglib", "libcurl", "libsqlite3", "libcrypto"}) {
    // The names are prefixes, so "file=libSDL2" also matches "file=libSDL2-2.0.so.0".
    EXPECT_EQ(race.printed.find(std::string("file=") + library), std::string::npos) << library;
  }
}
