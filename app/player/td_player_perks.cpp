/*
 * Stores timed perks in the career, each as an expiry with a code built from the perk key, that
 * expiry and the player id. setPerkActive writes the pair, and isPerkActive builds the code again
 * and accepts the entry only when it matches.
 */
#include "app/player/player_json.h"
#include "app/player/td_player.h"
#include "platform/base/json.h"

namespace {

constexpr const char* kPerksKey = "perks";

const Json* perk_entry(const Json& career, const std::string& perkKey) {
  const Json* perks = json_member(career, kPerksKey);
  return perks ? json_member(*perks, perkKey) : nullptr;
}

}  // namespace

std::string TDPlayer::codeForPerkKey(const std::string& perkKey, int32_t expiry) const {
  return unlockCodeForEventKey(perkKey + std::to_string(expiry) + playerID_.value_or(""));
}

bool TDPlayer::isPerkActive(const std::string& perkKey) const {
  const Json* entry = perk_entry(*career_, perkKey);
  if (!entry) return false;
  const int32_t expiry = json_int32(json_member(*entry, "expiry"));
  // The expiry moment itself is already too late: with expiry 1000 the perk is active at 999 and
  // over at 1000.
  return expiry > 0 && now() < expiry &&
         json_text(json_member(*entry, "k")) == codeForPerkKey(perkKey, expiry);
}

void TDPlayer::setPerkActive(const std::string& perkKey, int32_t expiryDate) {
  json_object_member(*career_, kPerksKey)[perkKey] = {{"expiry", expiryDate},
                                                      {"k", codeForPerkKey(perkKey, expiryDate)}};
  postNotification(kGamePerksChangedNotification);
  savePlayerDataAndSyncToCloud(true);
}

// Checks neither the code nor the clock, so a positive result does not mean that the perk is
// active.
int32_t TDPlayer::expiryDateForPerk(const std::string& perkKey) const {
  const Json* entry = perk_entry(*career_, perkKey);
  return entry ? json_int32(json_member(*entry, "expiry")) : 0;
}
