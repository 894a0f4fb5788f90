/*
 * Keeps one live challenge per season: a career stage paired with another player's time from the
 * server. A challenge is picked at random, stored in the settings and then completed by a server
 * reply, which adds the opponent to the stored record. The settings copy is the one that counts,
 * so methods reload it by season instead of relying on the caller's copy. Record ids of finished
 * opponents are kept in a list so the same time is not offered again. When no time is left, the
 * season is marked unavailable and its challenge removed.
 */
#include <cstdint>
#include <string>
#include <utility>

#include "app/player/career_challenges.h"
#include "app/player/player_json.h"
#include "app/player/td_career.h"
#include "app/player/td_player.h"
#include "app/player/torvanda_client.h"
#include "common/utils/text.h"
#include "platform/base/json.h"
#include "platform/base/log.h"
#include "platform/foundation/key_value_store.h"

namespace {

constexpr const char* kCompletedKey = "live_opponents_completed";
constexpr int kLiveSeasons = 4;
// Picks among the season's stages happen only from this many on.
constexpr size_t kStagesForLiveChallenge = 6;
constexpr int kStagesAskedFor = 20;

std::string season_key(int seasonIndex) {
  return utils_format_string("live_opponent_season_%d", seasonIndex);
}

// A flag stored as anything but a real boolean, such as 1 or "true", counts as not set.
bool flag_set(const Json& record, const char* key) {
  const Json* value = json_member(record, key);
  return value && value->is_boolean() && value->get<bool>();
}

// A record read from the settings counts only when it names its own season and a stage the career
// still has: the file can be edited or damaged.
bool usable_stored_record(const Json& record, int seasonIndex) {
  // Nothing stored is a normal state, so it is turned down without a log line.
  if (record.is_null()) return false;
  if (career_record_season(record) == seasonIndex && career_stage_named_by(TDCareer::career(), record))
    return true;
  LOG("live opponents: skipping a stored record that names no season or stage of the career");
  return false;
}

Json member_or_null(const Json& dictionary, const char* key) {
  const Json* value = json_member(dictionary, key);
  return value ? *value : Json();
}

// Whether a server time can be raced: a positive whole "time" in hundredths within the int range and
// an integer "record_id" to remember once beaten.
bool usable_time_entry(const Json& entry) {
  const Json* time = json_member(entry, "time");
  const Json* recordId = json_member(entry, "record_id");
  if (!time || !time->is_number_integer() || !recordId || !recordId->is_number_integer()) return false;
  // Unsigned values are compared as unsigned: one above the int64 range would turn negative or
  // wrap if read as int64_t.
  if (time->is_number_unsigned()) {
    const uint64_t hundredths = time->get<uint64_t>();
    return hundredths > 0 && hundredths <= static_cast<uint64_t>(INT32_MAX);
  }
  const int64_t hundredths = time->get<int64_t>();
  return hundredths > 0 && hundredths <= INT32_MAX;
}

// Compares JSON values, so the number 5 and the text "5" are different ids.
bool array_holds(const Json& array, const Json& value) {
  for (const Json& element : array)
    if (element == value) return true;
  return false;
}

}  // namespace

Json TDPlayer::getStagesForLiveChallengeInSeason(int seasonIndex, int amount) const {
  Json found = Json::array();
  // Needed because the loop checks the size after adding, and would return one stage for an amount
  // of 0.
  if (amount <= 0) return found;
  // Rewards grow with the season: index 2 pays 15 xp and 1500 cash.
  const int xp = 5 * (seasonIndex + 1);
  const int cash = 500 * (seasonIndex + 1);
  const auto unlocked = [this](const std::string& eventKey) { return isEventUnlocked(eventKey); };
  for (const auto& [stageKey, stage] : stages_of_unlocked_events(TDCareer::career(), seasonIndex, unlocked)) {
    found.push_back({{"season", seasonIndex},
                     {"new", true},
                     {"type", "live"},
                     {"stage_key", member_or_null(*stage, "stage_key")},
                     {"event_key", member_or_null(*stage, "event_key")},
                     {"xp", xp},
                     {"cash", cash},
                     {"is_loaded", false}});
    if (found.size() >= static_cast<size_t>(amount)) break;
  }
  return found;
}

// Returns the stored challenge while there is one, so the stage stays the same until it is
// completed. The returned record may still have is_loaded false; the opponent goes into the stored
// copy later, and kServerLiveTimeForChallengeLoadedNotification tells when to reload it. Gives
// null for a season outside 0 to 3 or with fewer than six candidate stages.
Json TDPlayer::getRandomStageForLiveOpponentInSeason(int seasonIndex) {
  if (seasonIndex < 0 || seasonIndex >= kLiveSeasons) {
    LOG("live opponents: no season %d", seasonIndex);
    return nullptr;
  }
  const std::string key = season_key(seasonIndex);
  Json record = reloadLiveChallengeForSeason(seasonIndex);
  if (!record.is_null()) {
    // A challenge whose earlier request failed or was cancelled is still unloaded, so asking for
    // it again retries the server.
    if (!flag_set(record, "is_loaded")) loadLiveOpponent(record);
    return record;
  }
  const Json candidates = getStagesForLiveChallengeInSeason(seasonIndex, kStagesAskedFor);
  if (candidates.size() < kStagesForLiveChallenge) return nullptr;
  record = candidates[randomNumber() % candidates.size()];
  // Stored before the request starts, because liveLoaded looks the record up in the settings and
  // drops the times if it finds none.
  services_.settings->setObject(record, key);
  services_.settings->synchronize();
  loadLiveOpponent(record);
  return record;
}

void TDPlayer::loadLiveOpponent(const Json& challenge) {
  // One request is tracked for all seasons, so asking for one season cancels a pending request for
  // another. The exchange clears the handle before a new one is set.
  services_.client->http().cancel(std::exchange(liveOpponentRequest_, {}));
  const int seasonIndex = career_record_season(challenge);
  const Json* stage = career_stage_named_by(TDCareer::career(), challenge);
  if (seasonIndex < 0 || !stage) {
    LOG("live opponents: no season or stage of the career to ask for");
    return;
  }
  // The dereference relies on career_stage_named_by having found the stage through a text
  // stage_key.
  const std::string stageKey = *json_text(json_member(challenge, "stage_key"));
  const ServerRequest request = TorvandaClient::liveOpponentTimes(
      json_id_text(json_member(*stage, "server_id")), getRecordForStageKey(stageKey), serverID_);
  std::weak_ptr<int> alive = alive_;
  liveOpponentRequest_ = services_.client->call(
      request, ServerReplyRule::CodeZero,
      [this, alive, key = season_key(seasonIndex)](const ServerReply& reply) {
        // alive is tested before anything that goes through this, since the reply can come after
        // the player is destroyed.
        if (alive.expired() || reply.outcome == ServerOutcome::Ignored) return;
        if (reply.outcome == ServerOutcome::Refused) {
          LOG("%s", reply.message.c_str());
          return;
        }
        const Json* times = json_member(*reply.object, "times");
        // Without a list the answer says nothing about the season; the record is asked for again.
        if (!times || !times->is_array()) {
          LOG("live opponents: an answer without times");
          return;
        }
        liveLoaded(*times, key);
      },
      [alive](const HttpError& error) {
        if (!alive.expired()) LOG("%s", error.reason.c_str());
      });
}

// Gives the challenge the first time in the list that is usable and not yet beaten; later entries
// are not looked at. If none qualifies, as with an empty list, the season is closed and the
// challenge cleared.
void TDPlayer::liveLoaded(const Json& times, const std::string& key) {
  Json record;
  // Turns the key back into its season and reloads the record, since the challenge may have been
  // completed while the request was under way. An unknown key leaves record null.
  for (int seasonIndex = 0; seasonIndex < kLiveSeasons && record.is_null(); ++seasonIndex)
    if (key == season_key(seasonIndex)) record = reloadLiveChallengeForSeason(seasonIndex);
  if (record.is_null()) {
    LOG("live opponents: the challenge was cleared, its times are dropped");
    return;
  }
  const Json completed = services_.settings->arrayForKey(kCompletedKey);
  for (const Json& entry : times.is_array() ? times : Json::array()) {
    if (!usable_time_entry(entry)) {
      LOG("live opponents: skipping a time without a positive whole time and an integer record id");
      continue;
    }
    // Indexing a const object needs the key to exist, which usable_time_entry has just checked.
    const Json& recordId = entry["record_id"];
    if (completed.is_array() && array_holds(completed, recordId)) {
      LOG("%s is already completed", json_id_text(&recordId).value_or(recordId.dump()).c_str());
      continue;
    }
    record["is_loaded"] = true;
    record["opponent"] = entry;
    // Saved before the notification, so a listener that reloads the challenge finds the opponent
    // in it.
    services_.settings->setObject(record, key);
    services_.settings->synchronize();
    postNotification(kServerLiveTimeForChallengeLoadedNotification);
    return;
  }
  Json& available = liveAvailableForSeason();
  const size_t seasonIndex = static_cast<size_t>(career_record_season(record));
  // The flag is set only if the array reaches this season; a shorter one is left as it is.
  if (available.is_array() && seasonIndex < available.size()) available[seasonIndex] = false;
  setLiveChallengeCompleted(record);
}

void TDPlayer::setLiveChallengeCompleted(const Json& challenge) {
  const int seasonIndex = career_record_season(challenge);
  if (seasonIndex < 0) {
    LOG("live opponents: a challenge without a season");
    return;
  }
  // Copied before the key is removed: the opponent's record id is taken from the stored challenge,
  // not from the one passed in, and would be lost otherwise.
  const Json stored = reloadLiveChallengeForSeason(seasonIndex);
  services_.settings->removeObjectForKey(season_key(seasonIndex));
  const Json* opponent = json_member(stored, "opponent");
  const Json* recordId = opponent ? json_member(*opponent, "record_id") : nullptr;
  // A challenge that never got an opponent has no id to remember, but it is still removed and
  // announced.
  if (recordId && !recordId->is_null()) {
    Json completed = services_.settings->arrayForKey(kCompletedKey);
    if (!completed.is_array()) completed = Json::array();
    if (!array_holds(completed, *recordId)) {
      completed.push_back(*recordId);
      services_.settings->setObject(completed, kCompletedKey);
    }
  }
  services_.settings->synchronize();
  postNotification(kGameChallengeCompletedNotification);
}

// Returns a copy, or null when the season is outside 0 to 3 or the stored record is unusable.
// Changes to the copy last only if the caller writes it back.
Json TDPlayer::reloadLiveChallengeForSeason(int seasonIndex) const {
  if (seasonIndex < 0 || seasonIndex >= kLiveSeasons) return nullptr;
  Json record = services_.settings->objectForKey(season_key(seasonIndex));
  return usable_stored_record(record, seasonIndex) ? record : Json();
}

// Clears "new" in the stored record and leaves the caller's challenge untouched. The bool has no
// effect.
void TDPlayer::markLiveChallenge(const Json& challenge, bool) {
  const int seasonIndex = career_record_season(challenge);
  Json record = reloadLiveChallengeForSeason(seasonIndex);
  if (record.is_null()) return;
  record["new"] = false;
  services_.settings->setObject(record, season_key(seasonIndex));
  services_.settings->synchronize();
}
