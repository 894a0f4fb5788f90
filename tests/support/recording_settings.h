#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/key_value_store.h"

// A settings store in memory that records every write as "key=value" (the value as JSON text,
// "key removed" for a removal) and counts the writes to disk it was asked for.
class RecordingSettings : public KeyValueStore {
 public:
  explicit RecordingSettings(RunLoop& loop);
  ~RecordingSettings() override;

  // Sets values (null: removes the key) without recording them: what a test starts from.
  void seed(const Json& values);

  std::vector<std::string> writes;
  int synchronizations = 0;

  bool synchronize() override;
  Json dictionaryRepresentation() const override;

 protected:
  const Json* find(const std::string& key) const override;
  void store(const std::string& key, Json value) override;

 private:
  std::unique_ptr<Json> values_;
};
