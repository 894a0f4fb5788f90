/*
 * Gives the save and profile code one tolerant way to read JSON. The lookups return a pointer that
 * is null when the shape is wrong, and the converters accept that null, so the two can be nested
 * without a check between them. Numbers pass through the saturating helpers, so oversized values
 * end at the limits instead of wrapping.
 */
#include "app/player/player_json.h"

#include <cmath>
#include <limits>

#include "platform/base/json.h"

namespace {

constexpr int64_t kIntMin = std::numeric_limits<int32_t>::min();
constexpr int64_t kIntMax = std::numeric_limits<int32_t>::max();

}  // namespace

// The pointer refers into the dictionary, so it is good only while the dictionary lives and that
// member is not removed or replaced.
const Json* json_member(const Json& dictionary, const std::string& key) {
  if (!dictionary.is_object()) return nullptr;
  auto found = dictionary.find(key);
  return found == dictionary.end() ? nullptr : &*found;
}

Json* json_member(Json& dictionary, const std::string& key) {
  if (!dictionary.is_object()) return nullptr;
  auto found = dictionary.find(key);
  return found == dictionary.end() ? nullptr : &*found;
}

const Json* json_element(const Json& array, size_t index) {
  if (!array.is_array() || index >= array.size()) return nullptr;
  return &array[index];
}

Json& json_object_member(Json& dictionary, const std::string& key) {
  // Indexing inserts a null when the key is missing; null is not an object, so the next line
  // handles a missing member and one of the wrong type alike. A value of another type is lost.
  Json& member = dictionary[key];
  if (!member.is_object()) member = Json::object();
  return member;
}

Json& json_array_member(Json& dictionary, const std::string& key) {
  Json& member = dictionary[key];
  if (!member.is_array()) member = Json::array();
  return member;
}

int32_t saturate_int32(int64_t value) {
  if (value < kIntMin) return static_cast<int32_t>(kIntMin);
  if (value > kIntMax) return static_cast<int32_t>(kIntMax);
  return static_cast<int32_t>(value);
}

int32_t saturate_int32(double value) {
  // NaN fails both comparisons below, so it needs its own answer before the cast.
  if (std::isnan(value)) return 0;
  // The limits are tested before the cast because converting a double outside the int range is
  // undefined behaviour.
  if (value <= static_cast<double>(kIntMin)) return static_cast<int32_t>(kIntMin);
  if (value >= static_cast<double>(kIntMax)) return static_cast<int32_t>(kIntMax);
  return static_cast<int32_t>(value);
}

int32_t json_int32(const Json* value) {
  if (!value) return 0;
  // Tested first because the library also counts unsigned values as integers. Read as signed,
  // 18446744073709551615 would become -1 instead of the maximum; here 3000000000 gives 2147483647.
  if (value->is_number_unsigned()) {
    uint64_t number = value->get<uint64_t>();
    return number > static_cast<uint64_t>(kIntMax) ? static_cast<int32_t>(kIntMax)
                                                   : static_cast<int32_t>(number);
  }
  if (value->is_number_integer()) return saturate_int32(value->get<int64_t>());
  if (value->is_number_float()) return saturate_int32(value->get<double>());
  if (value->is_boolean()) return value->get<bool>() ? 1 : 0;
  return 0;
}

std::optional<std::string> json_id_text(const Json* value) {
  if (!value) return std::nullopt;
  if (value->is_string()) return value->get<std::string>();
  if (value->is_number_unsigned()) return std::to_string(value->get<uint64_t>());
  if (value->is_number_integer()) return std::to_string(value->get<int64_t>());
  if (value->is_number_float()) {
    double number = value->get<double>();
    // Whole numbers lose their fraction, so 4711.0 and 4711 give the same id "4711". The bound
    // lies just below 2^53 (9007199254740992), up to which a double holds every whole number
    // exactly.
    if (std::trunc(number) == number && std::fabs(number) < 9.0e15) {
      return std::to_string(static_cast<int64_t>(number));
    }
    // A number with a fraction keeps the library's own notation, such as "1.5".
    return value->dump();
  }
  return std::nullopt;
}

std::optional<std::string> json_text(const Json* value) {
  if (!value || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

std::string json_text_of(const Json& dictionary, const std::string& key) {
  return json_text(json_member(dictionary, key)).value_or(std::string());
}

std::string json_id_text_of(const Json& dictionary, const std::string& key) {
  return json_id_text(json_member(dictionary, key)).value_or(std::string());
}
