#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/utils/json_fwd.h"

class TDCareer;

// The stage's three challenges as handed out: copies with "index", "stage_key", "event_key", "bonus"
// and "new"; empty (logged) when the stage does not define exactly three.
Json filtered_challenges_for_stage(const Json& stage);

// The stages of the season's events that `isEventUnlocked` accepts with their keys: events in the
// season's order, each event's stages in the order of its stage map. Empty for a season the career
// lacks.
std::vector<std::pair<std::string, const Json*>> stages_of_unlocked_events(
    TDCareer& career, int seasonIndex, const std::function<bool(const std::string&)>& isEventUnlocked);

// The "season" of a challenge or live record when it is an integer 0 to 3; -1 otherwise.
int career_record_season(const Json& record);

// The career stage a record names by its "event_key" and "stage_key"; null when the career has none.
const Json* career_stage_named_by(TDCareer& career, const Json& record);

// The stage named by an offered record, or null when the record is not a well-formed challenge of a
// stage the career still has (settings can be edited or damaged).
const Json* career_stage_of_challenge(TDCareer& career, const Json& record);

// One opponent drawn from all but the last entry of the map in its order (the only one of a map of
// one); null for an empty map.
Json random_career_opponent(const Json& opponents, const std::function<uint32_t()>& random);

// The words of a challenge or mission objective; none for a type without words. With a stage, a
// record with a "stage_key" and `addStage`, " on this stage" (isSelf) or " on <TITLE>" follows.
std::optional<std::string> text_for_challenge(TDCareer& career, const Json& challenge, const Json* stage,
                                              const std::optional<std::string>& missionKey, bool isSelf,
                                              bool addStage = true);
