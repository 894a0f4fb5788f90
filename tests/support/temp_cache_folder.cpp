/*
 * Redirects the cache variable to a temporary folder and places test files in the game's cache
 * folder beneath it.
 */
#include "tests/support/temp_cache_folder.h"

#include <filesystem>
#include <fstream>

#include "platform/base/paths.h"

TempCacheFolder::TempCacheFolder() : root_("cache_"), env_("XDG_CACHE_HOME", root_.path()) {
  // Runs after env_ has set the variable the path depends on.
  std::filesystem::create_directories(path_cache_dir());
}

std::string TempCacheFolder::path(const std::string& name) const { return path_join(path_cache_dir(), name); }

void TempCacheFolder::write(const std::string& name, const std::string& bytes) const {
  std::ofstream(path(name), std::ios::binary) << bytes;
}
