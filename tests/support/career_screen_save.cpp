/*
 * Puts a profile into known career states for tests of the career screen. The helpers finish a
 * rally or record a stage through the profile's calls, and the two larger functions combine them
 * into a mixed save or a played season. Unlocks are saved before the events are driven, and the
 * shared career is refreshed at the end of the mixed save.
 */
#include "tests/support/career_screen_save.h"

#include <nlohmann/json.hpp>

#include "app/player/td_career.h"
#include "app/player/td_player.h"

namespace {

constexpr int kStageTime = 9000;

// A null stage or one without a key gives an empty string.
std::string stage_key(const Json* stage) {
  return stage && stage->contains("stage_key") ? (*stage)["stage_key"].get<std::string>() : std::string();
}

}  // namespace

void career_screen_drive_first_stage(TDPlayer& player, const std::string& eventKey, int medal) {
  const auto stages = TDCareer::career().sortedStagesForEventKey(eventKey);
  // An event without stages is left without a record.
  if (stages.empty()) return;
  player.saveMedal(medal, kStageTime, stage_key(stages.front()));
}

void career_screen_finish_rally(TDPlayer& player, const std::string& eventKey, int position) {
  player.startRallyEvent(eventKey);
  for (const Json* stage : TDCareer::career().sortedStagesForEventKey(eventKey)) {
    player.savePlayerTimeOnStageInProgress(stage_key(stage), kStageTime);
  }
  // Finishing acts on the rally in progress, so it follows the start and the stage times.
  player.finishRallyInProgressPosition(position, false);
  player.setRewardsClaimedForFinishedRally(eventKey);
  // The stage medal is 1 whatever the finishing position.
  career_screen_drive_first_stage(player, eventKey, 1);
}

void career_screen_fixture_save(TDPlayer& player) {
  for (const char* key : {"E2", "E3", "E6", "E7", "E8", "E9"}) player.saveEventUnlock(key);
  career_screen_finish_rally(player, "E1", 0);
  career_screen_finish_rally(player, "E6", 1);
  career_screen_finish_rally(player, "E8", 2);
  career_screen_finish_rally(player, "E9", 3);
  career_screen_drive_first_stage(player, "E7", 1);
  career_screen_drive_first_stage(player, "E3", 1);
  // Started after the other rallies are finished, so this one remains in progress.
  player.startRallyEvent("E3");
  TDCareer::career().refreshEventsUnlock();
  TDCareer::career().refreshSeasonsCompletion();
}

void career_screen_play_amateur_season(TDPlayer& player, int position, bool duelWon) {
  for (const char* key : {"E6", "E8", "E9"}) {
    player.saveEventUnlock(key);
    career_screen_finish_rally(player, key, position);
  }
  player.saveEventUnlock("E7");
  // Medal 6 marks a duel won; 1 leaves a record without the win.
  career_screen_drive_first_stage(player, "E7", duelWon ? 6 : 1);
}
