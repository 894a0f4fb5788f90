#pragma once

#include <string>

#include "app/player/database.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/user_defaults.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

// Fresh XDG data, cache and config folders for the player's local store while the object lives. The
// shared Database is closed on entry and on exit (before the folders go), and keeps its player
// statistics in a settings file of the temporary config folder. The variables are restored and the
// folders removed at the end, also when the test fails.
class TempPlayerStore {
 public:
  TempPlayerStore();
  ~TempPlayerStore();
  TempPlayerStore(const TempPlayerStore&) = delete;
  TempPlayerStore& operator=(const TempPlayerStore&) = delete;

  // The shared store, opened on first use.
  Database& database() const { return Database::sharedDatabase(); }
  // Closes the shared store; the next database() opens the files again.
  void restart();

  const std::string& root() const { return root_.path(); }
  // Paths of "db.sqlite3" and "cache.sqlite3".
  std::string databasePath() const;
  std::string cachePath() const;
  UserDefaults& settings() { return settings_; }

 private:
  TempDir root_;
  ScopedEnv data_;
  ScopedEnv cache_;
  ScopedEnv config_;
  RunLoop loop_;
  UserDefaults settings_;
};
