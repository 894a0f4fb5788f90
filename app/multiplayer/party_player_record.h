#pragma once

#include <string>

#include "platform/foundation/json_fwd.h"

// Keys of a hot-seat player's record.
inline constexpr const char* kPartyIndexKey = "index";
inline constexpr const char* kPartyAliasKey = "alias";
inline constexpr const char* kPartyControlsTypeKey = "controls_type";
inline constexpr const char* kPartyControllerOrientationKey = "controller_orientation";
inline constexpr const char* kPartyScoreKey = "score";
inline constexpr const char* kPartyTimeKey = "time";
inline constexpr const char* kPartyCheckpointsKey = "checkpoints";
inline constexpr const char* kPartyReplayKey = "replay";
inline constexpr const char* kPartyCarDataKey = "car_data";
inline constexpr const char* kPartyPlaceKey = "place";
inline constexpr const char* kPartyScoreIncrementKey = "score_increment";
inline constexpr const char* kPartyOverallPlaceKey = "overall_place";

// The control schemes a player may race with (ControlType classic to wheel).
inline constexpr int kPartyControlTypeCount = 5;

// Why a stored record cannot be a player (a text for the log), or empty when it can: a dictionary
// with a non-empty "alias" text, "controls_type" 0 to 4 and a whole "score" of 0 or more, and every
// other known key, when present, of its type ("time" a number of 0 or more, "replay" a text,
// "checkpoints" an array, "car_data" a dictionary, the others whole numbers; numbers within a
// billion either way). "index" is not checked:
// the party numbers its records itself.
std::string party_player_record_problem(const Json& record);

// The record's "time" in whole hundredths (truncated); 0 when it has none.
int party_player_time(const Json& record);
// The record's integer under `key`; 0 when it has none.
int party_player_int(const Json& record, const char* key);
