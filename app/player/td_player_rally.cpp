// The rally in progress, its standings, and the finished results with their rewards.
#include <algorithm>
#include <cmath>

#include "app/player/catalogue_values.h"
#include "app/player/player_json.h"
#include "app/player/td_career.h"
#include "app/player/td_player.h"
#include "app/shell/app_shell.h"
#include "platform/base/json.h"
#include "platform/base/log.h"

namespace {

// Both progress keys sit in the career record beside "events", so a rally under way is saved and
// loaded with it.
constexpr const char* kEventInProgressKey = "kGameRallyEventInProgress";
constexpr const char* kStageInProgressKey = "kGameRallyStageInProgress";
// Also the zero-based place of a player behind all opponents: places run from 0 to 7.
constexpr int kRallyOpponents = 7;
// Coins won in a rally pay cash as well: 3 coins and 500 cash from stage times make 3 * 2200 + 500
// = 7100.
constexpr int kCashPerCoin = 2200;
// Medals are compared by size, so any medal of this value or above counts as a won duel.
constexpr int kDuelWonMedal = 6;

// The rally records of the career, made empty when missing.
Json& rally_records(Json& career) { return json_object_member(career, "events"); }

// Looks up without creating anything, unlike rally_records, so const methods can use it. A record
// that is not an object counts as missing.
const Json* rally_record(const Json& career, const std::string& eventKey) {
  const Json* records = json_member(career, "events");
  const Json* record = records ? json_member(*records, eventKey) : nullptr;
  return record && record->is_object() ? record : nullptr;
}

// Gives a copy that callers may sort or change without touching the career, or null when there is
// no list.
Json history_of(const Json& career, const std::string& eventKey) {
  const Json* record = rally_record(career, eventKey);
  const Json* completed = record ? json_member(*record, "completed") : nullptr;
  return completed && completed->is_array() ? *completed : Json();
}

bool has_rewards(const Json& result) {
  const Json* rewards = json_member(result, "rewards");
  return rewards && !rewards->is_null();
}

// A missing mark, or one that is not a boolean, reads as unclaimed.
bool is_claimed(const Json& result) {
  const Json* claimed = json_member(result, "rewards_claimed");
  return claimed && claimed->is_boolean() && claimed->get<bool>();
}

int position_of(const Json& result) { return json_int32(json_member(result, "position")); }

// Untimed results after timed ones; two untimed ones by position.
bool better_result(const Json& a, const Json& b) {
  int timeA = json_int32(json_member(a, "total_time"));
  int timeB = json_int32(json_member(b, "total_time"));
  if (timeA <= 0 && timeB <= 0) return position_of(a) < position_of(b);
  if (timeA <= 0) return false;
  if (timeB <= 0) return true;
  return timeA < timeB;
}

// Callers take a time of 0 or less to mean that the stage has not been driven.
int player_time(const Json& rallyTimes, const std::string& stageKey) {
  const Json* player = json_member(rallyTimes, "player");
  return player ? json_int32(json_member(*player, stageKey)) : 0;
}

// A duel event's stage driven under its "duel" time is a duel won: the stage keeps that medal with its
// record time. Whether every stage of the event holds a won duel (from this rally or one before).
bool record_beaten_duels(TDPlayer& player, const Json& stages, const Json& rallyTimes) {
  bool everyStage = true;
  for (const auto& [stageKey, stage] : stages.items()) {
    const int time = player_time(rallyTimes, stageKey);
    const int duel = catalogue_int(catalogue_member(catalogue_member(stage, "target_times"), "duel"), "time");
    // The time must be above 0, or an undriven stage would beat every duel. Equalling the duel
    // time does not win: against 60000, 59999 wins and 60000 does not. A stage that already holds
    // the medal is not saved again.
    if (time > 0 && time < duel && player.getMedalForStageKey(stageKey) < kDuelWonMedal) {
      const int record = player.getRecordForStageKey(stageKey);
      // Keeps the faster of the record and this run: record 58000 and time 59000 save 58000.
      // Without a record the minimum would be 0, so the run's own time is used.
      player.saveMedal(kDuelWonMedal, record > 0 ? std::min(record, time) : time, stageKey);
    }
    // Read after the save above, so a duel won in this rally counts. The loop goes on after a
    // failed stage because later stages may still have a win to store.
    everyStage = everyStage && player.getMedalForStageKey(stageKey) >= kDuelWonMedal;
  }
  return everyStage;
}

}  // namespace

std::optional<std::string> TDPlayer::getRallyEventInProgress() const {
  return json_text(json_member(*career_, kEventInProgressKey));
}

std::optional<std::string> TDPlayer::getRallyStageInProgress() const {
  return json_text(json_member(*career_, kStageInProgressKey));
}

Json TDPlayer::loadRallyTimes(const std::string& eventKey) const {
  const Json* record = rally_record(*career_, eventKey);
  const Json* times = record ? json_member(*record, "times") : nullptr;
  return times && times->is_object() ? *times : Json();
}

// The new times replace the whole "times" object, and the player's times from an earlier attempt
// go with it. The "completed" history in the same record stays.
void TDPlayer::startRallyEvent(const std::string& eventKey) {
  Json times = TDCareer::career().generateTimesForEvent(eventKey, kRallyOpponents);
  Json& record = json_object_member(rally_records(*career_), eventKey);
  record["times"] = std::move(times);
  (*career_)[kEventInProgressKey] = eventKey;
  countEventStart(eventKey);
  savePlayerDataAndSyncToCloud(true);
  shell_answer(&AppShell::logNamedEvent, std::string("Rally Attempt"), std::string("Rally Key"), eventKey,
               Json());
}

void TDPlayer::startRallyStage(const std::string& stageKey) {
  (*career_)[kStageInProgressKey] = stageKey;
  LOG("starting stage %s", stageKey.c_str());
  savePlayerDataAndSyncToCloud(true);
}

// The time belongs to the event in progress and is dropped when there is none. It overwrites an
// earlier time on the stage, even a faster one.
void TDPlayer::savePlayerTimeOnStageInProgress(const std::string& stageKey, int time) {
  std::optional<std::string> eventKey = getRallyEventInProgress();
  if (!eventKey) return;
  Json& record = json_object_member(rally_records(*career_), *eventKey);
  json_object_member(json_object_member(record, "times"), "player")[stageKey] = time;
  savePlayerDataAndSyncToCloud(true);
}

int TDPlayer::getPlayerTimeOnStageInProgress(const std::string& stageKey) const {
  std::optional<std::string> eventKey = getRallyEventInProgress();
  return eventKey ? player_time(loadRallyTimes(*eventKey), stageKey) : 0;
}

// Removes only the player's time for the stage; the opponents' times stay, so the stage is driven
// again against the same field. The steps use plain lookups, so a missing level ends the call
// without creating empty records.
void TDPlayer::restartStageInProgress() {
  std::optional<std::string> eventKey = getRallyEventInProgress();
  std::optional<std::string> stageKey = getRallyStageInProgress();
  Json* records = json_member(*career_, "events");
  Json* record = eventKey && records ? json_member(*records, *eventKey) : nullptr;
  Json* times = record ? json_member(*record, "times") : nullptr;
  Json* player = times ? json_member(*times, "player") : nullptr;
  if (!player || !player->is_object()) return;
  if (stageKey) player->erase(*stageKey);
  savePlayerDataAndSyncToCloud(true);
}

// Ranks the player among the opponents on each stage and over the rally, with zero-based places.
// With firstStage set, every stage counts in the opponents' totals; otherwise only stages the
// player has driven do, so that both sides are summed over the same stages.
Json TDPlayer::getRallyStandings(const Json& rallyTimes, bool firstStage) const {
  const Json* opponentsValue = json_member(rallyTimes, "opponents");
  const Json& opponents = opponentsValue && opponentsValue->is_array() ? *opponentsValue : Json::array();
  // Summed in 64 bits and cut to the int32 range only when written to the standings, so long lists
  // of times cannot overflow.
  std::vector<int64_t> totals(opponents.size(), 0);
  Json stageStandings = Json::object();
  Json positions = Json::object();
  const Json* stageTimes = json_member(rallyTimes, "stage_times");
  if (stageTimes && stageTimes->is_object()) {
    for (const auto& [stageKey, list] : stageTimes->items()) {
      int mine = player_time(rallyTimes, stageKey);
      // Asks the stored rally in progress, not rallyTimes. Without firstStage, the progress key
      // must therefore still be set, or the opponents' totals stay 0.
      bool included = firstStage || getPlayerTimeOnStageInProgress(stageKey) > 0;
      Json entries = Json::array();
      int place = 0;
      bool placed = false;
      for (size_t i = 0; i < opponents.size(); ++i) {
        int theirs = json_int32(json_element(list, i));
        // Puts the player before the first slower opponent, which gives true places only if the
        // stage's list rises in time. With opponents at 50, 60 and 70, a time of 65 takes place 2
        // and moves the last opponent to 3. A tie leaves the player behind the opponent.
        if (!placed && mine > 0 && mine < theirs) {
          entries.push_back({{"id", "player"}, {"time", mine}, {"points", pointsForPosition(place)}});
          positions[stageKey] = place++;
          placed = true;
        }
        entries.push_back({{"id", opponents[i]}, {"time", theirs}, {"points", pointsForPosition(place++)}});
        if (included) totals[i] += theirs;
      }
      // Reached when the player has no time or beats nobody: the entry goes to the end with the
      // last place.
      if (!placed) {
        entries.push_back({{"id", "player"}, {"time", mine}, {"points", pointsForPosition(kRallyOpponents)}});
        positions[stageKey] = kRallyOpponents;
      }
      stageStandings[stageKey] = std::move(entries);
    }
  }
  int64_t playerTotal = 0;
  const Json* player = json_member(rallyTimes, "player");
  if (player && player->is_object())
    for (const Json& time : *player) playerTotal += json_int32(&time);

  Json overall = Json::array();
  for (size_t i = 0; i < opponents.size(); ++i)
    overall.push_back({{"id", opponents[i]}, {"time", saturate_int32(totals[i])}});
  // Added after the opponents, so the stable sort leaves the player behind an opponent with the
  // same total.
  overall.push_back({{"id", "player"}, {"time", saturate_int32(playerTotal)}});
  std::stable_sort(overall.begin(), overall.end(),
                   [](const Json& a, const Json& b) { return a["time"].get<int>() < b["time"].get<int>(); });
  int playerOverall = 0;
  for (size_t i = 0; i < overall.size(); ++i)
    if (overall[i]["id"] == "player") {
      playerOverall = static_cast<int>(i);
      break;
    }
  return {{"stage_standings", std::move(stageStandings)},
          {"overall_standings", std::move(overall)},
          {"player_positions", std::move(positions)},
          {"player_overall", playerOverall}};
}

// Closes the rally in a fixed order: unlocks, then standings and rewards, then the history entry,
// and last the removal of the progress keys. Rewards are only recorded here as unclaimed;
// claimRewardsForFinishedRally credits them later. Without a rally in progress, or with an event
// the career does not know, nothing changes.
void TDPlayer::finishRallyInProgressPosition(int position, bool unlockNext) {
  std::optional<std::string> eventKey = getRallyEventInProgress();
  TDCareer& career = TDCareer::career();
  const Json* event = eventKey ? career.event(*eventKey) : nullptr;
  if (!event) {
    LOG("no rally in progress to finish");
    return;
  }
  const Json stages = catalogue_member(*event, "stages");
  if (stages.is_object())
    for (const auto& [stageKey, stage] : stages.items()) saveStageUnlock(stageKey);

  bool unlocked = false;
  std::string nextKey = catalogue_text(*event, "next_event");
  std::string type = catalogue_text(*event, "type");
  const Json times = loadRallyTimes(*eventKey);
  // A duel event opens the next one once its duel is won on every stage, as the career's unlock rule
  // asks of it; nothing else records a won duel.
  const bool duelsWon = type == "D" && stages.is_object() && record_beaten_duels(*this, stages, times);
  bool unlocksNext = false;
  if (!nextKey.empty() && unlockNext) {
    if (type == "CH") {
      const Json* mission = json_member(catalogue_member(*event, "missions"), "M1");
      int required = TDCareer::championshipObjectivePosition(*event);
      LOG("MISSION: %s", mission ? mission->dump().c_str() : "null");
      LOG("required position: %d : actual position: %d", required - 1, position);
      // The required position counts from 1 and the actual one from 0: a requirement of 3 is met
      // by 0, 1 and 2. The log line above prints the highest passing value, here 2.
      unlocksNext = position < required;
    } else {
      // An "R" event opens the next one at any finishing position, while a duel event needs its
      // duels won.
      unlocksNext = type == "R" || duelsWon;
    }
  }
  const Json* next = unlocksNext ? career.event(nextKey) : nullptr;
  // A "CH" event is not opened from here. One already unlocked is passed over, so its
  // notification, achievements and report are not repeated.
  if (next && catalogue_text(*next, "type") != "CH" && !isEventUnlocked(catalogue_text(*next, "event_key"))) {
    std::string unlockedKey = catalogue_text(*next, "event_key");
    // Stored before the refresh and the notification, so code that runs from there on finds the
    // event unlocked.
    saveEventUnlock(unlockedKey);
    career.refreshEventsUnlock();
    postNotification(kGameEventUnlockedNotification);
    evaluateAchievementsAfterEventUnlock(unlockedKey);
    shell_answer(&AppShell::registerEventCategory, std::string("gameplay"), std::string("rally_unlocked"),
                 Json{{"cd2", getActiveCar()}, {"cm10", 1}, {"cd4", unlockedKey}});
    unlocked = true;
  }

  // Must run before the progress key is erased below, because the standings look up the player's
  // times through it.
  Json standings = getRallyStandings(times, false);
  double xp = 0.0;
  int64_t coins = 0;
  int64_t cash = 0;
  int64_t totalTime = 0;
  if (stages.is_object()) {
    for (const auto& [stageKey, stage] : stages.items()) {
      int stagePosition = json_int32(json_member(standings["player_positions"], stageKey));
      int time = player_time(times, stageKey);
      xp += catalogue_float(stage, "fame_multiplier") * xpForRallyStagePosition(stagePosition, stage);
      coins += coinsForStagePosition(stagePosition);
      cash += cashForTime(time, stage);
      // An undriven stage adds 0. If no stage has a time, the total stays 0 and better_result
      // ranks the result as untimed.
      totalTime += time;
    }
  }
  // Overall XP and coins follow the place computed from the times, whereas the stored position and
  // points come from the position argument.
  int overall = standings["player_overall"].get<int>();
  xp += xpForOverallRallyPosition(overall);
  coins += coinsForRallyPosition(overall);
  Json rewards = applyPerksOnRewards({{"xp", xp},
                                      {"cash", saturate_int32(coins * kCashPerCoin + cash)},
                                      {"coins", saturate_int32(coins)},
                                      {"unlocked_event", unlocked},
                                      {"points", pointsForPosition(position)}});

  Json& record = json_object_member(rally_records(*career_), *eventKey);
  Json& completed = json_array_member(record, "completed");
  // Taken before the new result is added, since the list is never empty after that.
  bool firstResult = completed.empty();
  completed.push_back({{"date", saturate_int32(now())},
                       {"position", position},
                       {"points", pointsForPosition(position)},
                       {"rewards", std::move(rewards)},
                       {"rewards_claimed", false},
                       {"total_time", saturate_int32(totalTime)}});
  record["in_progress"] = false;
  career_->erase(kEventInProgressKey);
  career_->erase(kStageInProgressKey);
  career.refreshSeasonsCompletion();
  if (firstResult)
    shell_answer(&AppShell::logNamedEvent, std::string("First Time Rally Complete"), std::string("Rally Key"),
                 *eventKey,
                 Json{{"attempts", getEventStartsCount(*eventKey)},
                      {"player_level", getPlayerLevel()},
                      {"session_count", getRetentionTotal()}});
  countRallyCompleted();
  savePlayerDataAndSyncToCloud(true);
  std::string finishedKey = catalogue_text(*event, "event_key");
  postNotification(kGameRallyFinishedNotification, {{"position", position}, {"event_key", finishedKey}});
  reportRallyResultToLeaderboard(finishedKey);
}

// Drops the event's results whose rewards were not claimed, rewards included, and keeps the
// claimed ones. The progress keys are cleared and the profile saved even when no event is in
// progress.
void TDPlayer::quitRallyInProgress() {
  std::optional<std::string> eventKey = getRallyEventInProgress();
  if (eventKey) {
    Json kept = Json::array();
    for (const Json& result : history_of(*career_, *eventKey))
      if (has_rewards(result) && is_claimed(result)) kept.push_back(result);
    Json& record = json_object_member(rally_records(*career_), *eventKey);
    // The list is removed rather than left empty.
    if (kept.empty())
      record.erase("completed");
    else
      record["completed"] = std::move(kept);
  }
  career_->erase(kEventInProgressKey);
  career_->erase(kStageInProgressKey);
  savePlayerDataAndSyncToCloud(true);
  shell_answer(&AppShell::registerEventCategory, std::string("gameplay"), std::string("rally_cancelled"),
               Json{{"cd2", getActiveCar()}, {"cd4", eventKey.value_or("")}});
}

Json TDPlayer::getRallyHistory(const std::string& eventKey) const { return history_of(*career_, eventKey); }

Json TDPlayer::getRallyBestResult(const std::string& eventKey) const {
  Json history = getRallyHistory(eventKey);
  if (!history.is_array() || history.empty()) return Json();
  // The stable sort keeps history order among equal results, so the earliest of them is returned.
  std::stable_sort(history.begin(), history.end(), better_result);
  return history[0];
}

// New results are added at the end of the history, so this finds the oldest unclaimed one.
Json TDPlayer::unclaimedRallyResult(const std::string& eventKey) const {
  for (const Json& result : history_of(*career_, eventKey))
    if (has_rewards(result) && !is_claimed(result)) return result;
  return Json();
}

std::optional<std::string> TDPlayer::unpaidRallyEvent() const {
  const Json* records = json_member(*career_, "events");
  if (!records || !records->is_object()) return std::nullopt;
  const std::optional<std::string> inProgress = getRallyEventInProgress();
  for (const auto& [eventKey, record] : records->items()) {
    // The rally under way is passed over. With none in progress the empty optional equals no key,
    // so every record is looked at.
    if (eventKey != inProgress && !unclaimedRallyResult(eventKey).is_null()) return eventKey;
  }
  return std::nullopt;
}

Json TDPlayer::rewardsForFinishedRally(const std::string& eventKey) const {
  const Json result = unclaimedRallyResult(eventKey);
  // Indexing a const object needs the key to exist; unclaimedRallyResult guarantees it by
  // returning only results that have rewards.
  return result.is_null() ? Json() : result["rewards"];
}

// Returns null when nothing is pending, which is also what a second claim gets, since the first
// one sets the mark. Otherwise the answer holds "improved", and "levelup" only if fame was paid.
Json TDPlayer::claimRewardsForFinishedRally(const std::string& eventKey) {
  const Json pending = rewardsForFinishedRally(eventKey);
  if (pending.is_null()) return Json();
  // Amounts can carry fractions and are rounded to the nearest whole number, halves away from
  // zero: 12.5 pays 13. A missing or non-numeric amount pays nothing.
  auto reward = [&pending](const char* key) {
    const Json* value = json_member(pending, key);
    return value && value->is_number() ? static_cast<int>(std::lround(value->get<double>())) : 0;
  };
  // Credited without a save: the claim mark's one save stores the rewards with it, so no saved state
  // ever holds them credited and still unclaimed.
  Json claim = Json::object();
  if (reward("coins") > 0) adjustCoins(reward("coins"), false);
  if (reward("cash") > 0) adjustCash(reward("cash"), false);
  if (const int fame = reward("xp"); fame > 0) {
    adjustFame(fame, false);
    claim["levelup"] = awardTokensWithAwardedFame(fame, false);
  }
  claim["improved"] = setRewardsClaimedForFinishedRally(eventKey);
  return claim;
}

bool TDPlayer::setRewardsClaimedForFinishedRally(const std::string& eventKey) {
  int best = 999;
  bool improved = false;
  Json claimed = Json::array();
  for (Json result : history_of(*career_, eventKey)) {
    int position = position_of(result);
    if (has_rewards(result) && !is_claimed(result)) {
      result["rewards_claimed"] = true;
      improved = position < best;
    } else {
      improved = improved && best < position;
    }
    best = std::min(best, position);
    claimed.push_back(std::move(result));
  }
  // The history is rebuilt as a whole, with its results in their old order, and then replaces the
  // stored list.
  json_object_member(rally_records(*career_), eventKey)["completed"] = std::move(claimed);
  // Another event's rally under way (its results paid from home or the career) goes on.
  if (getRallyEventInProgress() == eventKey) {
    career_->erase(kEventInProgressKey);
    career_->erase(kStageInProgressKey);
  }
  savePlayerDataAndSyncToCloud(true);
  return improved;
}
