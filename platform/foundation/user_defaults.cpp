/*
 * Keeps settings in two layers of JSON, values read from a file and defaults registered at run
 * time, and looks keys up in that order. A change marks the store dirty and schedules a delayed
 * write; synchronize() does the writing and clears the mark.
 */
#include "platform/foundation/user_defaults.h"

#include <cstdlib>

#include "platform/base/json.h"
#include "platform/base/paths.h"

namespace {

// Changes made within one burst (a screen saving several keys) go to disk together.
constexpr double kSettingsWriteDelay = 1.0;

}  // namespace

UserDefaults& UserDefaults::standardUserDefaults() {
  // Kept for the whole run; what is still pending is written when the program exits normally.
  static UserDefaults* store = [] {
    auto* created = new UserDefaults(path_join(path_config_dir(), "settings.json"), RunLoop::main());
    // The store is never deleted, so its destructor does not run; this handler does the last write
    // instead.
    std::atexit([] { standardUserDefaults().synchronize(); });
    return created;
  }();
  return *store;
}

UserDefaults::UserDefaults(std::string path, RunLoop& loop)
    : KeyValueStore(loop, kSettingsWriteDelay),
      file_(std::move(path), "settings"),
      values_(std::make_unique<Json>(file_.read().value_or(Json::object()))),
      registered_(std::make_unique<Json>(Json::object())) {}

UserDefaults::~UserDefaults() {
  if (dirty_) synchronize();
}

void UserDefaults::registerDefaults(const Json& defaults) {
  if (!defaults.is_object()) return;
  for (const auto& [key, value] : defaults.items()) (*registered_)[key] = value;
}

bool UserDefaults::synchronize() {
  if (!dirty_) return true;
  // A failed write leaves the store dirty, so a later call tries again.
  if (!file_.write(*values_)) return false;
  dirty_ = false;
  return true;
}

Json UserDefaults::dictionaryRepresentation() const {
  Json all = *registered_;
  for (const auto& [key, value] : values_->items()) all[key] = value;
  return all;
}

const Json* UserDefaults::find(const std::string& key) const {
  for (const Json* layer : {values_.get(), registered_.get()}) {
    auto it = layer->find(key);
    if (it != layer->end()) return &*it;
  }
  return nullptr;
}

void UserDefaults::store(const std::string& key, Json value) {
  if (value.is_null()) {
    // Null removes the key, which uncovers its registered default; removing an absent key changes
    // nothing and schedules no write.
    if (values_->erase(key) == 0) return;
  } else {
    (*values_)[key] = std::move(value);
  }
  dirty_ = true;
  scheduleWrite();
}
