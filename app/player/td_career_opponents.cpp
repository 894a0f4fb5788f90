// The computer drivers of a rally and the times they drive.
#include <algorithm>
#include <array>

#include "app/player/catalogue_values.h"
#include "app/player/player_json.h"
#include "app/player/td_career.h"
#include "platform/base/json.h"
#include "platform/base/log.h"

namespace {

struct SeasonPace {
  double gold;
  double bronze;
  // Per slot 0..6; 0 for none.
  std::array<double, 7> slotFactors;
};

// Early seasons spread the field wider behind the gold time.
SeasonPace season_pace(int seasonIndex) {
  switch (seasonIndex) {
    case 0:
      return {1.05, 1.15, {0, 0, 0, 1.03, 1.05, 1.09, 1.15}};
    case 1:
      return {1.03, 1.1, {0, 0, 0, 0, 1.02, 1.05, 1.09}};
    case 2:
      return {1.01, 1.06, {0, 0, 0, 0, 1.01, 1.03, 1.04}};
    default:
      return {1.0, 1.0, {}};
  }
}

int32_t scaled(int64_t time, double factor) { return saturate_int32(static_cast<double>(time) * factor); }

}  // namespace

const Json* TDCareer::opponentForKey(const std::string& opponentKey) const {
  return json_member(*opponents_, opponentKey);
}

std::string TDCareer::generateOpponent() {
  const Json& table = *opponents_;
  if (!table.is_object() || table.empty()) return {};
  size_t count = table.size();
  size_t index = count == 1 ? 0 : services_.random() % (count - 1);
  auto it = table.begin();
  std::advance(it, static_cast<std::ptrdiff_t>(index));
  return it.key();
}

std::vector<std::string> TDCareer::generateOpponents(int count) {
  // The draw never offers the last key, so a short table would make the repeat-draw loop endless.
  size_t tableSize = opponents_->is_object() ? opponents_->size() : 0;
  size_t offered = tableSize <= 1 ? tableSize : tableSize - 1;
  size_t wanted = count > 0 ? static_cast<size_t>(count) : 0;
  if (wanted > offered) {
    LOG("only %zu opponents can be drawn, %zu asked", offered, wanted);
    wanted = offered;
  }
  std::vector<std::string> keys;
  while (keys.size() < wanted) {
    std::string key = generateOpponent();
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
  }
  return keys;
}

Json TDCareer::generateTimesForStage(const Json& stage, int count) {
  const Json& targets = catalogue_member(stage, "target_times");
  int64_t gold = catalogue_int(catalogue_member(targets, "gold"), "time");
  int64_t bronze = catalogue_int(catalogue_member(targets, "bronze"), "time");
  SeasonPace pace = season_pace(seasonIndexOfEvent(catalogue_text(stage, "event_key")));
  gold = scaled(gold, pace.gold);
  bronze = scaled(bronze, pace.bronze);
  Json times = Json::array();
  if (count <= 0) return times;
  int64_t step = (bronze - gold) / count;
  int64_t jitter = step / count;
  int64_t previous = gold;
  for (int slot = 0; slot < count; ++slot) {
    int64_t coin = services_.random() % 2;
    int64_t time = previous + step + jitter * (1 + coin);
    if (slot < static_cast<int>(pace.slotFactors.size()) && pace.slotFactors[slot] != 0)
      time = scaled(time, pace.slotFactors[slot]);
    time = saturate_int32(time);
    times.push_back(time);
    previous = time;
  }
  return times;
}

Json TDCareer::generateTimesForEvent(const std::string& eventKey, int count) {
  Json opponents = generateOpponents(count);
  int slots = static_cast<int>(opponents.size());
  Json stageTimes = Json::object();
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
