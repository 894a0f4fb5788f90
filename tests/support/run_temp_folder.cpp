#include "tests/support/run_temp_folder.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

namespace {

constexpr const char* kRunFolderVariable = "DUSTREK_TEST_RUN_FOLDER";

}  // namespace

RunTempFolder::RunTempFolder() {
  if (const char* inherited = std::getenv(kRunFolderVariable); inherited && *inherited) {
    path_ = inherited;
    return;
  }
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/dustrek_test_run_XXXXXX";
  if (!mkdtemp(pattern.data())) {
    std::perror(pattern.c_str());
    return;
  }
  path_ = pattern;
  owner_pid_ = getpid();
  setenv(kRunFolderVariable, path_.c_str(), 1);
  setenv("TMPDIR", path_.c_str(), 1);
  setenv("TEST_TMPDIR", path_.c_str(), 1);
}

RunTempFolder::~RunTempFolder() {
  if (owner_pid_ != getpid()) return;
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}
