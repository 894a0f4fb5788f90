/*
 * Hands out a stage's challenges as records that carry their own origin, finds the stage a record
 * points back to, and words a challenge as an English sentence. filtered_challenges_for_stage
 * stamps index, stage_key and event_key on each copy; career_stage_of_challenge checks that index
 * and follows the two keys through the event's stage map. text_for_challenge takes the bare
 * sentence chosen by the challenge's type and may add the place. Stages are returned as pointers
 * into the career's data, not as copies, so they last only as long as that data.
 */
#include "app/player/career_challenges.h"

#include <algorithm>
#include <cctype>

#include "app/player/player_json.h"
#include "app/player/td_career.h"
#include "app/player/td_fleet.h"
#include "common/utils/text.h"
#include "platform/base/json.h"
#include "platform/base/log.h"

namespace {

constexpr size_t kChallengesPerStage = 3;
// The career's four seasons, indices 0 to 3.
constexpr int64_t kCareerSeasons = 4;

std::string upper(std::string text) {
  // The lambda takes unsigned char because toupper is undefined for negative values, which a plain
  // char can hold for bytes above 127.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

std::string text_of(const Json* value) { return json_text(value).value_or(""); }

// Only 1 and 2 are told apart; 0 or an out-of-range medal also reads GOLD.
std::string medal_name(int medal) {
  if (medal == 1) return "BRONZE";
  return medal == 2 ? "SILVER" : "GOLD";
}

// An unknown opponent gives an empty name, so the caller's sentence is still built, with a gap
// where the name would be.
std::string opponent_first_name(TDCareer& career, const std::string& opponentKey) {
  const Json* opponent = json_member(career.opponents(), opponentKey);
  return opponent ? text_of(json_member(*opponent, "first_name")) : "";
}

// The mission of the stage's event named by the key; null when there is none.
const Json* stage_mission(TDCareer& career, const Json* stage, const std::optional<std::string>& missionKey) {
  // The missions hang on the event, not on the stage, so the lookup goes from the stage's
  // event_key to the event and then to the key.
  if (!stage || !missionKey) return nullptr;
  const Json* event = career.event(text_of(json_member(*stage, "event_key")));
  const Json* missions = event ? json_member(*event, "missions") : nullptr;
  return missions ? json_member(*missions, *missionKey) : nullptr;
}

std::string medal_text(TDCareer& career, int medal, const Json* stage,
                       const std::optional<std::string>& missionKey) {
  // Bronze skips the mission lookup and always gets the plain medal sentence; the target times
  // read below are only silver and gold.
  if (medal != 1) {
    const Json* mission = stage_mission(career, stage, missionKey);
    // A mission is found only when there is a stage, so the stage can be dereferenced below
    // without another null test.
    if (mission && text_of(json_member(*mission, "npc")) == "manager") {
      const Json* targets = json_member(*stage, "target_times");
      const Json* target = targets ? json_member(*targets, medal == 2 ? "silver" : "gold") : nullptr;
      const std::string driver = target ? text_of(json_member(*target, "driver")) : "";
      return utils_format_string("Beat %s's time", opponent_first_name(career, driver).c_str());
    }
  }
  return utils_format_string("Get %s medal", medal_name(medal).c_str());
}

std::optional<std::string> bare_text(TDCareer& career, const Json& challenge, const Json* stage,
                                     const std::optional<std::string>& missionKey) {
  const std::string type = text_of(json_member(challenge, "type"));
  const int value = json_int32(json_member(challenge, "value"));
  // Worked out before the type is known; the types whose value is a speed, a medal or a count
  // simply ignore it.
  const std::string time = utils_make_time_string(value);
  if (type == "time") {
    // An opponent that is missing or not an object falls through to the "any car" wording.
    const Json* opponent = json_member(challenge, "opponent");
    if (opponent && opponent->is_object())
      return utils_format_string("Beat %s's time %s", text_of(json_member(*opponent, "first_name")).c_str(),
                                 time.c_str());
    return utils_format_string("Beat %s with any car", time.c_str());
  }
  if (type == "speed") return utils_format_string("Top speed at least %d kph", value);
  if (type == "time_clean") return utils_format_string("Beat %s with no damage", time.c_str());
  if (type == "time_car") {
    const Json* car = json_member(TDFleet::fleet().cars(), text_of(json_member(challenge, "str_param")));
    // The temporary strings behind c_str() live until the end of the full expression, so the
    // pointers hold through the format call but must not be stored in variables first.
    return utils_format_string("Beat %s with %s", time.c_str(),
                               car ? text_of(json_member(*car, "title")).c_str() : "");
  }
  if (type == "time_rating")
    return utils_format_string("Beat %s with car max %d", time.c_str(),
                               json_int32(json_member(challenge, "int_param")));
  if (type == "medal") return medal_text(career, value, stage, missionKey);
  if (type == "rival_diff")
    return utils_format_string("Beat rival on %s",
                               stage ? upper(text_of(json_member(*stage, "title"))).c_str() : "");
  if (type == "live") return std::string("Beat live opponent");
  if (type == "medal_count") return utils_format_string("Collect at least %d medals total", value);
  if (type == "medal_min")
    return utils_format_string("At least %s medal on each stage", medal_name(value).c_str());
  // The mission's npc is used as an opponent key; without a stage, mission or known opponent the
  // name is left empty.
  if (type == "beat_duel") {
    const Json* mission = stage_mission(career, stage, missionKey);
    const std::string npc = mission ? text_of(json_member(*mission, "npc")) : "";
    return utils_format_string("Beat %s", upper(opponent_first_name(career, npc)).c_str());
  }
  // A type not handled above has no words, and text_for_challenge passes that on unchanged.
  return std::nullopt;
}

}  // namespace

Json filtered_challenges_for_stage(const Json& stage) {
  const Json* challenges = json_member(stage, "challenges");
  if (!challenges || !challenges->is_array() || challenges->size() != kChallengesPerStage) {
    LOG("!stage nema 3 povinne challenge!");
    return Json::array();
  }
  Json filtered = Json::array();
  for (size_t i = 0; i < kChallengesPerStage; ++i) {
    // An entry that is not an object becomes an empty one, because setting a member by key on
    // another JSON type would throw. It keeps its slot, so the indexes of the others do not shift.
    Json challenge = (*challenges)[i].is_object() ? (*challenges)[i] : Json::object();
    challenge["index"] = static_cast<int>(i);
    challenge["stage_key"] = text_of(json_member(stage, "stage_key"));
    challenge["event_key"] = text_of(json_member(stage, "event_key"));
    challenge["bonus"] = true;
    challenge["new"] = true;
    filtered.push_back(std::move(challenge));
  }
  return filtered;
}

const Json* career_stage_of_challenge(TDCareer& career, const Json& record) {
  if (!record.is_object()) return nullptr;
  const Json* index = json_member(record, "index");
  // The type is tested before the value is read, and the comparison is made in 64 bits. Indexes 0
  // to 2 pass, matching those handed out by filtered_challenges_for_stage.
  if (!index || !index->is_number_integer() || index->get<int64_t>() < 0 ||
      index->get<int64_t>() >= static_cast<int64_t>(kChallengesPerStage))
    return nullptr;
  return career_stage_named_by(career, record);
}

int career_record_season(const Json& record) {
  const Json* season = json_member(record, "season");
  if (!season || !season->is_number_integer()) return -1;
  const int64_t value = season->get<int64_t>();
  // The range is checked before narrowing: 4294967296 would otherwise wrap to 0 and pass for the
  // first season.
  return value >= 0 && value < kCareerSeasons ? static_cast<int>(value) : -1;
}

const Json* career_stage_named_by(TDCareer& career, const Json& record) {
  const std::optional<std::string> stageKey = json_text(json_member(record, "stage_key"));
  const std::optional<std::string> eventKey = json_text(json_member(record, "event_key"));
  // Both keys are required, since a stage is looked up only inside its own event.
  if (!stageKey || !eventKey) return nullptr;
  const Json* event = career.event(*eventKey);
  const Json* stages = event ? json_member(*event, "stages") : nullptr;
  return stages ? json_member(*stages, *stageKey) : nullptr;
}

std::vector<std::pair<std::string, const Json*>> stages_of_unlocked_events(
    TDCareer& career, int seasonIndex, const std::function<bool(const std::string&)>& isEventUnlocked) {
  std::vector<std::pair<std::string, const Json*>> found;
  // A negative index is refused before the cast, which would turn it into a huge unsigned number.
  const Json* season =
      seasonIndex >= 0 ? json_element(career.seasons(), static_cast<size_t>(seasonIndex)) : nullptr;
  const Json* eventKeys = season ? json_member(*season, "events") : nullptr;
  if (!eventKeys || !eventKeys->is_array()) return found;
  for (const Json& key : *eventKeys) {
    const std::optional<std::string> eventKey = json_text(&key);
    // A key that is not text, a locked event or one without a stage map is skipped, and the rest
    // of the season still counts.
    if (!eventKey || !isEventUnlocked(*eventKey)) continue;
    const Json* event = career.event(*eventKey);
    const Json* stages = event ? json_member(*event, "stages") : nullptr;
    if (!stages || !stages->is_object()) continue;
    // The key is copied but the stage is only pointed to, so the result must not outlive the
    // career's events.
    for (const auto& [stageKey, stage] : stages->items()) found.emplace_back(stageKey, &stage);
  }
  return found;
}

Json random_career_opponent(const Json& opponents, const std::function<uint32_t()>& random) {
  if (!opponents.is_object() || opponents.empty()) return nullptr;
  const size_t count = opponents.size();
  // A map of four gives random() % 3, so indexes 0 to 2. A map of one is handled apart because its
  // modulus would be 0; random is not called for it.
  const size_t index = count == 1 ? 0 : random() % static_cast<uint32_t>(count - 1);
  // JSON object iterators only step one at a time, so reaching the entry takes index steps; the
  // opponent is returned as a copy.
  return *std::next(opponents.begin(), static_cast<std::ptrdiff_t>(index));
}

std::optional<std::string> text_for_challenge(TDCareer& career, const Json& challenge, const Json* stage,
                                              const std::optional<std::string>& missionKey, bool isSelf,
                                              bool addStage) {
  std::optional<std::string> text = bare_text(career, challenge, stage, missionKey);
  // Without a stage_key in the challenge itself the sentence stays bare, even when a stage is
  // passed in.
  if (!text || !stage || !addStage || !json_text(json_member(challenge, "stage_key"))) return text;
  // For a speed challenge of 200 this gives "Top speed at least 200 kph on this stage", or the
  // upper-case title in place of "this stage".
  const std::string where = isSelf ? "this stage" : upper(text_of(json_member(*stage, "title")));
  return utils_format_string("%s on %s", text->c_str(), where.c_str());
}
