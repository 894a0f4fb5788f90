#pragma once

// `dustrek --race-headless <track> <script>`: runs the script's race on the track document without a
// screen and prints what the race told the race screen, the effects it started, the result, the car's
// condition at the end and the chassis pose after every fixed step (hexadecimal floats, so runs compare bit
// for bit).

// The two paths after "--race-headless", when the command line has it.
struct RaceHeadlessArguments {
  const char* track = nullptr;
  const char* script = nullptr;
};
bool race_headless_arguments(int argc, char** argv, RaceHeadlessArguments* arguments);

// Runs it on the current GL context with the launch resources loaded; the process's exit code: 0 when
// the race was reported, 1 when it was not, 2 for unreadable or refused input.
int race_headless_run(const RaceHeadlessArguments& arguments);
