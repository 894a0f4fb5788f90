#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One fuzz target per loader of outside data. A target source defines its body with FUZZ_TARGET:
//   FUZZ_TARGET(replay) { ... return 0; }
// Built for libFuzzer (DUSTREK_LIBFUZZER) the body becomes LLVMFuzzerTestOneInput of its own
// program; built into the unit tests it is registered by name, and the regression test replays the
// target's corpus through it. A body returns 0; a fault it finds itself (a differential check that
// fails) stops the program through fuzz_require.

using FuzzEntry = int (*)(const uint8_t* data, size_t size);

struct FuzzTarget {
  std::string name;
  FuzzEntry entry;
};

// Every target linked into this program, in registration order.
const std::vector<FuzzTarget>& fuzz_targets();

struct FuzzRegistration {
  FuzzRegistration(const char* name, FuzzEntry entry);
};

// Stops the program with the message when the condition fails: a fault for the fuzzer to record.
void fuzz_require(bool condition, const char* what);

// Runs the loader call; a FATAL inside it (a loader that stops the program on broken bundle data
// by design) comes back as false instead of stopping the program.
template <typename F>
bool fuzz_stops_as_refusal(F&& call);

// A folder of its own for targets whose loader reads files, removed with everything in it when the
// program ends.
const std::string& fuzz_scratch_folder();

// Writes the bytes to the file (whole, replacing it).
void fuzz_write_file(const std::string& path, const uint8_t* data, size_t size);

#ifdef DUSTREK_LIBFUZZER
#define FUZZ_TARGET(name)                                                   \
  static int fuzz_target_##name(const uint8_t* data, size_t size);          \
  extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { \
    return fuzz_target_##name(data, size);                                  \
  }                                                                         \
  static int fuzz_target_##name(const uint8_t* data, size_t size)
#else
#define FUZZ_TARGET(name)                                                            \
  static int fuzz_target_##name(const uint8_t* data, size_t size);                   \
  static const FuzzRegistration fuzz_registration_##name(#name, fuzz_target_##name); \
  static int fuzz_target_##name(const uint8_t* data, size_t size)
#endif

// ---- implementation of the template

struct FuzzStop {};

// Makes FATAL throw FuzzStop while it lives.
class FuzzFatalAsStop {
 public:
  FuzzFatalAsStop();
  ~FuzzFatalAsStop();
  FuzzFatalAsStop(const FuzzFatalAsStop&) = delete;
  FuzzFatalAsStop& operator=(const FuzzFatalAsStop&) = delete;
};

template <typename F>
bool fuzz_stops_as_refusal(F&& call) {
  FuzzFatalAsStop guard;
  try {
    call();
    return true;
  } catch (const FuzzStop&) {
    return false;
  }
}
