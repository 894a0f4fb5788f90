// A stored copy of the player's profile (the record's text under "sgs" of the settings and cloud
// stores), as a player who edits the text and signs it with the salt would leave it: the text is the
// input, the checksum is made over it. A copy without its checksum never verifies. Differential: a
// record that verifies, written by the profile's writer, verifies again as the same record, and
// writing that gives the same text.
#include "app/player/player_save.h"

#include <nlohmann/json.hpp>
#include <string>

#include "app/player/player_json.h"
#include "tests/fuzz/fuzz_target.h"

namespace {

const std::string kSalt = "fuzz salt";

// What the profile takes from a record, read the way the load reads it.
void read_fields(const Json& record) {
  for (const char* key :
       {"kGameStateCoins", "kGameStateFame", "kGameStateTokens", "kGameStateCash", kPlayerSaveTimeKey}) {
    json_int32(json_member(record, key));
  }
  for (const char* key :
       {"kGamePlayerId", "kGameStateActiveCar", "signedInFacebookAlias", "signedInFacebookCountry",
        "signedInPlayerAuth", "signedInPlayerTeamId", "signedInPlayerTeamName"}) {
    json_text(json_member(record, key));
  }
  json_id_text(json_member(record, "signedInPlayerId"));
}

}  // namespace

FUZZ_TARGET(player_save) {
  PlayerSaveCopy copy{std::string(reinterpret_cast<const char*>(data), size), ""};
  const CheckedSaveCopy unsigned_copy = player_save_check(copy, kSalt, "local");
  fuzz_require(!unsigned_copy.record, "a copy without a checksum does not verify");
  copy.checksum = player_save_checksum(kSalt, copy.text, unsigned_copy.time);
  const CheckedSaveCopy signed_copy = player_save_check(copy, kSalt, "icloud");
  fuzz_require(
      player_save_choose(&signed_copy, &unsigned_copy) == (signed_copy.record ? &signed_copy : nullptr),
      "the load takes only a copy that verifies");
  if (!signed_copy.record) return 0;
  read_fields(*signed_copy.record);
  const PlayerSaveCopy written = player_save_copy_make(*signed_copy.record, kSalt);
  const CheckedSaveCopy again = player_save_check(written, kSalt, "local");
  fuzz_require(again.record && *again.record == *signed_copy.record,
               "a written record verifies as the same record");
  fuzz_require(again.fame == signed_copy.fame && again.time == signed_copy.time,
               "a written record keeps its fame and time");
  fuzz_require(player_save_copy_make(*again.record, kSalt).text == written.text,
               "a written record writes the same text");
  return 0;
}
