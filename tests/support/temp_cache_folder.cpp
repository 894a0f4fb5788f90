#include "tests/support/temp_cache_folder.h"

#include <filesystem>
#include <fstream>

#include "platform/base/paths.h"
#include "tests/support/temp_dir.h"

TempCacheFolder::TempCacheFolder() : root_(test_make_temp_dir("cache_")), env_("XDG_CACHE_HOME", root_) {
  std::filesystem::create_directories(path_cache_dir());
}

TempCacheFolder::~TempCacheFolder() { std::filesystem::remove_all(root_); }

std::string TempCacheFolder::path(const std::string& name) const { return path_join(path_cache_dir(), name); }

void TempCacheFolder::write(const std::string& name, const std::string& bytes) const {
  std::ofstream(path(name), std::ios::binary) << bytes;
}
