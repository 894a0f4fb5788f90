#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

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

// A store file that a store can neither read nor set aside, so it must refuse to write over it.
struct UnwritableStoreFile {
  const char* what;
  std::string name;  // its name in its folder
  bool closed;       // its mode bits let nobody read it (a test holds ScopedWithoutOverrideRights)
  const char* logged;
};

inline std::vector<UnwritableStoreFile> foundation_unwritable_store_files() {
  return {
      {"unreadable", "store.json", true, "cannot be read (Permission denied)"},
      // a name so long that the set-aside name would be too long for the file system
      {"cannot be set aside", std::string(240, 's'), false, "cannot be set aside"},
  };
}

constexpr const char* kUnwritableStoreText = "{\"cut";

// Puts the case's damaged file at the path.
inline void foundation_put_unwritable(const UnwritableStoreFile& c, const std::string& path) {
  foundation_write_file(path, kUnwritableStoreText);
  if (c.closed) std::filesystem::permissions(path, std::filesystem::perms::none);
}

// Whether what foundation_put_unwritable put at the path is still there as it was.
inline bool foundation_unwritable_kept(const std::string& path) {
  return foundation_read_file(path) == kUnwritableStoreText;
}
