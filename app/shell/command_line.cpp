/*
 * Checks the whole command line against one table of flags and builds the usage from the same
 * table, so a row added there is both accepted and described. command_line_check walks the
 * arguments once, skipping the operands each flag takes, and stops at the first mistake. It only
 * judges the line: operand values are neither kept nor interpreted here.
 */
#include "app/shell/command_line.h"

#include <algorithm>
#include <string_view>

namespace {

enum class Operands { kNone, kOne, kTwo, kOptional };

struct Flag {
  std::string_view name;
  Operands operands;
  std::string_view operandNames;
  std::string_view what;
};

constexpr Flag kFlags[] = {
    {"--headless", Operands::kNone, "", "run without a window, on a headless GL context"},
    {"--frames", Operands::kOne, "N", "stop N display refreshes after the first frame (headless: 60)"},
    {"--frame-step", Operands::kOne, "SECONDS", "move the clock on by that step each frame"},
    {"--frame-times", Operands::kNone, "",
     "with --frame-step, log every frame drawn with its step's wall time"},
    {"--last-frame", Operands::kOne, "PNG", "write the last frame shown when the run ends"},
    {"--device", Operands::kOne, "MODEL", "present the game as that device model (also --device=MODEL)"},
    {"--setting", Operands::kOne, "KEY=VALUE", "store VALUE (JSON, else text) in the settings; repeatable"},
    {"--input-script", Operands::kOne, "FILE", "play the input events of a JSON file into the game"},
    {"--walk-report", Operands::kNone, "", "log missing pictures and texts and every alert shown"},
    {"--no-game-center", Operands::kNone, "", "leave this machine's game centre signed out"},
    {"--race", Operands::kOptional, "[TRACK.json]", "open the race on a track document (the default track)"},
    {"--race-headless", Operands::kTwo, "TRACK SCRIPT", "run a scripted race without a window and report it"},
    {"--editor", Operands::kOptional, "[THEME]", "open the track editor on the theme's default track"},
    {"--editor-frame", Operands::kTwo, "TRACK PNG", "write one editor frame of a track"},
    {"--help", Operands::kNone, "", "print this usage"},
};

constexpr std::string_view kDeviceWithValue = "--device=";

const Flag* flag_named(std::string_view name) {
  for (const Flag& flag : kFlags) {
    if (flag.name == name) return &flag;
  }
  return nullptr;
}

// A leading dash is all that counts, so a negative number is no operand: `--frames -1` is refused
// with "--frames needs N". An empty argument is not a flag.
bool is_flag(const char* argument) { return argument[0] == '-'; }

}  // namespace

CommandLineCheck command_line_check(int argc, const char* const* argv) {
  CommandLineCheck check;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    // Handled before the table, which has no row for -h. The walk goes on, so help and error can
    // both be set.
    if (argument == "--help" || argument == "-h") {
      check.help = true;
      continue;
    }
    if (argument.starts_with(kDeviceWithValue)) continue;
    const Flag* flag = flag_named(argument);
    if (!flag) {
      check.error = is_flag(argv[i]) ? "unknown option '" + std::string(argument) + "'"
                                     : "unexpected argument '" + std::string(argument) + "'";
      return check;
    }
    const int needed = flag->operands == Operands::kTwo ? 2 : flag->operands == Operands::kOne ? 1 : 0;
    for (int n = 1; n <= needed; ++n) {
      if (i + n >= argc || is_flag(argv[i + n])) {
        check.error = std::string(flag->name) + " needs " + std::string(flag->operandNames);
        return check;
      }
    }
    // Steps over the operands so that the loop does not judge them as arguments: with
    // `--race-headless a.json s.json` found at 1, i becomes 3 and the loop goes on at 4.
    i += needed;
    if (flag->operands == Operands::kOptional && i + 1 < argc && !is_flag(argv[i + 1])) ++i;
  }
  return check;
}

std::string command_line_usage() {
  size_t width = 0;
  // The 1 is the space before the operands, counted even for a flag without any, so the unsigned
  // subtraction below cannot wrap. The widest row is `--race-headless TRACK SCRIPT` with 15 + 1 +
  // 12 = 28; `--headless` is 10 long and gets 28 - 10 + 2 = 20 spaces.
  for (const Flag& flag : kFlags) width = std::max(width, flag.name.size() + 1 + flag.operandNames.size());
  std::string usage = "usage: dustrek [options]\n";
  for (const Flag& flag : kFlags) {
    std::string left = std::string(flag.name);
    if (!flag.operandNames.empty()) left += " " + std::string(flag.operandNames);
    usage += "  " + left + std::string(width - left.size() + 2, ' ') + std::string(flag.what) + "\n";
  }
  return usage;
}
