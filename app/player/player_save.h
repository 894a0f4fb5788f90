#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/json_fwd.h"

class KeyValueStore;

// The saved profile as a store keeps it: the record's JSON text under "sgs" and its checksum under
// "sgch", in the settings store and in the cloud store alike.
inline constexpr const char* kPlayerSaveTextKey = "sgs";
inline constexpr const char* kPlayerSaveChecksumKey = "sgch";
inline constexpr const char* kPlayerSaveTimeKey = "kGameStateLastChange";
inline constexpr const char* kPlayerSaveFameKey = "kGameStateFame";

struct PlayerSaveCopy {
  std::string text;
  std::string checksum;  // empty when the store holds none
};

// The copy `store` holds; none when it has nothing under "sgs".
std::optional<PlayerSaveCopy> player_save_copy_read(const KeyValueStore& store);
void player_save_copy_write(KeyValueStore& store, const PlayerSaveCopy& copy);

// 40 hexadecimal digits: SHA-1 of salt, text and the time stamp in decimal, hashed under the
// UTF-16 length rule of utils_sha1_hex that stored checksums depend on.
std::string player_save_checksum(const std::string& salt, const std::string& text, int64_t lastChange);

// The stored form of a record: compact JSON with sorted keys (texts that are not UTF-8 get
// replacement characters) and its checksum over the record's own "kGameStateLastChange". Nothing of
// the record is logged: it holds the server auth key.
PlayerSaveCopy player_save_copy_make(const Json& record, const std::string& salt);

// A copy read back: its record when the text is a JSON object and the checksum matches.
struct CheckedSaveCopy {
  const char* source = "";             // "icloud" or "local", for the log
  std::shared_ptr<const Json> record;  // null unless the copy verifies
  int32_t fame = 0;
  int32_t time = 0;
};

// Parses and checks a copy; a copy that does not verify has no record. Logs why it failed, never
// the text or a checksum.
CheckedSaveCopy player_save_check(const PlayerSaveCopy& copy, const std::string& salt, const char* source);

// The copy the load takes among those that verify: more fame wins, then the newer time stamp; a tie
// in both goes to the local copy. Null when neither verifies.
const CheckedSaveCopy* player_save_choose(const CheckedSaveCopy* cloud, const CheckedSaveCopy* local);
