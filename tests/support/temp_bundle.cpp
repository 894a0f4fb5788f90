#include "tests/support/temp_bundle.h"

#include <filesystem>
#include <fstream>

#include "tests/support/temp_dir.h"

TempBundle::TempBundle() : dir_(test_make_temp_dir("bundle_")), env_("DUSTREK_BUNDLE", dir_) {}

TempBundle::~TempBundle() { std::filesystem::remove_all(dir_); }

void TempBundle::write(const std::string& name, const std::string& bytes) const {
  std::ofstream(dir_ + "/" + name, std::ios::binary) << bytes;
}

void TempBundle::write(const std::string& name, const ByteBuffer& bytes) const {
  write(name, std::string(reinterpret_cast<const char*>(bytes.data), static_cast<size_t>(bytes.length)));
}
