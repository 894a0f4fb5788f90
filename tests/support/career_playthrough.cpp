#include "tests/support/career_playthrough.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <random>

#include "app/player/td_career.h"
#include "app/player/td_fleet.h"

namespace {

// The seed cash of the garage's welcome alert.
constexpr int kWelcomeFunds = 105000;
constexpr double kBetweenEvents = 3 * 3600.0;

int integer(const Json& value) { return value.is_number() ? static_cast<int>(value.get<double>()) : 0; }

}  // namespace

CareerPlaythrough::CareerPlaythrough() {
  TDFleet::installFleetForTesting();
  PlayerServices services = world.services();
  services.gameCenter = &game_center;
  player = &TDPlayer::installCurrentPlayerForTesting(services);
  CareerServices career = CareerServices::ofCurrentPlayer(*world.settings, world.center);
  auto engine = std::make_shared<std::mt19937>(11);
  career.random = [engine] { return static_cast<uint32_t>((*engine)()); };
  TDCareer::installCareerForTesting(career);
}

CareerPlaythrough::~CareerPlaythrough() = default;

void CareerPlaythrough::play() {
  TDCareer& career = TDCareer::career();
  if (!player->hasCareerMilestone("gotFunds")) {
    player->adjustCash(kWelcomeFunds);
    player->saveCareerMilestone("gotFunds");
    welcome_funds = kWelcomeFunds;
  }
  for (const std::string& key : career.sorted_event_keys()) {
    const Json& event = *career.event(key);
    if (!event.value("unlocked", false) && !player->isEventUnlocked(key)) continue;
    const int cash = player->getCash(), coins = player->getCoins();
    const std::string type = event.value("type", "");
    if (type == "R" || type == "CH") play_rally(key);
    if (type == "D") play_duel(key);
    claim_missions(key);
    open_what_the_career_unlocks();
    loop.advance(0.0);
    played.push_back({key, career.seasonIndexOfEvent(key),
                      static_cast<int>(career.sortedStagesForEventKey(key).size()), player->getCash() - cash,
                      player->getCoins() - coins});
    world.now += kBetweenEvents;
  }
}

void CareerPlaythrough::play_rally(const std::string& event_key) {
  const std::vector<const Json*> stages = TDCareer::career().sortedStagesForEventKey(event_key);
  player->startRallyEvent(event_key);
  for (size_t i = 0; i < stages.size(); ++i) {
    const Json& stage = *stages[i];
    const std::string stage_key = stage.at("stage_key");
    const int gold = stage.at("target_times").at("gold").at("time");
    player->startRallyStage(stage_key);
    player->savePlayerTimeOnStageInProgress(stage_key, gold);
    player->saveMedal(3, gold, stage_key);
    const Json standings = player->getRallyStandings(player->loadRallyTimes(event_key), false);
    const int position = integer(standings.at("player_positions").value(stage_key, Json(7)));
    const int overall = integer(standings.value("player_overall", Json(7)));
    const bool last = i + 1 == stages.size();
    if (last) player->finishRallyInProgressPosition(overall, true);
    player->evaluateAchievementsAfterRace(stage, 8, position, overall, last, 0, false);
  }
  // The rally-completed view pays the rewards.
  const Json rewards = player->rewardsForFinishedRally(event_key);
  if (integer(rewards.value("coins", Json())) > 0) player->adjustCoins(integer(rewards["coins"]));
  if (integer(rewards.value("cash", Json())) > 0) player->adjustCash(integer(rewards["cash"]));
  const int fame = integer(rewards.value("xp", Json()));
  if (fame > 0) {
    player->adjustFame(fame, false);
    player->awardTokensWithAwardedFame(fame);
  }
  player->setRewardsClaimedForFinishedRally(event_key);
}

void CareerPlaythrough::play_duel(const std::string& event_key) {
  for (const Json* stage : TDCareer::career().sortedStagesForEventKey(event_key)) {
    const Json& duel = stage->at("target_times").at("duel");
    player->saveMedal(6, duel.at("time").get<int>() - 1, stage->at("stage_key"));
  }
  // Beaten on every stage: the duel's objectives are met.
  for (const Json* mission : TDCareer::career().sortedMissionsForEventKey(event_key)) {
    const Json& objectives = mission->at("objectives");
    for (size_t j = 0; j < objectives.size(); ++j) {
      if (objectives[j].value("type", "") == "beat_duel")
        player->setMissionObjectiveCompleted(static_cast<int>(j), mission->at("mission_key"), event_key,
                                             true);
    }
  }
}

void CareerPlaythrough::claim_missions(const std::string& event_key) {
  player->refreshMissionCompletionOnEvent(event_key, true);
  for (const Json* mission : TDCareer::career().sortedMissionsForEventKey(event_key)) {
    const std::string key = mission->at("mission_key");
    if (player->isMissionCompleted(key, event_key) && !player->areRewardsCompletedForMission(key, event_key))
      player->claimRewardsOnMission(key, event_key);
  }
}

void CareerPlaythrough::open_what_the_career_unlocks() {
  TDCareer& career = TDCareer::career();
  // As the application delegate at launch and the career screens after an event.
  for (const Json* event : career.refreshEventsUnlock()) {
    player->saveEventUnlock(event->at("event_key"));
    player->evaluateAchievementsAfterEventUnlock(event->at("event_key"));
  }
  for (int season = 0; season < static_cast<int>(career.seasons().size()); ++season) {
    if (!player->shouldUnlockChampionshipInSeason(season)) continue;
    const std::string key = career.championshipsEventInSeason(season)->at("event_key");
    player->saveEventUnlock(key);
    career.refreshEventsData();
    player->evaluateAchievementsAfterEventUnlock(key);
  }
}
