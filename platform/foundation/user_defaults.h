#pragma once

#include <memory>
#include <string>

#include "platform/foundation/json_fwd.h"
#include "platform/foundation/json_store_file.h"
#include "platform/foundation/key_value_store.h"

// The settings store (user defaults): the player's options and markers in
// $XDG_CONFIG_HOME/dustrek/settings.json. Registered defaults answer for keys that have no value
// of their own and are never written to the file.
class UserDefaults : public KeyValueStore {
 public:
  // The program's store, on the main run loop, in path_config_dir()/settings.json.
  static UserDefaults& standardUserDefaults();

  // A store kept in `path`, writing its changes on `loop`. Reads the file at once.
  UserDefaults(std::string path, RunLoop& loop);
  // Writes what is still pending.
  ~UserDefaults() override;

  // Values for keys that have none; later registrations replace earlier ones key by key.
  void registerDefaults(const Json& defaults);

  bool synchronize() override;
  // The stored values over the registered defaults.
  Json dictionaryRepresentation() const override;
  bool damagedFileSetAside() const override { return file_.damagedFileSetAside(); }

 protected:
  const Json* find(const std::string& key) const override;
  void store(const std::string& key, Json value) override;

 private:
  JsonStoreFile file_;
  std::unique_ptr<Json> values_;
  std::unique_ptr<Json> registered_;
  bool dirty_ = false;
};
