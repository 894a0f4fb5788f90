#pragma once

#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/temp_dir.h"

inline std::string foundation_read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void foundation_write_file(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}
