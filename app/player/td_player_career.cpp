/*
 * Reads and writes the player's career JSON: stage records, stage and event unlocks and
 * milestones, and works out the rewards for a result. Stage readers go through stageRecord, and
 * shouldStageUnlock builds on the medal test. Event unlocks and milestones are stored as tags from
 * unlockCodeForEventKey, which are computed again and compared on reading. The unlock and
 * milestone writers save at once, while saveMedal changes only memory, so its caller has to save.
 * The reward methods only compute and credit nothing.
 */
#include <algorithm>
#include <cmath>

#include "app/player/player_json.h"
#include "app/player/td_player.h"
#include "common/utils/digest.h"
#include "platform/base/json.h"
#include "platform/base/log.h"

namespace {

// Maps a stage key to an array: time at 0, medal at 1 and, once a challenge is done, the completed
// challenge indices at 2.
constexpr const char* kRecordsKey = "records";
// Stage unlocks are a plain array of keys, event unlocks an object from key to tag, and milestones
// an array of tags.
constexpr const char* kStageUnlocksKey = "stlock";
constexpr const char* kEventUnlocksKey = "evlock";
constexpr const char* kMilestonesKey = "milestones";

// The lowest medal value each medal name needs.
int lowest_medal_for(const std::string& name) {
  if (name == "bronze") return 1;
  if (name == "silver") return 2;
  if (name == "gold") return 3;
  if (name == "duel") return 6;
  if (name == "time_trial") return 7;
  return -1;
}

bool array_contains(const Json* array, const std::string& text) {
  if (!array || !array->is_array()) return false;
  return std::any_of(array->begin(), array->end(), [&](const Json& element) {
    return element.is_string() && element.get_ref<const std::string&>() == text;
  });
}

}  // namespace

const Json* TDPlayer::stageRecord(const std::string& stageKey) const {
  const Json* records = json_member(*career_, kRecordsKey);
  return records ? json_member(*records, stageKey) : nullptr;
}

int TDPlayer::getRecordForStageKey(const std::string& stageKey) const {
  const Json* record = stageRecord(stageKey);
  return record ? json_int32(json_element(*record, 0)) : 0;
}

int TDPlayer::getMedalForStageKey(const std::string& stageKey) const {
  const Json* record = stageRecord(stageKey);
  int medal = record ? json_int32(json_element(*record, 1)) : 0;
  // A stored value outside the known medals, such as 4, reads as no medal.
  switch (medal) {
    case 1:
    case 2:
    case 3:
    case 6:
    case 7:
      return medal;
    default:
      return 0;
  }
}

bool TDPlayer::hasMedalForStageKey(const std::string& stageKey, const std::string& medal) const {
  const Json* record = stageRecord(stageKey);
  // The test is a threshold, not an exact match: a stored 6 satisfies bronze, silver and gold as
  // well as duel. An unknown medal name gives -1 and fails.
  int lowest = lowest_medal_for(medal);
  if (!record || lowest < 0) return false;
  // Read unsigned, as stored medals always have been.
  uint32_t stored = static_cast<uint32_t>(json_int32(json_element(*record, 1)));
  return stored >= static_cast<uint32_t>(lowest);
}

void TDPlayer::saveMedal(int medal, int time, const std::string& stageKey) {
  LOG("save medal: %i / time: %i / stage: %s", medal, time, stageKey.c_str());
  // Overwrites time and medal without comparing them to the old ones. Padding only up to two
  // elements leaves a challenge list at index 2 intact.
  Json& record = json_object_member(*career_, kRecordsKey)[stageKey];
  if (!record.is_array()) record = Json::array();
  while (record.size() < 2) record.push_back(0);
  record[0] = time;
  record[1] = medal;
}

bool TDPlayer::isStageUnlocked(const std::string& stageKey) const {
  return array_contains(json_member(*career_, kStageUnlocksKey), stageKey);
}

bool TDPlayer::shouldStageUnlock(const Json& stage) const {
  const Json* requirements = json_member(stage, "requirements");
  if (!requirements || !requirements->is_array()) return true;
  for (const Json& requirement : *requirements) {
    // Requirements of another type are ignored, so they never hold a stage back.
    if (json_text(json_member(requirement, "type")) != "stage") continue;
    std::string stageKey = json_text(json_member(requirement, "stage_key")).value_or("");
    if (!hasMedalForStageKey(stageKey, "bronze")) return false;
  }
  return true;
}

void TDPlayer::saveStageUnlock(const std::string& stageKey) {
  json_array_member(*career_, kStageUnlocksKey).push_back(stageKey);
  savePlayerDataAndSyncToCloud(true);
}

bool TDPlayer::isEventUnlocked(const std::string& eventKey) const {
  const Json* unlocks = json_member(*career_, kEventUnlocksKey);
  // A missing entry yields no text and so never equals the tag. A tag made under another player id
  // fails too.
  return unlocks && json_text(json_member(*unlocks, eventKey)) == unlockCodeForEventKey(eventKey);
}

void TDPlayer::saveEventUnlock(const std::string& eventKey) {
  LOG("saving unlock: %s", eventKey.c_str());
  json_object_member(*career_, kEventUnlocksKey)[eventKey] = unlockCodeForEventKey(eventKey);
  savePlayerDataAndSyncToCloud(true);
}

bool TDPlayer::hasCareerMilestone(const std::string& name) const {
  return array_contains(json_member(*career_, kMilestonesKey), unlockCodeForEventKey(name));
}

void TDPlayer::saveCareerMilestone(const std::string& name) {
  if (hasCareerMilestone(name)) return;
  json_array_member(*career_, kMilestonesKey).push_back(unlockCodeForEventKey(name));
  savePlayerDataAndSyncToCloud(true);
}

// Takes 12 hex digits of the MD5, from offset 4. Stored unlocks, milestones and car purchases are
// compared with this result, so changing the salt, the order of the parts or the slice makes them
// all stop matching.
std::string TDPlayer::unlockCodeForEventKey(const std::string& key) const {
  // Without a player id (never after a load) every tag uses the empty text in its place.
  return utils_md5_hex(salts_.tag + playerID_.value_or("") + key).substr(4, 12);
}

// Pays a fifth of the margin below cash_limit for each full 300 in the time. With a limit of 10000
// and a time of 7000, the margin is 3000, k is 23 and the result is 23 * 600 = 13800. A time under
// 300 pays nothing.
int TDPlayer::cashForTime(int time, const Json& stage) {
  int64_t margin = static_cast<int64_t>(json_int32(json_member(stage, "cash_limit"))) - time;
  if (margin <= 0) return 0;
  float scaled = static_cast<float>(static_cast<double>(static_cast<float>(time)) * 0.0033333333333333335);
  int64_t k = static_cast<int64_t>(scaled);
  return saturate_int32(static_cast<double>(k) * (0.2 * static_cast<double>(margin)));
}

// Pays per medal step gained: going from 1 to 3 with cash_for_medals 500 gives 1000. Medals 6 and
// 7 lie outside the steps and pay nothing.
int TDPlayer::cashForNewMedal(int medal, int medalBefore, const Json& stage) {
  int64_t gained = static_cast<int64_t>(medal) - medalBefore;
  if (medal == 6 || medal == 7 || gained < 1) return 0;
  return saturate_int32(json_int32(json_member(stage, "cash_for_medals")) * gained);
}

int TDPlayer::coinsForNewMedal(int medal, int medalBefore) {
  if (medal == 6 || medal == 7 || medal <= medalBefore) return 0;
  return saturate_int32(static_cast<int64_t>(medal) - medalBefore);
}

// Lower records are better, and a previous record below 1 means there was none to beat. Improving
// 6000 to 5390 gains 610, a sixth of which truncates to 101, plus 10 gives 111.
int TDPlayer::cashForNewRecord(int record, int recordBefore) {
  if (record >= recordBefore || recordBefore < 1) return 0;
  int64_t gained = static_cast<int64_t>(recordBefore) - record;
  return saturate_int32(static_cast<int64_t>(static_cast<double>(gained) * 0.16666666666666666) + 10);
}
