#pragma once

#include "platform/foundation/json_fwd.h"

// The single-race leaderboard (RaceResults) of a finished run: {"playerRes", "sortedResults",
// "playerPosition" (1-based), "liveOpponent" (when one was set aside)}. The player's entry is
// {"isPlayer": true, "alias", "time"} plus "top_speed" in a speed challenge. With a ghost type of
// the live kinds (2, 3, 4, 10, 11) outside a challenge only "official" entries join the list and the
// last other one is set aside as the live opponent. Sorted by time, fastest first (a speed challenge:
// top speed, highest first); an opponent tied with the player comes after the player.
struct RaceResultsInput {
  const Json* playerEntry = nullptr;
  const Json* opponents = nullptr;
  int ghostType = 5;
  int raceType = 2;
  bool speedChallenge = false;
};
Json make_race_results(const RaceResultsInput& input);

// A rally stage's place of a time among the stage's standings (entries with "time", fastest
// first): the index of the first entry whose time is not below it, the list's length when none.
int rally_stage_position(const Json& stageStandings, int time);
