#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/foundation/json_fwd.h"
#include "platform/foundation/run_loop.h"

// The typed face shared by the settings store and the cloud key-value store: values are Json,
// a missing key reads as the type's zero value (NO, 0, 0.0, empty text, null dictionary).
// Numbers, flags and number texts convert into each other the way settings readers expect.
// Changes are written to disk by synchronize(), and on their own shortly after the last change.
class KeyValueStore {
 public:
  virtual ~KeyValueStore();
  KeyValueStore(const KeyValueStore&) = delete;
  KeyValueStore& operator=(const KeyValueStore&) = delete;

  // A copy of the value; null when the key has none.
  Json objectForKey(const std::string& key) const;
  bool hasKey(const std::string& key) const;
  // Text values as they are, numbers as decimal text, anything else empty.
  std::string stringForKey(const std::string& key) const;
  // Flags, numbers (non-zero) and the texts "YES", "true" or a non-zero number.
  bool boolForKey(const std::string& key) const;
  // Numbers truncated toward zero, flags as 0 or 1, texts that start with a number.
  int64_t integerForKey(const std::string& key) const;
  double doubleForKey(const std::string& key) const;
  float floatForKey(const std::string& key) const;
  // The value when it is a dictionary (array), else null.
  Json dictionaryForKey(const std::string& key) const;
  Json arrayForKey(const std::string& key) const;

  // Storing null removes the key.
  void setObject(const Json& value, const std::string& key);
  void setString(const std::string& value, const std::string& key);
  void setBool(bool value, const std::string& key);
  void setInteger(int64_t value, const std::string& key);
  void setDouble(double value, const std::string& key);
  void setFloat(float value, const std::string& key);
  void removeObjectForKey(const std::string& key);

  // Writes pending changes now; false when the file could not be written.
  virtual bool synchronize() = 0;
  // Every key with its value.
  virtual Json dictionaryRepresentation() const = 0;
  // Whether the store's file was found damaged and set aside since the store was opened: values it
  // held may be missing.
  virtual bool damagedFileSetAside() const { return false; }

 protected:
  // Pending changes are written `write_delay` seconds after the first of them, on `loop`.
  KeyValueStore(RunLoop& loop, double write_delay);
  virtual const Json* find(const std::string& key) const = 0;
  // Sets or (for null) removes the value; the store then asks for a deferred write.
  virtual void store(const std::string& key, Json value) = 0;
  void scheduleWrite();
  // Owner for the store's own calls on the loop: they end with the store.
  WeakOwner lifetime() const { return alive_; }

 private:
  RunLoop& loop_;
  double write_delay_;
  RunLoopHandle pending_write_;
  // Owner of the deferred write: a store that is gone never writes.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
