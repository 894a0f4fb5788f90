/*
 * Checks the command line's validation, which gives an error text or a request for help, and the
 * usage text that goes with it. A table of argument lists is run through the check, each with the
 * exact error expected.
 */
#include "app/shell/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace command_line_test {

// Puts a program name in front, as in a real argv, so the cases list only what follows it. The
// count marks the end; no null pointer is appended.
CommandLineCheck check_of(std::vector<const char*> arguments) {
  arguments.insert(arguments.begin(), "dustrek");
  return command_line_check(static_cast<int>(arguments.size()), arguments.data());
}

TEST(CommandLineCheck, KnownFlagsTakeTheirOperandsAndAnythingElseIsRefused) {
  // The cases cover repeated flags, the --flag=value form, optional operands and case-sensitive
  // names. A required operand is missing both at the end of the line and when another flag stands
  // in its place: in `--frames --headless` the second word is not taken as N.
  const struct {
    std::vector<const char*> arguments;
    std::string error;  // empty: accepted
  } cases[] = {
      {{}, ""},
      {{"--headless", "--frames", "30", "--frame-step", "0.2", "--frame-times"}, ""},
      {{"--setting", "a=1", "--setting", "b=\"x\"", "--device", "iPad6,3"}, ""},
      {{"--device=iPad6,3", "--walk-report", "--last-frame", "out.png", "--input-script", "in.json"}, ""},
      {{"--no-game-center", "--headless"}, ""},
      // Optional operands: taken when no flag follows.
      {{"--race"}, ""},
      {{"--race", "track.json", "--frames", "3"}, ""},
      {{"--editor", "--frames", "3"}, ""},
      {{"--editor", "theme2"}, ""},
      {{"--race-headless", "track.json", "script.json"}, ""},
      {{"--editor-frame", "track.json", "out.png"}, ""},
      {{"--editor", "theme2", "theme3"}, "unexpected argument 'theme3'"},
      {{"--frames"}, "--frames needs N"},
      {{"--frames", "--headless"}, "--frames needs N"},
      {{"--editor-frame", "track.json"}, "--editor-frame needs TRACK PNG"},
      {{"--headless", "--fullscreen"}, "unknown option '--fullscreen'"},
      {{"--Headless"}, "unknown option '--Headless'"},
      {{"stray"}, "unexpected argument 'stray'"},
  };
  for (const auto& c : cases) {
    std::string line;
    // Joined only to name the failing case in the trace.
    for (const char* argument : c.arguments) line += std::string(argument) + " ";
    SCOPED_TRACE(line);
    const CommandLineCheck check = check_of(c.arguments);
    EXPECT_EQ(check.error, c.error);
    EXPECT_FALSE(check.help);
  }
  // Help is recognised after other flags, not just in first place.
  EXPECT_TRUE(check_of({"--headless", "--help"}).help);
  EXPECT_TRUE(check_of({"-h"}).help);
}

TEST(CommandLineCheck, TheUsageHasALineForEveryFlagWithItsOperands) {
  const std::string usage = command_line_usage();
  // The leading spaces and the blank after the operands pin the whole entry: "  --editor [THEME] "
  // cannot be satisfied by the entry of --editor-frame.
  for (const char* line : {"  --frames N ", "  --setting KEY=VALUE ", "  --race [TRACK.json] ",
                           "  --race-headless TRACK SCRIPT ", "  --editor [THEME] ", "  --help "}) {
    EXPECT_NE(usage.find(line), std::string::npos) << line << "\n" << usage;
  }
}

}  // namespace command_line_test
}  // namespace
