/*
 * Brings the career's locks and season figures into line with the player's save. The save is only
 * asked, through services_, and the answers are written into the career's own event and season
 * dictionaries. refreshEventsData() copies unlock tags and then recomputes the seasons, while
 * refreshEventsUnlock() opens events by medals, by tag or by the "E1" rule and leaves recording
 * them to its caller. The latter does not recompute the seasons, so "completion" takes in its
 * changes only at the next refreshSeasonsCompletion().
 */
#include "app/player/catalogue_math/career_math.h"
#include "app/player/catalogue_values.h"
#include "app/player/td_career.h"
#include "platform/base/json.h"

namespace {

// The medal code every stage of an event must reach before its successor opens: a won duel for a
// duel, a completed time trial for a time trial, any medal for a rally.
int medal_to_open_successor(const std::string& type) {
  if (type == "D") return 6;
  if (type == "TT") return 7;
  return 1;
}

bool is_unlocked(const Json& event) { return catalogue_int(event, "unlocked") != 0; }

}  // namespace

void TDCareer::refreshEventsData() {
  for (auto& [eventKey, event] : events_->items()) {
    if (!is_unlocked(event) && services_.isEventUnlocked(eventKey)) event["unlocked"] = true;
  }
  // Must come after the loop: the season figures count results of unlocked events only.
  refreshSeasonsCompletion();
}

void TDCareer::refreshSeasonsCompletion() {
  for (Json& season : *seasons_) {
    if (!season.is_object()) continue;
    const Json& keys = catalogue_member(season, "events");
    const int eventCount = keys.is_array() ? static_cast<int>(keys.size()) : 0;
    int stageCount = 0;
    int finished = 0;
    int64_t points = 0;
    for (int i = 0; i < eventCount; ++i) {
      const std::string eventKey = catalogue_text(keys[static_cast<size_t>(i)]);
      const Json* found = event(eventKey);
      // A listed key without an event adds no stages or points, but still counts in eventCount,
      // which the completion is measured against.
      if (!found) continue;
      const Json& stages = catalogue_member(*found, "stages");
      stageCount += stages.is_object() ? static_cast<int>(stages.size()) : 0;
      // Tested after the stages are added, so "stage_count" covers locked events too while results
      // count for open ones only.
      if (!is_unlocked(*found)) continue;
      if (std::optional<int> best = services_.rallyBestPoints(eventKey)) {
        ++finished;
        points += *best;
      }
    }
    season["stage_count"] = stageCount;
    season["completion"] = career_season_completion(finished, points, eventCount);
  }
}

std::vector<const Json*> TDCareer::refreshEventsUnlock() {
  std::vector<const Json*> opened;
  for (auto& [eventKey, event] : events_->items()) {
    const std::string nextKey = catalogue_text(event, "next_event");
    Json* next = nextKey.empty() ? nullptr : mutableEvent(nextKey);
    // Asks the save, not the "unlocked" flag, so a successor is returned again on later calls
    // until its tag is recorded. Championships are never opened this way.
    if (next && catalogue_text(*next, "type") != "CH" && !services_.isEventUnlocked(nextKey)) {
      const int needed = medal_to_open_successor(catalogue_text(event, "type"));
      // Starts true, so an event without stages counts as finished and opens its successor.
      bool finished = true;
      const Json& stages = catalogue_member(event, "stages");
      if (stages.is_object()) {
        for (const auto& stage : stages.items()) {
          // Codes compare by number: with 6 needed, a stage at 6 or 7 passes and one at 0 holds
          // the successor back.
          if (services_.getMedalForStageKey(stage.key()) < needed) finished = false;
        }
      }
      if (finished) {
        (*next)["unlocked"] = true;
        opened.push_back(next);
      }
    }
    if (!is_unlocked(event)) {
      if (services_.isEventUnlocked(eventKey)) {
        event["unlocked"] = true;
        opened.push_back(&event);
      }
      // "E1" needs no tag. If the save holds its tag as well, this adds it to the list a second
      // time.
      if (eventKey == "E1") {
        event["unlocked"] = true;
        opened.push_back(&event);
      }
    }
  }
  return opened;
}
