/*
 * Tracks mission progress in the player's career data and pays out mission rewards. Each mission
 * has an array of flags: completed, rewards paid, then one per objective, and the small getters
 * and setters address these by position. After medals change, refreshMissionCompletionOnEvent
 * first settles the objectives that span the whole event, then completes missions whose objectives
 * are all met. Claiming is a separate step that applies the rewards, sets the paid flag and saves
 * once at the end. Mission definitions come from TDCareer, while the flags live in career_.
 */
#include <cmath>

#include "app/player/player_json.h"
#include "app/player/td_career.h"
#include "app/player/td_player.h"
#include "app/shell/app_shell.h"
#include "platform/base/json.h"
#include "platform/base/log.h"

namespace {

constexpr const char* kMissionsKey = "missions";
constexpr int kCompletedElement = 0;
constexpr int kRewardsElement = 1;
// Objective numbers count from 0 and are shifted by this, so objective 1 is kept in element 3.
// Changing the layout would misread arrays that are already saved.
constexpr int kFirstObjectiveElement = 2;

// The pointer leads into the career data, so it holds only while that data is unchanged. A mission
// that is not an object counts as not found.
const Json* career_mission(const std::string& missionKey, const std::string& eventKey) {
  const Json* event = TDCareer::career().event(eventKey);
  const Json* missions = event ? json_member(*event, "missions") : nullptr;
  const Json* mission = missions ? json_member(*missions, missionKey) : nullptr;
  return mission && mission->is_object() ? mission : nullptr;
}

const Json& objectives_of(const Json& mission) {
  // Static, so the reference returned for a mission without objectives stays valid after the call.
  static const Json none = Json::array();
  const Json* objectives = json_member(mission, "objectives");
  return objectives && objectives->is_array() ? *objectives : none;
}

void show_one_button_alert(const std::string& message) {
  shell_answer(&AppShell::showAlert, ShellAlert{message, "", "OK", "", 0, 0});
}

}  // namespace

bool TDPlayer::getMissionObjectiveValue(int element, const std::string& missionKey,
                                        const std::string& eventKey) const {
  const Json* missions = json_member(*career_, kMissionsKey);
  const Json* event = missions ? json_member(*missions, eventKey) : nullptr;
  const Json* flags = event ? json_member(*event, missionKey) : nullptr;
  // The sign is checked before the cast, because a negative element would become a huge index.
  const Json* value = flags && element >= 0 ? json_element(*flags, static_cast<size_t>(element)) : nullptr;
  return json_int32(value) != 0;
}

// Creates the flag array on first use, all zeros and sized from the career: a mission with three
// objectives gets five elements. An existing array is never resized, so an element past its end is
// logged and dropped, and nothing is saved then.
void TDPlayer::setMissionObjectiveValue(int value, int element, const std::string& missionKey,
                                        const std::string& eventKey, bool saveState) {
  Json& event = json_object_member(json_object_member(*career_, kMissionsKey), eventKey);
  Json* flags = json_member(event, missionKey);
  if (!flags || !flags->is_array()) {
    const Json* mission = career_mission(missionKey, eventKey);
    // A mission the career does not know still gets its completed and rewards flags, two elements
    // in all.
    const size_t objectives = mission ? objectives_of(*mission).size() : 0;
    event[missionKey] = Json::array();
    for (size_t i = 0; i < kFirstObjectiveElement + objectives; ++i) event[missionKey].push_back(0);
    // Taken again because flags was null or pointed at a value that was not an array.
    flags = &event[missionKey];
  }
  if (element < 0 || flags->size() < static_cast<size_t>(element) + 1) {
    LOG("mission array too small! aborting!");
    return;
  }
  (*flags)[static_cast<size_t>(element)] = value;
  if (saveState) savePlayerDataAndSyncToCloud(true);
}

bool TDPlayer::isMissionCompleted(const std::string& missionKey, const std::string& eventKey) const {
  return getMissionObjectiveValue(kCompletedElement, missionKey, eventKey);
}

void TDPlayer::setMissionCompleted(const std::string& missionKey, const std::string& eventKey,
                                   bool saveState) {
  setMissionObjectiveValue(1, kCompletedElement, missionKey, eventKey, saveState);
}

bool TDPlayer::areRewardsCompletedForMission(const std::string& missionKey,
                                             const std::string& eventKey) const {
  return getMissionObjectiveValue(kRewardsElement, missionKey, eventKey);
}

void TDPlayer::setRewardsCompletedForMission(const std::string& missionKey, const std::string& eventKey,
                                             bool saveState) {
  setMissionObjectiveValue(1, kRewardsElement, missionKey, eventKey, saveState);
}

bool TDPlayer::isMissionObjectiveCompleted(int objective, const std::string& missionKey,
                                           const std::string& eventKey) const {
  return getMissionObjectiveValue(objective + kFirstObjectiveElement, missionKey, eventKey);
}

void TDPlayer::setMissionObjectiveCompleted(int objective, const std::string& missionKey,
                                            const std::string& eventKey, bool saveState) {
  setMissionObjectiveValue(1, objective + kFirstObjectiveElement, missionKey, eventKey, saveState);
}

// Counts progress over all stages of the event. For "medal_count" it is the number of medals held,
// so a stage holding all three adds 3; for "medal_min" it is the number of stages whose medal
// reaches the objective's value. Another type, or an unknown event, gives 0.
int TDPlayer::getOverallObjectiveCompletion(const Json& objective, const std::string& eventKey) const {
  const Json* event = TDCareer::career().event(eventKey);
  if (!event) return 0;
  const std::optional<std::string> type = json_text(json_member(objective, "type"));
  // An objective without a type also ends here, since an empty optional differs from both texts.
  if (type != "medal_count" && type != "medal_min") return 0;
  const int medal = json_int32(json_member(objective, "value"));
  int count = 0;
  const Json* stages = json_member(*event, "stages");
  if (!stages || !stages->is_object()) return 0;
  for (const auto& [stageKey, stage] : stages->items()) {
    if (type == "medal_min") {
      if (getMedalForStageKey(stageKey) >= medal) ++count;
    } else {
      // The medals held on the stage: a gold holds the silver and the bronze too.
      for (const char* held : {"bronze", "silver", "gold"})
        count += hasMedalForStageKey(stageKey, held) ? 1 : 0;
    }
  }
  return count;
}

// Sets the flags of objectives that concern the event as a whole. A flag that is set is not
// cleared again here, even if progress were to drop.
void TDPlayer::evaluateOverallObjectivesOnEvent(const std::string& eventKey, bool saveState) {
  const Json* event = TDCareer::career().event(eventKey);
  const Json* missions = event ? json_member(*event, "missions") : nullptr;
  if (!missions || !missions->is_object()) return;
  const Json* stages = json_member(*event, "stages");
  const int stageCount = stages && stages->is_object() ? static_cast<int>(stages->size()) : 0;
  for (const auto& [missionKey, mission] : missions->items()) {
    if (!mission.is_object() || isMissionCompleted(missionKey, eventKey)) continue;
    const Json& objectives = objectives_of(mission);
    for (size_t j = 0; j < objectives.size(); ++j) {
      const Json& objective = objectives[j];
      const int position = static_cast<int>(j);
      // An objective that names a stage is not judged here; its flag has to be set through
      // setMissionObjectiveCompleted.
      if (json_text(json_member(objective, "stage_key")).value_or("") != "") continue;
      if (isMissionObjectiveCompleted(position, missionKey, eventKey)) continue;
      const std::optional<std::string> type = json_text(json_member(objective, "type"));
      const int progress = getOverallObjectiveCompletion(objective, eventKey);
      // The value has two meanings: for "medal_count" it is the number of medals to reach, for
      // "medal_min" the medal needed on every stage, so there progress is compared with the number
      // of stages.
      const bool met = (type == "medal_count" && progress >= json_int32(json_member(objective, "value"))) ||
                       (type == "medal_min" && progress == stageCount);
      if (met) setMissionObjectiveCompleted(position, missionKey, eventKey, saveState);
    }
  }
}

// Returns the career entries of missions completed by this call. Missions completed earlier are
// skipped, so a repeated call does not report them again. With saveState each flag that gets set
// is saved on its own.
Json TDPlayer::refreshMissionCompletionOnEvent(const std::string& eventKey, bool saveState) {
  // Has to come first: the loop below reads the objective flags that this call may set.
  evaluateOverallObjectivesOnEvent(eventKey, saveState);
  Json completed = Json::array();
  const Json* event = TDCareer::career().event(eventKey);
  const Json* missions = event ? json_member(*event, "missions") : nullptr;
  if (!missions || !missions->is_object()) return completed;
  for (const auto& [missionKey, mission] : missions->items()) {
    if (!mission.is_object() || isMissionCompleted(missionKey, eventKey)) continue;
    const size_t count = objectives_of(mission).size();
    // Stays true for a mission without objectives, which is therefore completed on the first pass.
    bool allMet = true;
    for (size_t j = 0; j < count && allMet; ++j)
      allMet = isMissionObjectiveCompleted(static_cast<int>(j), missionKey, eventKey);
    if (!allMet) continue;
    setMissionCompleted(missionKey, eventKey, saveState);
    completed.push_back(mission);
  }
  return completed;
}

bool TDPlayer::claimRewardsOnMission(const std::string& missionKey, const std::string& eventKey) {
  const Json* mission = career_mission(missionKey, eventKey);
  if (!mission) {
    shell_answer(&AppShell::showErrorMessage, std::string("Mission was not found"));
    return false;
  }
  // A developer may claim the same rewards repeatedly; for others the paid flag stops a second
  // payout.
  if (areRewardsCompletedForMission(missionKey, eventKey) && !isDeveloper()) {
    shell_answer(&AppShell::showErrorMessage,
                 std::string("Rewards for this mission have already been awarded"));
    return false;
  }
  const Json* rewards = json_member(*mission, "rewards");
  if (rewards && rewards->is_array()) {
    const Json paid = *rewards;  // the career entry may change while rewards unlock events
    for (const Json& reward : paid) {
      applyMissionReward(reward);
      // Set after each reward, not after the loop, so a save triggered by a later reward already
      // carries the paid flag. The false leaves the saving to the end of the claim.
      setRewardsCompletedForMission(missionKey, eventKey, false);
    }
  }
  savePlayerDataAndSyncToCloud(true);
  return true;
}

// Applies one reward by its type. The value holds an amount or a discount, and str_param names the
// event, car, upgrade or perk it applies to. A type not listed here changes nothing.
void TDPlayer::applyMissionReward(const Json& reward) {
  const std::string type = json_text(json_member(reward, "type")).value_or("");
  const int value = json_int32(json_member(reward, "value"));
  const std::string param = json_text(json_member(reward, "str_param")).value_or("");
  if (type == "event_unlock") {
    LOG("unlocking event %s", param.c_str());
    // The unlock is stored before the career refreshes its events, and listeners are told after
    // both, so they see the event in its new state.
    saveEventUnlock(param);
    TDCareer::career().refreshEventsUnlock();
    postNotification("kGameEventUnlockedNotification");
    shell_answer(&AppShell::showEventUnlockedAlert, param);
  } else if (type == "coins") {
    LOG("coins reward %d", value);
    adjustCoins(value, false);
  } else if (type == "cash") {
    LOG("cash reward %d", value);
    adjustCash(value, false);
  } else if (type == "xp") {
    LOG("xp reward %d", value);
    adjustFame(value, false);
    // The claim saves once after all its rewards.
    awardLevelupForFame(value, false);
  } else if (type == "upgrade_discount") {
    setUpgradeDiscount(value, param);
  } else if (type == "car_discount") {
    // "all" is passed on as the key of a discount for every car. For a single car the player
    // already owns, no discount is set and an alert explains why.
    if (param == "all") {
      setCarDiscount(value, param);
      show_one_button_alert(
          "You have been given a discount on all cars. Please visit CAR SHOP to purchase your new car.");
    } else if (hasPurchasedCar(param)) {
      show_one_button_alert("Oops, looks like you already own this car. Allright then, nevermind...");
    } else {
      setCarDiscount(value, param);
    }
  } else if (type == "free_perk") {
    int64_t base = now();
    if (isPerkActive(param)) {
      LOG("prodlouzeni perku");
      // An active perk is extended from its current expiry, so the remaining time is not lost.
      // With now 1000, expiry 1600 and 30 minutes the new expiry is 3400; an inactive perk would
      // get 2800.
      base = expiryDateForPerk(param);
    }
    const Json* perk = json_member(TDCareer::career().perks(), param);
    const Json* expiry = perk ? json_member(*perk, "expiry") : nullptr;
    const float minutes = expiry && expiry->is_number() ? expiry->get<float>() : 0.0f;
    // The sum is made in double because a float holds whole numbers exactly only up to 16777216,
    // and a larger time in seconds would be rounded.
    setPerkActive(
        param, saturate_int32(std::trunc(static_cast<double>(base) + static_cast<double>(minutes) * 60.0)));
  }
}
