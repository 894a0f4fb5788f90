/*
 * Moves a saved profile between its JSON record and a stored pair of text and checksum, and picks
 * between two such copies. Writing goes from player_save_copy_make to player_save_copy_write;
 * loading goes from player_save_copy_read through player_save_check to player_save_choose. A copy
 * counts as usable only when its record pointer is set, which happens as the last step of the
 * check.
 */
#include "app/player/player_save.h"

#include "app/player/player_json.h"
#include "common/utils/digest.h"
#include "platform/base/json.h"
#include "platform/base/json_read.h"
#include "platform/base/log.h"
#include "platform/foundation/key_value_store.h"

std::optional<PlayerSaveCopy> player_save_copy_read(const KeyValueStore& store) {
  // The text alone decides whether a save exists; a copy without a checksum is still returned and
  // is refused later by the check.
  if (!store.hasKey(kPlayerSaveTextKey)) return std::nullopt;
  return PlayerSaveCopy{store.stringForKey(kPlayerSaveTextKey), store.stringForKey(kPlayerSaveChecksumKey)};
}

void player_save_copy_write(KeyValueStore& store, const PlayerSaveCopy& copy) {
  store.setString(copy.text, kPlayerSaveTextKey);
  store.setString(copy.checksum, kPlayerSaveChecksumKey);
}

std::string player_save_checksum(const std::string& salt, const std::string& text, int64_t lastChange) {
  // With salt "abcd", text "{}" and time 7 the hashed text is "abcd{}7".
  return utils_sha1_hex(salt + text + std::to_string(lastChange));
}

PlayerSaveCopy player_save_copy_make(const Json& record, const std::string& salt) {
  // Invalid UTF-8 is replaced instead of making dump throw. The checksum is taken from this
  // finished text, so it covers exactly what is stored.
  std::string text = record.dump(-1, ' ', false, Json::error_handler_t::replace);
  // The time is read with json_int32, as in player_save_check; both sides must convert it alike or
  // the checksums would differ.
  return {text, player_save_checksum(salt, text, json_int32(json_member(record, kPlayerSaveTimeKey)))};
}

CheckedSaveCopy player_save_check(const PlayerSaveCopy& copy, const std::string& salt, const char* source) {
  CheckedSaveCopy checked;
  checked.source = source;
  std::string reason;
  std::optional<Json> read = json_read(copy.text, &reason);
  if (!read) {
    LOG("%s save is %s", source, reason.c_str());
    return checked;
  }
  Json& record = *read;
  if (!record.is_object()) {
    LOG("%s save is not a JSON object", source);
    return checked;
  }
  // Fame and time are filled in before the checksum test, so they are present even in a copy that
  // fails it.
  checked.fame = json_int32(json_member(record, kPlayerSaveFameKey));
  checked.time = json_int32(json_member(record, kPlayerSaveTimeKey));
  // Hashes the stored text as it is; writing the parsed record out again could change its bytes
  // and fail a good save.
  if (copy.checksum.empty() || player_save_checksum(salt, copy.text, checked.time) != copy.checksum) {
    LOG("checksum not valid: %s save", source);
    return checked;
  }
  checked.record = std::make_shared<const Json>(std::move(record));
  return checked;
}

// Higher fame wins, and time only breaks a tie: cloud 500 at time 20 beats local 500 at time 10,
// but loses to local 501 at any time. When both are equal the local copy is kept.
const CheckedSaveCopy* player_save_choose(const CheckedSaveCopy* cloud, const CheckedSaveCopy* local) {
  if (cloud && !cloud->record) cloud = nullptr;
  if (local && !local->record) local = nullptr;
  // With at most one usable copy left, returns that one, or null when there is none.
  if (!cloud || !local) return cloud ? cloud : local;
  LOG("icloud XP: %d, local XP: %d", cloud->fame, local->fame);
  LOG("icloud date: %d, local date: %d", cloud->time, local->time);
  if (cloud->fame > local->fame) return cloud;
  if (cloud->fame == local->fame && cloud->time > local->time) {
    LOG("icloud xp == local xp and iCloud date is newer, using iCloud");
    return cloud;
  }
  LOG("icloud xp is lower than local, using local");
  return local;
}
