/*
 * Gets each salt from the settings if it has the right length, and otherwise from the bundle,
 * storing it for the next run. The two salts are handled separately, so one can come from the
 * settings while the other is restored.
 */
#include "app/player/player_salts.h"

#include "app/player/player_json.h"
#include "common/utils/files.h"
#include "platform/base/json.h"
#include "platform/base/log.h"
#include "platform/base/paths.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/key_value_store.h"

namespace {

size_t character_count(const std::string& text) {
  size_t count = 0;
  // Counts UTF-8 characters by skipping continuation bytes (10xxxxxx), so a two-byte letter counts
  // once.
  for (unsigned char c : text) count += (c & 0xC0) != 0x80;
  return count;
}

std::string shipped_salt(const Bundle& bundle, const char* key, size_t length) {
  std::string path = bundle.pathForResource(kPlayerIntegrityResource, "");
  std::string text;
  if (path.empty() || !path_read_file(path, &text)) FATAL("can't open file %s", kPlayerIntegrityResource);
  utils_check_bundle_json_depth(text, kPlayerIntegrityResource);
  // Parsing without exceptions gives a discarded value on bad text. That is not an object, so the
  // lookup finds nothing and the check below stops the program.
  Json values = Json::parse(text, nullptr, false);
  std::optional<std::string> salt = json_text(json_member(values, key));
  if (!salt || character_count(*salt) != length) {
    FATAL("%s: %s must be a text of %zu characters", kPlayerIntegrityResource, key, length);
  }
  return *salt;
}

std::string salt_setting(KeyValueStore& settings, const Bundle& bundle, const char* key, size_t length) {
  Json value = settings.objectForKey(key);
  std::optional<std::string> salt = json_text(&value);
  if (salt && character_count(*salt) == length) return *salt;
  // A missing setting is normal on a first run and is replaced silently; only an unusable one is
  // logged.
  if (!value.is_null())
    LOG("setting %s is not a text of %zu characters; the shipped value replaces it", key, length);
  std::string shipped = shipped_salt(bundle, key, length);
  settings.setString(shipped, key);
  return shipped;
}

}  // namespace

PlayerSalts player_salts_from_settings(KeyValueStore& settings, const Bundle& bundle) {
  return {salt_setting(settings, bundle, kPlayerSaveSaltKey, 4),
          salt_setting(settings, bundle, kPlayerTagSaltKey, 9)};
}
