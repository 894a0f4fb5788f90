#include "tests/support/run_temp_folder.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

constexpr const char* kRunFolderVariable = "DUSTREK_TEST_RUN_FOLDER";

// The folder the run made, kept without a destructor so that it outlives every exit handler.
const char* made_folder = nullptr;
pid_t owner_pid = 0;

// Registered before the run's tests start, it runs after the exit handlers and the destructors of what
// they made.
void remove_made_folder() {
  if (!made_folder || owner_pid != getpid()) return;
  std::error_code ignored;
  std::filesystem::remove_all(made_folder, ignored);
}

}  // namespace

RunTempFolder::RunTempFolder() {
  if (const char* inherited = std::getenv(kRunFolderVariable); inherited && *inherited) return;
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/dustrek_test_run_XXXXXX";
  if (!mkdtemp(pattern.data())) {
    std::perror(pattern.c_str());
    return;
  }
  made_folder = strdup(pattern.c_str());
  owner_pid = getpid();
  std::atexit(remove_made_folder);
  setenv(kRunFolderVariable, made_folder, 1);
  setenv("TMPDIR", made_folder, 1);
  setenv("TEST_TMPDIR", made_folder, 1);
}
