/*
 * Answers catalogue questions from the player's progress, taking the first stage of an event and
 * the first event of a season to speak for the whole.
 */
#include "app/player/catalogue_values.h"
#include "app/player/td_career.h"
#include "app/player/td_player.h"
#include "platform/base/json.h"

bool TDPlayer::isEventNew(const std::string& eventKey) const {
  const std::vector<const Json*> stages = TDCareer::career().sortedStagesForEventKey(eventKey);
  return stages.empty() || !stageRecord(catalogue_text(*stages.front(), "stage_key"));
}

bool TDPlayer::isSeasonUnlocked(int seasonIndex) const {
  const Json& seasons = TDCareer::career().seasons();
  // The negative test must precede the cast, which would turn -1 into a huge index.
  if (seasonIndex < 0 || static_cast<size_t>(seasonIndex) >= seasons.size()) return false;
  const Json& events = catalogue_member(seasons[static_cast<size_t>(seasonIndex)], "events");
  return events.is_array() && !events.empty() && isEventUnlocked(catalogue_text(events[0]));
}
