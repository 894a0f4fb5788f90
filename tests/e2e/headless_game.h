#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/json_fwd.h"
#include "tests/support/program_output.h"

// Whether the sanitizer build's leak check runs as the game ends, forgiving only the libraries of
// tests/support/lsan_suppressions.txt; a build without the sanitizers reads neither.
enum class LeakCheck { kOff, kOn };

// Runs `dustrek --headless <arguments>` with its settings, data and cache in temporary folders of its
// own (removed afterwards; in "config", "data" and "cache" below `home` when one is given, which stay);
// collects its output and error. With `kill_at`, the game is killed as soon as its output shows that
// text, as a player's device may kill it. A leak found ends it with exit code 1 and the report.
// `launcher` starts the command line (a program that runs the game in another setting, with its
// arguments and a trailing space).
ProgramOutput run_headless_game(const std::string& arguments, const std::string& home = "",
                                const std::string& kill_at = "", LeakCheck leaks = LeakCheck::kOff,
                                const std::string& launcher = "");

// The frames the run's closing line reports ("run ended after X s: N frames drawn"), none without it.
std::optional<int> frames_drawn(const std::string& printed);

// Whether the run's output shows the texts in the order given.
bool printed_in_order(const std::string& printed, const std::vector<std::string>& texts);

// How many times `text` appears in the run's output.
size_t count_of(const std::string& printed, const std::string& text);

// The profile record the runs below `home` left in their settings store; null without one.
Json saved_profile(const std::string& home);
