/*
 * Points the bundle variable at a temporary folder and writes test files there, replacing any file
 * of the same name.
 */
#include "tests/support/temp_bundle.h"

#include <fstream>

// The folder comes first because the variable takes its path.
TempBundle::TempBundle() : dir_("bundle_"), env_("DUSTREK_BUNDLE", dir_.path()) {}

void TempBundle::write(const std::string& name, const std::string& bytes) const {
  std::ofstream(dir_.path() + "/" + name, std::ios::binary) << bytes;
}

void TempBundle::write(const std::string& name, const ByteBuffer& bytes) const {
  write(name, std::string(reinterpret_cast<const char*>(bytes.data), static_cast<size_t>(bytes.length)));
}
