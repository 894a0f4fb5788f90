#pragma once

#include <string>
#include <vector>

#include "platform/foundation/json_fwd.h"

// What hot-seat races run on: the career's stages of every event the current player has unlocked
// (the save holds its unlock, or the career has opened it, as it does the first event), in career
// order, and the race options that start one.

// A copy of each unlocked event, in career order, with its stages by "index" under "sorted_stages".
Json hot_seat_unlocked_events();
// The stages of every unlocked event, in career order, each event's by "index".
Json hot_seat_unlocked_stages();

// {"race_options": ...}: the six options of a hot-seat race on the stage.
Json hot_seat_race_options(const Json& stage);

// "1.2 KM": the stage's "length", kept in kilometres, to one decimal.
std::string hot_seat_stage_length_text(const Json& stage);
// The details line: its fixed part, then " / " and each surface share of the last drawing pass.
std::string hot_seat_stage_details(const std::string& fixedPart, const std::vector<std::string>& shares);
