#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gl/gl_api.h"

// The recording layer: while it runs, every call through the `gl` table is noted (function and
// arguments) and then passed on to the driver, so tests on the headless context can count what a
// cache issues and still see the real result.

struct GlRecordedCall {
  GlCall call;
  // Arguments in order: numbers as they are, pointers and GLsync as their address; unused: 0.
  std::array<double, 10> args;
  int arg_count;
  uint16_t pointer_args;  // bit i set: argument i is a pointer (described as "ptr")
};

// Puts the recording layer in place (if it is not already) and empties the record.
void gl_recorder_start();
// Restores the direct table; the record stays readable.
void gl_recorder_stop();
void gl_recorder_clear();

const std::vector<GlRecordedCall>& gl_recorder_calls();
// Number of recorded calls of one function.
size_t gl_recorder_count(GlCall call);
// One call as "glName(arg, ...)", pointers as "ptr".
std::string gl_describe_call(const GlRecordedCall& call);

// The record as text, one "glName(arg, ...)" per line with pointers as "ptr" (their addresses
// change from run to run), for comparing in tests.
std::string gl_recorder_describe();
