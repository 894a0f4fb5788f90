/*
 * Ranks a finished run against its opponents. make_race_results gathers the entries, sets a live
 * opponent apart where the ghost type calls for it, sorts the rest and then looks up where the
 * player landed. rally_stage_position answers the same question for a bare time against standings
 * that are already sorted.
 */
#include "app/race/race_results.h"

#include <algorithm>
#include <vector>

#include "app/player/player_json.h"
#include "platform/base/json.h"

namespace {

constexpr int kRaceChallenge = 7;

bool is_live_ghost_type(int ghostType) {
  return ghostType == 2 || ghostType == 3 || ghostType == 4 || ghostType == 10 || ghostType == 11;
}

int key_of(const Json& entry, bool speedChallenge) {
  return json_int32(json_member(entry, speedChallenge ? "top_speed" : "time"));
}

}  // namespace

Json make_race_results(const RaceResultsInput& input) {
  // The player's entry is required and is read without a null check; the opponents may be null.
  const Json& player = *input.playerEntry;
  std::vector<Json> list{player};
  Json liveOpponent;
  const bool separateLive = is_live_ghost_type(input.ghostType) && input.raceType != kRaceChallenge;
  if (input.opponents && input.opponents->is_array()) {
    for (const Json& entry : *input.opponents) {
      // An entry without a "type" also differs from "official" and so counts as the live opponent.
      if (separateLive && json_text(json_member(entry, "type")) != "official") {
        liveOpponent = entry;
      } else {
        list.push_back(entry);
      }
    }
  }
  // Stable, with the player first: a tie with an opponent keeps the player ahead.
  const bool speed = input.speedChallenge;
  // With the player at 6000 and opponents at 6000 and 5900, the order becomes 5900, player, 6000,
  // and the position found below is 2.
  std::stable_sort(list.begin(), list.end(), [speed](const Json& a, const Json& b) {
    return speed ? key_of(a, true) > key_of(b, true) : key_of(a, false) < key_of(b, false);
  });
  int position = 1;
  for (size_t i = 0; i < list.size(); ++i) {
    if (json_member(list[i], "isPlayer") && list[i]["isPlayer"] == true) {
      position = static_cast<int>(i) + 1;
      break;
    }
  }
  Json results = {{"playerRes", player}, {"sortedResults", list}, {"playerPosition", position}};
  if (!liveOpponent.is_null() && input.raceType != kRaceChallenge) results["liveOpponent"] = liveOpponent;
  return results;
}

int rally_stage_position(const Json& stageStandings, int time) {
  if (!stageStandings.is_array()) return 0;
  for (size_t i = 0; i < stageStandings.size(); ++i) {
    // Against 5000, 5200 and 5400, a time of 5200 gives 1, ahead of the equal entry, and 5500
    // gives 3.
    if (json_int32(json_member(stageStandings[i], "time")) >= time) return static_cast<int>(i);
  }
  return static_cast<int>(stageStandings.size());
}
