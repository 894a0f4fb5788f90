#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

TempDir::TempDir(const std::string& prefix) {
  std::string pattern = testing::TempDir() + prefix + "XXXXXX";
  if (!mkdtemp(pattern.data())) ADD_FAILURE() << "cannot create a folder like " << pattern;
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}
