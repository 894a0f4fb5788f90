#include "tests/support/temp_cache_folder.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/base/paths.h"

TempCacheFolder::TempCacheFolder() {
  if (const char* value = std::getenv("XDG_CACHE_HOME")) saved_ = value;
  std::string pattern = testing::TempDir() + "cache_XXXXXX";
  root_ = mkdtemp(pattern.data());
  setenv("XDG_CACHE_HOME", root_.c_str(), 1);
  std::filesystem::create_directories(path_cache_dir());
}

TempCacheFolder::~TempCacheFolder() {
  if (saved_) {
    setenv("XDG_CACHE_HOME", saved_->c_str(), 1);
  } else {
    unsetenv("XDG_CACHE_HOME");
  }
  std::filesystem::remove_all(root_);
}

std::string TempCacheFolder::path(const std::string& name) const { return path_join(path_cache_dir(), name); }

void TempCacheFolder::write(const std::string& name, const std::string& bytes) const {
  std::ofstream(path(name), std::ios::binary) << bytes;
}
