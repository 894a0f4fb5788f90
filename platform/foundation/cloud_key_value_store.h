#pragma once

#include <memory>
#include <set>
#include <string>

#include "platform/foundation/json_fwd.h"
#include "platform/foundation/json_store_file.h"
#include "platform/foundation/key_value_store.h"
#include "platform/foundation/notification_center.h"

// Posted (object: the store) when another writer changed the store's file. User information:
// kCloudKeyValueStoreChangeReasonKey (a CloudKeyValueStoreChangeReason number) and
// kCloudKeyValueStoreChangedKeysKey (array of the changed keys).
inline constexpr const char* kCloudKeyValueStoreDidChangeExternallyNotification =
    "CloudKeyValueStoreDidChangeExternallyNotification";
inline constexpr const char* kCloudKeyValueStoreChangeReasonKey = "CloudKeyValueStoreChangeReason";
inline constexpr const char* kCloudKeyValueStoreChangedKeysKey = "CloudKeyValueStoreChangedKeys";

enum CloudKeyValueStoreChangeReason {
  kCloudKeyValueStoreServerChange = 0,
  kCloudKeyValueStoreInitialSyncChange = 1,
  kCloudKeyValueStoreQuotaViolationChange = 2,
  kCloudKeyValueStoreAccountChange = 3,
};

// The stand-in for the cloud key-value store that mirrors a few values between the player's
// devices: a JSON file in $XDG_DATA_HOME/dustrek/cloud/ that every instance of the game shares.
// Each writer writes only the keys it changed over what is on disk, so writers do not undo each
// other. The file is watched from the run loop; a change by another writer updates the values and
// posts kCloudKeyValueStoreDidChangeExternallyNotification with the reason "server change".
class CloudKeyValueStore : public KeyValueStore {
 public:
  // The program's store, on the main run loop and the default centre.
  static CloudKeyValueStore& defaultStore();

  // A store kept in `path`, watched and written on `loop`, posting on `center`.
  CloudKeyValueStore(std::string path, RunLoop& loop, NotificationCenter& center);
  // Writes what is still pending.
  ~CloudKeyValueStore() override;

  // Whether the device is signed in to the cloud: the local stand-in is, unless switched off to
  // stand for a device without an account.
  static bool accountAvailable() { return account_available_; }
  static void setAccountAvailable(bool available) { account_available_ = available; }

  // Takes in changes by other writers, then writes this store's own.
  bool synchronize() override;
  Json dictionaryRepresentation() const override;
  bool damagedFileSetAside() const override { return file_.damagedFileSetAside(); }

 protected:
  const Json* find(const std::string& key) const override;
  void store(const std::string& key, Json value) override;

 private:
  // Reads the file when another writer changed it and takes in what differs, posting the
  // change notification when `notify` is set.
  void takeOutsideChanges(bool notify);
  // Writes this store's changes over the file's current content.
  bool writeOwnChanges(bool notify);

  JsonStoreFile file_;
  NotificationCenter& center_;
  std::unique_ptr<Json> on_disk_;  // the file as last read or written
  std::unique_ptr<Json> values_;   // what this store shows: on_disk_ with its own pending changes
  std::set<std::string> changed_keys_;
  RunLoopHandle watch_;
  static inline bool account_available_ = true;
};
