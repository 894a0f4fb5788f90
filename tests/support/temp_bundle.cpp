#include "tests/support/temp_bundle.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

TempBundle::TempBundle() {
  if (const char* value = std::getenv("DUSTREK_BUNDLE")) saved_ = value;
  std::string pattern = testing::TempDir() + "bundle_XXXXXX";
  dir_ = mkdtemp(pattern.data());
  setenv("DUSTREK_BUNDLE", dir_.c_str(), 1);
}

TempBundle::~TempBundle() {
  if (saved_) {
    setenv("DUSTREK_BUNDLE", saved_->c_str(), 1);
  } else {
    unsetenv("DUSTREK_BUNDLE");
  }
  std::filesystem::remove_all(dir_);
}

void TempBundle::write(const std::string& name, const std::string& bytes) const {
  std::ofstream(dir_ + "/" + name, std::ios::binary) << bytes;
}

void TempBundle::write(const std::string& name, const ByteBuffer& bytes) const {
  write(name, std::string(reinterpret_cast<const char*>(bytes.data), static_cast<size_t>(bytes.length)));
}
