#pragma once

#include <string>

#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

// A fresh game cache folder (XDG_CACHE_HOME pointed at a temporary folder) while the object lives;
// the variable is restored and the folder removed at the end.
class TempCacheFolder {
 public:
  TempCacheFolder();
  TempCacheFolder(const TempCacheFolder&) = delete;
  TempCacheFolder& operator=(const TempCacheFolder&) = delete;

  // Full path of a file in the game's cache folder.
  std::string path(const std::string& name) const;
  void write(const std::string& name, const std::string& bytes) const;

 private:
  TempDir root_;
  ScopedEnv env_;
};
