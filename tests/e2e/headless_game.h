#pragma once

#include <optional>
#include <string>

#include "platform/foundation/json_fwd.h"
#include "tests/support/program_output.h"

// Runs `dustrek --headless <arguments>` with its settings, data and cache in temporary folders of its
// own (removed afterwards; in "config", "data" and "cache" below `home` when one is given, which stay)
// and leak detection off (the software rasteriser's); collects its output and error. With `kill_at`,
// the game is killed as soon as its output shows that text, as a player's device may kill it.
ProgramOutput run_headless_game(const std::string& arguments, const std::string& home = "",
                                const std::string& kill_at = "");

// The frames the run's closing line reports ("run ended after X s: N frames drawn"), none without it.
std::optional<int> frames_drawn(const std::string& printed);

// How many times `text` appears in the run's output.
size_t count_of(const std::string& printed, const std::string& text);

// The profile record the runs below `home` left in their settings store; null without one.
Json saved_profile(const std::string& home);
