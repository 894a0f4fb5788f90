/*
 * Keeps the settings in one JSON object in memory: store() logs a change and applies it, while
 * seed() changes the same object without a log entry.
 */
#include "tests/support/recording_settings.h"

#include <nlohmann/json.hpp>

RecordingSettings::RecordingSettings(RunLoop& loop)
    : KeyValueStore(loop, 0), values_(std::make_unique<Json>(Json::object())) {}

RecordingSettings::~RecordingSettings() = default;

void RecordingSettings::seed(const Json& values) {
  for (const auto& [key, value] : values.items()) {
    if (value.is_null()) {
      values_->erase(key);
    } else {
      (*values_)[key] = value;
    }
  }
}

bool RecordingSettings::synchronize() {
  ++synchronizations;
  return true;
}

Json RecordingSettings::dictionaryRepresentation() const { return *values_; }

// The pointer leads into the stored object, so it does not outlive the removal of its key.
const Json* RecordingSettings::find(const std::string& key) const {
  auto it = values_->find(key);
  return it == values_->end() ? nullptr : &*it;
}

void RecordingSettings::store(const std::string& key, Json value) {
  if (value.is_null()) {
    writes.push_back(key + " removed");
    values_->erase(key);
  } else {
    // Dumped before the move below takes the value; text keeps its JSON quotes, as in name="x".
    writes.push_back(key + "=" + value.dump());
    (*values_)[key] = std::move(value);
  }
}
