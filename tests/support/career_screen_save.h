#pragma once

#include <string>

class TDPlayer;

// The career screen's fixture save over the bundle's career, made through the profile's own calls.
// Rookie season: E1 won (gold), E2 new, E3 the rally in progress (a stage driven), E4 and the
// championship E5 locked. Amateur season: E6 second (silver), E7 driven without a result, E8 third
// (bronze), E9 fourth (the author medal), the championship E10 locked. Pro and expert locked. No
// championship is due.
void career_screen_fixture_save(TDPlayer& player);

// The event's rally finished in `position` (0 first) with its rewards claimed, so it is no longer in
// progress; its first stage keeps a record.
void career_screen_finish_rally(TDPlayer& player, const std::string& eventKey, int position);
// A record with `medal` on the event's first stage (the event is no longer new).
void career_screen_drive_first_stage(TDPlayer& player, const std::string& eventKey, int medal);
// The amateur season played through: its rallies E6, E8 and E9 unlocked and finished in `position`,
// its duel E7 unlocked and won or not. The championship E10 is left as it is.
void career_screen_play_amateur_season(TDPlayer& player, int position, bool duelWon);
