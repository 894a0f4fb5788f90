#pragma once

#include <cstddef>

struct RaceHarnessSample;

// Room for the longest pose line: two integers, a double and eight floats in hexadecimal, a flag,
// spaces and the newline (about 200 bytes).
constexpr size_t kRacePoseLineCapacity = 256;

// Writes the headless report's line of one step into out (kRacePoseLineCapacity bytes) and returns its
// length. The bytes are those of printf's "pose %zu %d %a %a %d %a %a %a %a %a %a %a\n" with the step's
// index, state, time, speed, on-road flag, position and rotation, written without printf's cost: a
// three-minute race prints tens of thousands of them.
size_t race_pose_line(char* out, size_t index, const RaceHarnessSample& sample);

// Writes a double as printf's "%a" does (glibc: "0x1.8p+1", "-0x0p+0", "inf", "-nan") and returns the
// end of what was written; out has room for 32 bytes.
char* race_write_hex_double(char* out, double value);
