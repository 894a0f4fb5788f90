// A season's progress towards its championship, measured from the rally results and medals.
#include "app/player/catalogue_values.h"
#include "app/player/player_json.h"
#include "app/player/td_career.h"
#include "app/player/td_player.h"
#include "platform/base/json.h"

namespace {

// Medal codes above this are a won duel (6) or a beaten time trial (7).
constexpr int kHighestRaceMedal = 5;

// The season's events in its order, with their career entries (unknown keys skipped).
std::vector<const Json*> season_events(int seasonIndex) {
  TDCareer& career = TDCareer::career();
  std::vector<const Json*> events;
  const Json& seasons = career.seasons();
  // An index outside the catalogue gives an empty list rather than an error, so the counts built
  // on it come out as 0 and the standings as an empty array. With three seasons, 0 to 2 pass,
  // while -1 and 3 do not.
  if (!seasons.is_array() || seasonIndex < 0 || static_cast<size_t>(seasonIndex) >= seasons.size())
    return events;
  const Json& keys = catalogue_member(seasons[seasonIndex], "events");
  if (!keys.is_array()) return events;
  for (const Json& key : keys)
    if (const Json* event = career.event(catalogue_text(key))) events.push_back(event);
  return events;
}

}  // namespace

int TDPlayer::completedRalliesInSeason(int seasonIndex) const {
  int completed = 0;
  for (const Json* event : season_events(seasonIndex)) {
    std::string type = catalogue_text(*event, "type");
    std::string key = catalogue_text(*event, "event_key");
    // A rally counts as soon as a best result is stored, whatever its position, while a duel has
    // to be won.
    if ((type == "R" && !getRallyBestResult(key).is_null()) || (type == "D" && isDuelEventCompleted(key)))
      ++completed;
  }
  return completed;
}

int TDPlayer::requiredRalliesInSeason(int seasonIndex) const {
  int required = 0;
  for (const Json* event : season_events(seasonIndex))
    if (catalogue_text(*event, "type") != "CH") ++required;
  return required;
}

int TDPlayer::pointsAwardedInSeason(int seasonIndex) const {
  // The sum is kept in 64 bits so that adding several 32-bit scores cannot overflow before the
  // final clamp.
  int64_t points = 0;
  for (const Json* event : season_events(seasonIndex)) {
    if (catalogue_text(*event, "type") != "R") continue;
    Json best = getRallyBestResult(catalogue_text(*event, "event_key"));
    if (!best.is_null()) points += json_int32(json_member(best, "points"));
  }
  return saturate_int32(points);
}

bool TDPlayer::shouldUnlockChampionshipInSeason(int seasonIndex) const {
  const Json* championship = TDCareer::career().championshipsEventInSeason(seasonIndex);
  // A championship that is already open answers false, so true means that an unlock is still due.
  if (!championship || isEventUnlocked(catalogue_text(*championship, "event_key"))) return false;
  return completedRalliesInSeason(seasonIndex) >= requiredRalliesInSeason(seasonIndex) &&
         pointsAwardedInSeason(seasonIndex) >= catalogue_int(*championship, "points_to_qualify");
}

bool TDPlayer::isDuelEventCompleted(const std::string& eventKey) const {
  std::vector<const Json*> stages = TDCareer::career().sortedStagesForEventKey(eventKey);
  // The first stage in sorted order alone decides the duel. Medal 6 is above the limit of 5 and
  // completes it, medal 5 does not, and an event without stages is not completed.
  return !stages.empty() &&
         getMedalForStageKey(catalogue_text(*stages.front(), "stage_key")) > kHighestRaceMedal;
}

Json TDPlayer::getRalliesStandingsForSeason(int seasonIndex) const {
  Json rows = Json::array();
  for (const Json* event : season_events(seasonIndex)) {
    std::string type = catalogue_text(*event, "type");
    if (type == "CH") continue;
    std::string key = catalogue_text(*event, "event_key");
    // The index is the number of rows so far, so a skipped championship leaves no gap: a rally, a
    // championship and a duel give rows 0 and 1.
    Json row = {{"index", rows.size()},
                {"type", type},
                {"title", catalogue_text(*event, "title")},
                {"event_key", key},
                {"unlocked", isEventUnlocked(key)}};
    if (type == "R") {
      Json best = getRallyBestResult(key);
      // A rally without a result gets no position or points members, so readers must expect them
      // to be absent.
      if (!best.is_null()) {
        row["position"] = json_int32(json_member(best, "position"));
        row["points"] = json_int32(json_member(best, "points"));
      }
    } else {
      row["completed"] = isDuelEventCompleted(key);
    }
    rows.push_back(std::move(row));
  }
  return rows;
}
