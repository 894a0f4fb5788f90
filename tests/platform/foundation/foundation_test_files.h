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
  bool folder;       // a folder stands where the file should be
  const char* logged;
};

inline std::vector<UnwritableStoreFile> foundation_unwritable_store_files() {
  return {
      {"unreadable", "store.json", true, "cannot be read"},
      // a name so long that the set-aside name would be too long for the file system
      {"cannot be set aside", std::string(240, 's'), false, "cannot be set aside"},
  };
}

// Puts the case's folder, or a damaged file, at the path.
inline void foundation_put_unwritable(const UnwritableStoreFile& c, const std::string& path) {
  if (c.folder) {
    std::filesystem::create_directories(path);
  } else {
    foundation_write_file(path, "{\"cut");
  }
}

// Whether what foundation_put_unwritable put at the path is still there as it was.
inline bool foundation_unwritable_kept(const UnwritableStoreFile& c, const std::string& path) {
  return c.folder ? std::filesystem::is_directory(path) : foundation_read_file(path) == "{\"cut";
}
