// The computer drivers of a rally and the times they drive.
#include <algorithm>

#include "app/player/catalogue_math/career_math.h"
#include "app/player/catalogue_values.h"
#include "app/player/player_json.h"
#include "app/player/td_career.h"
#include "platform/base/json.h"
#include "platform/base/log.h"

const Json* TDCareer::opponentForKey(const std::string& opponentKey) const {
  return json_member(*opponents_, opponentKey);
}

std::string TDCareer::generateOpponent() {
  const Json& table = *opponents_;
  if (!table.is_object() || table.empty()) return {};
  size_t count = table.size();
  // A table of one is handled apart because the remainder by count - 1 would divide by zero. With
  // 5 drivers the remainder by 4 gives 0 to 3, so the fifth key is never drawn.
  size_t index = count == 1 ? 0 : services_.random() % (count - 1);
  auto it = table.begin();
  std::advance(it, static_cast<std::ptrdiff_t>(index));
  return it.key();
}

std::vector<std::string> TDCareer::generateOpponents(int count) {
  // The draw never offers the last key, so a short table would make the repeat-draw loop endless.
  size_t tableSize = opponents_->is_object() ? opponents_->size() : 0;
  // Number of different keys generateOpponent() can return: 4 for a table of 5, 1 for a table of
  // 1, 0 for an empty one.
  size_t offered = tableSize <= 1 ? tableSize : tableSize - 1;
  size_t wanted = count > 0 ? static_cast<size_t>(count) : 0;
  if (wanted > offered) {
    LOG("only %zu opponents can be drawn, %zu asked", offered, wanted);
    wanted = offered;
  }
  std::vector<std::string> keys;
  // A repeated key is dropped and drawn again. The loop can end because wanted was capped at the
  // number of keys on offer.
  while (keys.size() < wanted) {
    std::string key = generateOpponent();
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
  }
  return keys;
}

// The times are built from the stage's gold target and the index of the season listing its event,
// with random draws of 0 or 1 for variation.
Json TDCareer::generateTimesForStage(const Json& stage, int count) {
  const Json& targets = catalogue_member(stage, "target_times");
  const std::vector<int32_t> times =
      career_opponent_times(catalogue_int(catalogue_member(targets, "gold"), "time"),
                            seasonIndexOfEvent(catalogue_text(stage, "event_key")), count,
                            [this] { return static_cast<int64_t>(services_.random() % 2); });
  return Json(times);
}

// Slot i means the same driver in "opponents", in each stage's list and in "total". An unknown
// event still draws opponents, but has no stage times and zero totals.
Json TDCareer::generateTimesForEvent(const std::string& eventKey, int count) {
  Json opponents = generateOpponents(count);
  int slots = static_cast<int>(opponents.size());
  Json stageTimes = Json::object();
  // Summed in 64 bits and only narrowed by saturate_int32 at the end, so a large sum is clamped
  // instead of overflowing midway.
  std::vector<int64_t> totals(static_cast<size_t>(slots), 0);
  const Json* found = event(eventKey);
  for (const Json* stage :
       found ? catalogue_records(catalogue_member(*found, "stages")) : std::vector<const Json*>()) {
    Json times = generateTimesForStage(*stage, slots);
    for (int slot = 0; slot < slots; ++slot) totals[slot] += times[slot].get<int64_t>();
    stageTimes[catalogue_text(*stage, "stage_key")] = std::move(times);
  }
  Json total = Json::array();
  for (int64_t sum : totals) total.push_back(saturate_int32(sum));
  return {{"stage_times", std::move(stageTimes)},
          {"opponents", std::move(opponents)},
          {"total", std::move(total)}};
}
