#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <stdlib.h>

std::string test_make_temp_dir(const std::string& prefix) {
  std::string pattern = testing::TempDir() + prefix + "XXXXXX";
  return mkdtemp(pattern.data());
}
