#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <string>

// A fresh folder under the test's temporary folder.
inline std::string foundation_temp_dir() {
  std::string dir = testing::TempDir() + "foundation_XXXXXX";
  return mkdtemp(dir.data());
}

inline std::string foundation_read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void foundation_write_file(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}
