#include "tests/fuzz/fuzz_target.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/base/log.h"

namespace {

std::vector<FuzzTarget>& registry() {
  static std::vector<FuzzTarget> targets;
  return targets;
}

[[noreturn]] void throw_stop() { throw FuzzStop(); }

// The scratch folder's owner: made on first use, removed at exit.
struct ScratchFolder {
  ScratchFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/dustrek_fuzz_XXXXXX";
    if (!mkdtemp(pattern.data())) {
      std::perror("fuzz scratch folder");
      std::abort();
    }
    path = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  std::string path;
};

}  // namespace

const std::vector<FuzzTarget>& fuzz_targets() { return registry(); }

FuzzRegistration::FuzzRegistration(const char* name, FuzzEntry entry) { registry().push_back({name, entry}); }

void fuzz_require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

FuzzFatalAsStop::FuzzFatalAsStop() { log_set_fatal_handler(throw_stop); }

FuzzFatalAsStop::~FuzzFatalAsStop() { log_set_fatal_handler(nullptr); }

const std::string& fuzz_scratch_folder() {
  static ScratchFolder folder;
  return folder.path;
}

void fuzz_write_file(const std::string& path, const uint8_t* data, size_t size) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

#ifdef DUSTREK_LIBFUZZER
// The loaders log every refusal; at thousands of inputs a second that is noise, unless
// DUSTREK_FUZZ_LOG is set to see why an input was refused.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (!std::getenv("DUSTREK_FUZZ_LOG")) log_set_sink([](const char*, void*) {}, nullptr);
  return 0;
}
#endif
