/*
 * Checks and reads the JSON record of one hot-seat player. party_player_record_problem judges a
 * whole record and names the first fault it meets, while the two readers take one value and answer
 * 0 for a missing or unfit one. All share one size limit, so numbers that pass the check also fit
 * an int when read.
 */
#include "app/multiplayer/party_player_record.h"

#include "platform/base/json.h"

namespace {

// Far above any score or time a party reaches, and far from the int limits its sums could pass.
constexpr int64_t kLargest = 1000000000;

bool is_whole(const Json& value) {
  if (!value.is_number_integer()) return false;
  // Unsigned values are compared as unsigned: read as int64_t, the largest ones would turn
  // negative, and 2^64 - 1 would pass as -1.
  if (value.is_number_unsigned()) return value.get<uint64_t>() <= static_cast<uint64_t>(kLargest);
  const int64_t number = value.get<int64_t>();
  return number >= -kLargest && number <= kLargest;
}

}  // namespace

std::string party_player_record_problem(const Json& record) {
  if (!record.is_object()) return "not a dictionary";
  const auto alias = record.find(kPartyAliasKey);
  if (alias == record.end() || !alias->is_string() || alias->get_ref<const std::string&>().empty()) {
    return "no nickname";
  }
  const auto controls = record.find(kPartyControlsTypeKey);
  if (controls == record.end() || !is_whole(*controls) || controls->get<int64_t>() < 0 ||
      controls->get<int64_t>() >= kPartyControlTypeCount) {
    return "no control scheme";
  }
  const auto score = record.find(kPartyScoreKey);
  if (score == record.end() || !is_whole(*score) || score->get<int64_t>() < 0) return "no score";
  // The range test is negated as a whole so that NaN, which fails every comparison, is refused
  // too.
  if (const auto time = record.find(kPartyTimeKey);
      time != record.end() &&
      (!time->is_number() || !(time->get<double>() >= 0 && time->get<double>() <= kLargest))) {
    return "a bad time";
  }
  for (const char* key :
       {kPartyControllerOrientationKey, kPartyPlaceKey, kPartyScoreIncrementKey, kPartyOverallPlaceKey}) {
    if (const auto value = record.find(key); value != record.end() && !is_whole(*value)) {
      return std::string("a bad \"") + key + "\"";
    }
  }
  // An absent key passes but an explicit null does not, which is why PartyPlay::load removes null
  // entries before this check.
  if (const auto value = record.find(kPartyCheckpointsKey); value != record.end() && !value->is_array()) {
    return "bad checkpoints";
  }
  if (const auto value = record.find(kPartyReplayKey); value != record.end() && !value->is_string()) {
    return "a bad replay";
  }
  if (const auto value = record.find(kPartyCarDataKey); value != record.end() && !value->is_object()) {
    return "bad car data";
  }
  return {};
}

int party_player_time(const Json& record) {
  const auto time = record.find(kPartyTimeKey);
  if (time == record.end() || !time->is_number()) return 0;
  const double hundredths = time->get<double>();
  // The range is tested before the cast, because converting a double that does not fit an int is
  // undefined. 4799.9 gives 4799.
  return hundredths >= 0 && hundredths <= kLargest ? static_cast<int>(hundredths) : 0;
}

int party_player_int(const Json& record, const char* key) {
  const auto value = record.find(key);
  // Only integers count, so a stored 2.0 reads as 0.
  return value != record.end() && is_whole(*value) ? value->get<int>() : 0;
}
