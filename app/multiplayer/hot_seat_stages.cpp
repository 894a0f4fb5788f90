/*
 * Filters the career down to its unlocked events, then turns them into the lists a hot-seat lobby
 * offers and a picked stage into the options its race starts with. One private walk over the
 * sorted event keys serves both lists, so they agree on the order and on which events count. The
 * lists hold copies of the career's data, so a list built earlier does not follow later unlocks.
 */
#include "app/multiplayer/hot_seat_stages.h"

#include <cstdio>

#include "app/career/career_card_look.h"
#include "app/player/player_json.h"
#include "app/player/td_career.h"
#include "app/player/td_player.h"
#include "platform/base/json.h"

namespace {

constexpr int kHotSeatRaceType = 6;
constexpr int kCareerStageTrack = 1;
constexpr int kForwardDirection = 1;

// Calls `visit(key, stages)` for each unlocked event in career order.
template <class Visit>
void for_each_unlocked_event(Visit visit) {
  TDCareer& career = TDCareer::career();
  const TDPlayer& player = TDPlayer::currentPlayer();
  for (const std::string& key : career.sorted_event_keys()) {
    const Json* event = career.event(key);
    // A key with no event behind it is skipped here, because the flag test below dereferences the
    // pointer.
    if (!event) continue;
    // The career opens its first event on every launch without the save holding its tag.
    if (!player.isEventUnlocked(key) && !career_flag(*event, "unlocked")) continue;
    visit(*event, career.sortedStagesForEventKey(key));
  }
}

}  // namespace

Json hot_seat_unlocked_events() {
  Json events = Json::array();
  for_each_unlocked_event([&](const Json& event, const std::vector<const Json*>& stages) {
    Json copy = event;
    // The reference points into the copy, so it has to be filled before the copy is moved into the
    // result.
    Json& sorted = copy["sorted_stages"] = Json::array();
    for (const Json* stage : stages) sorted.push_back(*stage);
    events.push_back(std::move(copy));
  });
  return events;
}

Json hot_seat_unlocked_stages() {
  Json list = Json::array();
  for_each_unlocked_event([&](const Json&, const std::vector<const Json*>& stages) {
    for (const Json* stage : stages) list.push_back(*stage);
  });
  return list;
}

Json hot_seat_race_options(const Json& stage) {
  // A stage without a "file" gives an empty "data_file", and one without a "server_id" gives track
  // "0", so the six keys are present either way.
  Json options = {
      {"data_file", json_text(json_member(stage, "file")).value_or("")},
      {"career_stage", stage},
      {"track_id", json_id_text(json_member(stage, "server_id")).value_or("0")},
      {"race_type", kHotSeatRaceType},
      {"track_type", kCareerStageTrack},
      {"race_direction", kForwardDirection},
  };
  return {{"race_options", std::move(options)}};
}

std::string hot_seat_stage_length_text(const Json& stage) {
  const Json* length = json_member(stage, "length");
  char text[48];
  // A length of 12.34 gives "12.3 KM"; a missing or non-numeric one gives "0.0 KM".
  std::snprintf(text, sizeof text, "%.1f KM", length && length->is_number() ? length->get<double>() : 0.0);
  return text;
}

std::string hot_seat_stage_details(const std::string& fixedPart, const std::vector<std::string>& shares) {
  std::string text = fixedPart;
  for (const std::string& share : shares) text += " / " + share;
  return text;
}
