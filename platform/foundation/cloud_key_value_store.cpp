#include "platform/foundation/cloud_key_value_store.h"

#include <cstdlib>

#include "platform/base/json.h"
#include "platform/base/paths.h"

namespace {

// How often the file is checked for other writers, and how soon own changes are written.
constexpr double kCloudWatchInterval = 1.0;
constexpr double kCloudWriteDelay = 1.0;

const Json* find_in(const Json& dictionary, const std::string& key) {
  auto it = dictionary.find(key);
  return it == dictionary.end() ? nullptr : &*it;
}

}  // namespace

CloudKeyValueStore& CloudKeyValueStore::defaultStore() {
  // Kept for the whole run; what is still pending is written, with nobody told, at a normal exit.
  static CloudKeyValueStore* store = [] {
    auto* created = new CloudKeyValueStore(path_join(path_join(path_data_dir(), "cloud"), "kvstore.json"),
                                           RunLoop::main(), NotificationCenter::defaultCenter());
    std::atexit([] { defaultStore().writeOwnChanges(false); });
    return created;
  }();
  return *store;
}

CloudKeyValueStore::CloudKeyValueStore(std::string path, RunLoop& loop, NotificationCenter& center)
    : KeyValueStore(loop, kCloudWriteDelay),
      file_(std::move(path), "cloud store"),
      center_(center),
      on_disk_(std::make_unique<Json>(file_.read().value_or(Json::object()))),
      values_(std::make_unique<Json>(*on_disk_)) {
  watch_ = loop.every(kCloudWatchInterval, lifetime(), [this] {
    if (file_signature(file_.path()) != file_.lastRead()) takeOutsideChanges(true);
  });
}

CloudKeyValueStore::~CloudKeyValueStore() {
  watch_.cancel();
  // Other writers' changes are still merged in, but nobody is told of them any more.
  if (!changed_keys_.empty()) writeOwnChanges(false);
}

void CloudKeyValueStore::takeOutsideChanges(bool notify) {
  // A file that cannot be taken in changes nothing: the values stay and nobody is told.
  std::optional<Json> read = file_.read();
  if (!read) return;
  Json now_on_disk = std::move(*read);
  Json changed = Json::array();
  auto note = [&](const std::string& key, const Json* value) {
    const Json* before = find_in(*on_disk_, key);
    if (before && value && *before == *value) return;
    if (!before && !value) return;
    changed.push_back(key);
    // The other writer's value wins over a change of ours not yet written.
    changed_keys_.erase(key);
    if (value) {
      (*values_)[key] = *value;
    } else {
      values_->erase(key);
    }
  };
  for (const auto& [key, value] : now_on_disk.items()) note(key, &value);
  for (const auto& [key, value] : on_disk_->items()) {
    if (!now_on_disk.contains(key)) note(key, nullptr);
  }
  *on_disk_ = std::move(now_on_disk);
  if (changed.empty() || !notify) return;
  Json info = {{kCloudKeyValueStoreChangeReasonKey, kCloudKeyValueStoreServerChange},
               {kCloudKeyValueStoreChangedKeysKey, std::move(changed)}};
  center_.postNotificationName(kCloudKeyValueStoreDidChangeExternallyNotification, this, info);
}

bool CloudKeyValueStore::synchronize() { return writeOwnChanges(true); }

bool CloudKeyValueStore::writeOwnChanges(bool notify) {
  if (file_signature(file_.path()) != file_.lastRead()) takeOutsideChanges(notify);
  if (changed_keys_.empty()) return true;
  Json merged = *on_disk_;
  for (const auto& key : changed_keys_) {
    if (const Json* value = find_in(*values_, key)) {
      merged[key] = *value;
    } else {
      merged.erase(key);
    }
  }
  if (!file_.write(merged)) return false;
  *on_disk_ = std::move(merged);
  changed_keys_.clear();
  return true;
}

Json CloudKeyValueStore::dictionaryRepresentation() const { return *values_; }

const Json* CloudKeyValueStore::find(const std::string& key) const { return find_in(*values_, key); }

void CloudKeyValueStore::store(const std::string& key, Json value) {
  if (value.is_null()) {
    if (values_->erase(key) == 0) return;
  } else {
    (*values_)[key] = std::move(value);
  }
  changed_keys_.insert(key);
  scheduleWrite();
}
