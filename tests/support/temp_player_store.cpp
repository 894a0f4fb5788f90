/*
 * Leads the XDG folders to a temporary root and resets the shared Database around their lifetime.
 * The variables are set before the settings file's path is worked out from them, so the order of
 * the members matters.
 */
#include "tests/support/temp_player_store.h"

#include "platform/base/paths.h"
#include "tests/support/temp_dir.h"

TempPlayerStore::TempPlayerStore()
    : root_("player_store_"),
      data_("XDG_DATA_HOME", path_join(root_.path(), "data")),
      cache_("XDG_CACHE_HOME", path_join(root_.path(), "cache")),
      config_("XDG_CONFIG_HOME", path_join(root_.path(), "config")),
      settings_(path_join(path_config_dir(), "settings.json"), loop_) {
  loop_.useManualClock();
  restart();
}

TempPlayerStore::~TempPlayerStore() {
  // Reset without settings, because settings_ is about to go with this object.
  Database::resetSharedDatabase();
  settings_.synchronize();  // nothing left for its destructor to write into the removed folder
}

void TempPlayerStore::restart() { Database::resetSharedDatabase(&settings_); }

std::string TempPlayerStore::databasePath() const { return path_join(path_data_dir(), "db.sqlite3"); }

std::string TempPlayerStore::cachePath() const { return path_join(path_cache_dir(), "cache.sqlite3"); }
