/*
 * Turns typed reads and writes into two virtual calls: getters convert what find() returns, and
 * setters wrap their value in Json and hand it to store(). A missing key is a null pointer from
 * find(), which ends as a zero, empty or null result. scheduleWrite() puts one deferred
 * synchronize() on the run loop, so a burst of changes shares a single write.
 */
#include "platform/foundation/key_value_store.h"

#include <cmath>
#include <cstdlib>

#include "platform/base/json.h"

namespace {

double number_from_text(const std::string& text) {
  if (text == "YES" || text == "true") return 1.0;
  // strtod takes the leading number and gives 0 when there is none: "12 lives" reads as 12, "NO"
  // as 0.
  return std::strtod(text.c_str(), nullptr);
}

double number_value(const Json* value) {
  if (!value) return 0.0;
  if (value->is_boolean()) return value->get<bool>() ? 1.0 : 0.0;
  if (value->is_number()) return value->get<double>();
  if (value->is_string()) return number_from_text(value->get_ref<const std::string&>());
  return 0.0;
}

}  // namespace

KeyValueStore::KeyValueStore(RunLoop& loop, double write_delay) : loop_(loop), write_delay_(write_delay) {}

// Cancels without writing: the derived part that implements synchronize() is already destroyed
// here, so a last write has to happen earlier.
KeyValueStore::~KeyValueStore() { pending_write_.cancel(); }

Json KeyValueStore::objectForKey(const std::string& key) const {
  const Json* value = find(key);
  return value ? *value : Json();
}

bool KeyValueStore::hasKey(const std::string& key) const { return find(key) != nullptr; }

std::string KeyValueStore::stringForKey(const std::string& key) const {
  const Json* value = find(key);
  if (!value) return std::string();
  if (value->is_string()) return value->get<std::string>();
  if (value->is_number()) return value->dump();
  return std::string();
}

bool KeyValueStore::boolForKey(const std::string& key) const { return number_value(find(key)) != 0.0; }

int64_t KeyValueStore::integerForKey(const std::string& key) const {
  const Json* value = find(key);
  // Integers skip the double, which would round large ones: 9007199254740993 would come back as
  // 9007199254740992.
  if (value && value->is_number_integer()) return value->get<int64_t>();
  double number = number_value(value);
  // Out-of-range and not-a-number values read as 0 rather than as undefined conversions.
  if (!(std::fabs(number) < 9.2e18)) return 0;
  return static_cast<int64_t>(number);
}

double KeyValueStore::doubleForKey(const std::string& key) const { return number_value(find(key)); }

float KeyValueStore::floatForKey(const std::string& key) const {
  return static_cast<float>(doubleForKey(key));
}

Json KeyValueStore::dictionaryForKey(const std::string& key) const {
  const Json* value = find(key);
  return value && value->is_object() ? *value : Json();
}

Json KeyValueStore::arrayForKey(const std::string& key) const {
  const Json* value = find(key);
  return value && value->is_array() ? *value : Json();
}

void KeyValueStore::setObject(const Json& value, const std::string& key) { store(key, value); }
void KeyValueStore::setString(const std::string& value, const std::string& key) { store(key, Json(value)); }
void KeyValueStore::setBool(bool value, const std::string& key) { store(key, Json(value)); }
void KeyValueStore::setInteger(int64_t value, const std::string& key) { store(key, Json(value)); }
void KeyValueStore::setDouble(double value, const std::string& key) { store(key, Json(value)); }
void KeyValueStore::setFloat(float value, const std::string& key) {
  store(key, Json(static_cast<double>(value)));
}
void KeyValueStore::removeObjectForKey(const std::string& key) { store(key, Json()); }

void KeyValueStore::scheduleWrite() {
  // The first change starts the delay and later ones join it. The handle is already inactive while
  // synchronize() runs, so a change made during the write schedules another.
  if (pending_write_.active()) return;
  pending_write_ = loop_.after(write_delay_, alive_, [this] { synchronize(); });
}
