/*
 * Records completed challenges and keeps a short list of offered ones per season. Completions live
 * in the third element of a stage's career record and are saved with the player data, while the
 * offers live in the settings store under a key per season. loadChallengesForSeason joins the two:
 * it drops stored offers that are completed or no longer valid, tops the list up from
 * getIncompleteChallengesInSeason and writes it back. markChallengeAsNew edits the list that load
 * returns. randomNumber drives both the shuffle and the choice of opponent.
 */
#include <random>
#include <utility>

#include "app/player/career_challenges.h"
#include "app/player/player_json.h"
#include "app/player/td_career.h"
#include "app/player/td_player.h"
#include "common/utils/text.h"
#include "platform/base/json.h"
#include "platform/base/log.h"
#include "platform/foundation/key_value_store.h"

namespace {

constexpr const char* kRecordsKey = "records";
// Candidates drawn when a season list runs short, and the length it is refilled to.
constexpr int kChallengeCandidates = 12;
constexpr size_t kChallengesOffered = 3;
constexpr int kSeasonCount = 4;

std::string season_key(int seasonIndex) { return utils_format_string("challenges_season_%d", seasonIndex); }

// Stage key and index together identify a challenge; other fields such as "new" or "opponent" are
// ignored. A challenge without an index matches nothing, not even itself.
bool same_challenge(const Json& a, const Json& b) {
  return json_text(json_member(a, "stage_key")) == json_text(json_member(b, "stage_key")) &&
         json_member(a, "index") && json_member(b, "index") &&
         json_int32(json_member(a, "index")) == json_int32(json_member(b, "index"));
}

}  // namespace

// An injected source takes precedence, which makes the draws repeatable. Otherwise one engine,
// seeded on first use, serves all calls.
uint32_t TDPlayer::randomNumber() {
  if (services_.random) return services_.random();
  static std::mt19937 engine(std::random_device{}());
  return static_cast<uint32_t>(engine());
}

bool TDPlayer::isChallengeCompleted(int index, const std::string& stageKey) const {
  const Json* record = stageRecord(stageKey);
  if (!record || !record->is_array() || record->size() != 3 || !(*record)[2].is_array()) return false;
  for (const Json& done : (*record)[2])
    if (done.is_number() && json_int32(&done) == index) return true;
  return false;
}

void TDPlayer::setChallengeCompleted(int index, const std::string& stageKey, bool saveState) {
  LOG("set stage completed: index= %d  stage = %s", index, stageKey.c_str());
  Json* records = json_member(*career_, kRecordsKey);
  if (!records) return;
  Json* record = json_member(*records, stageKey);
  // Two elements is the shape saveMedal gives a fresh record, so the list of completed indices is
  // created here on the first completion.
  if (record && record->is_array() && record->size() == 2) {
    LOG("prvni challenge v teto stage... vytvarim pole");
    record->push_back(Json::array({index}));
  } else if (record && record->is_array() && record->size() >= 3) {
    LOG("ve stage uz jsou splnene challenge, kontroluji...");
    Json& done = (*record)[2];
    if (!done.is_array()) done = Json::array();
    // An index already in the list returns before the notification and the save, so repeating a
    // completion has no effect.
    for (const Json& element : done)
      if (element.is_number() && json_int32(&element) == index) return;
    LOG("neni v nich %d - pridavam", index);
    done.push_back(index);
  }
  postNotification(kGameChallengeCompletedNotification);
  if (saveState) savePlayerDataAndSyncToCloud(true);
}

Json TDPlayer::getIncompleteChallengesInSeason(int seasonIndex, int amount) {
  Json found = Json::array();
  if (amount <= 0) return found;
  const auto unlocked = [this](const std::string& eventKey) { return isEventUnlocked(eventKey); };
  for (const auto& [stageKey, stage] : stages_of_unlocked_events(TDCareer::career(), seasonIndex, unlocked)) {
    // Takes open challenges in catalogue order until `amount` is reached. The inner break leaves
    // only this stage, so the check after the loop is needed to stop the outer one.
    for (const Json& challenge : filtered_challenges_for_stage(*stage)) {
      if (isChallengeCompleted(json_int32(json_member(challenge, "index")), stageKey)) continue;
      found.push_back(challenge);
      if (found.size() >= static_cast<size_t>(amount)) break;
    }
    if (found.size() >= static_cast<size_t>(amount)) break;
  }
  // Fisher-Yates shuffle: each pass swaps the last unsettled element with one at or before it. The
  // shuffle comes after the cut, so it changes the order of the collected challenges but not which
  // ones were collected.
  for (size_t m = found.size(); m >= 2; --m) std::swap(found[m - 1], found[randomNumber() % m]);
  return found;
}

bool TDPlayer::isChallengeInArray(const Json& challenge, const Json& array) {
  if (!array.is_array()) return false;
  for (const Json& element : array)
    if (element.is_object() && same_challenge(element, challenge)) return true;
  return false;
}

Json TDPlayer::loadChallengesForSeason(int seasonIndex) {
  Json list = Json::array();
  // Valid indices are 0 to 3. Others return before the settings are read or written.
  if (seasonIndex < 0 || seasonIndex >= kSeasonCount) {
    LOG("challenges: no season %d", seasonIndex);
    return list;
  }
  const std::string key = season_key(seasonIndex);
  TDCareer& career = TDCareer::career();
  for (const Json& record : services_.settings->arrayForKey(key)) {
    // A record of another season's list would be marked in that list, not in this one.
    if (career_record_season(record) != seasonIndex || !career_stage_of_challenge(career, record)) {
      LOG("challenges: skipping a stored record that names no challenge of the career");
      continue;
    }
    const int index = json_int32(json_member(record, "index"));
    // The dereference needs a stage_key text, so this has to stay behind the
    // career_stage_of_challenge check above.
    if (!isChallengeCompleted(index, *json_text(json_member(record, "stage_key"))) &&
        !isChallengeInArray(record, list))
      list.push_back(record);
  }
  if (list.size() < kChallengesOffered) {
    const Json candidates = getIncompleteChallengesInSeason(seasonIndex, kChallengeCandidates);
    // With one stored offer left, two are wanted and the first two shuffled candidates are looked
    // at. The list can still end up shorter than three, so callers must not count on its length.
    const size_t wanted = kChallengesOffered - list.size();
    for (size_t i = 0; i < wanted && i < candidates.size(); ++i) {
      if (isChallengeInArray(candidates[i], list)) continue;
      Json challenge = candidates[i];
      // The season goes into the stored copy because the filter above compares it on the next
      // load.
      challenge["season"] = seasonIndex;
      // The opponent is drawn once and stored with the offer, so it stays the same on later loads.
      if (json_text(json_member(challenge, "type")) == "time")
        challenge["opponent"] = random_career_opponent(career.opponents(), [this] { return randomNumber(); });
      list.push_back(std::move(challenge));
    }
  }
  // Written on each valid call, so dropped offers stay dropped even when nothing was added.
  services_.settings->setObject(list, key);
  services_.settings->synchronize();
  return list;
}

void TDPlayer::markChallengeAsNew(const Json& challenge, bool isNew) {
  const int seasonIndex = career_record_season(challenge);
  if (seasonIndex < 0) {
    LOG("challenges: a challenge without a season");
    return;
  }
  // Loading may itself prune, refill and store the list before the flag is touched.
  Json list = loadChallengesForSeason(seasonIndex);
  for (Json& record : list) {
    if (!same_challenge(record, challenge)) continue;
    if (isNew) {
      record["new"] = true;
    } else {
      // Without the flag there is nothing to clear, and the second write is skipped.
      if (!record.contains("new")) return;
      record.erase("new");
    }
  }
  services_.settings->setObject(list, season_key(seasonIndex));
  services_.settings->synchronize();
}
