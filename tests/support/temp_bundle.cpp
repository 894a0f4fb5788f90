#include "tests/support/temp_bundle.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

namespace {

std::string make_temp_dir() {
  std::string pattern = testing::TempDir() + "bundle_XXXXXX";
  return mkdtemp(pattern.data());
}

}  // namespace

TempBundle::TempBundle() : dir_(make_temp_dir()), env_("DUSTREK_BUNDLE", dir_) {}

TempBundle::~TempBundle() { std::filesystem::remove_all(dir_); }

void TempBundle::write(const std::string& name, const std::string& bytes) const {
  std::ofstream(dir_ + "/" + name, std::ios::binary) << bytes;
}

void TempBundle::write(const std::string& name, const ByteBuffer& bytes) const {
  write(name, std::string(reinterpret_cast<const char*>(bytes.data), static_cast<size_t>(bytes.length)));
}
