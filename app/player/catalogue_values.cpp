#include "app/player/catalogue_values.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

const Json& catalogue_member(const Json& dictionary, const char* key) {
  static const Json absent;
  if (!dictionary.is_object()) return absent;
  auto member = dictionary.find(key);
  return member == dictionary.end() ? absent : *member;
}

int catalogue_int(const Json& value) {
  if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
  if (value.is_number_integer()) {
    if (value.is_number_unsigned()) {
      return static_cast<int>(std::min<uint64_t>(value.get<uint64_t>(), std::numeric_limits<int>::max()));
    }
    const int64_t number = value.get<int64_t>();
    return static_cast<int>(
        std::clamp<int64_t>(number, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
  }
  if (value.is_number_float()) {
    const double number = std::trunc(value.get<double>());
    if (std::isnan(number)) return 0;
    return static_cast<int>(
        std::clamp<double>(number, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
  }
  return 0;
}

float catalogue_float(const Json& value) {
  if (value.is_boolean()) return value.get<bool>() ? 1.0f : 0.0f;
  if (value.is_number()) return static_cast<float>(value.get<double>());
  return 0.0f;
}

std::string catalogue_text(const Json& value) { return value.is_string() ? value.get<std::string>() : ""; }

std::vector<const Json*> catalogue_records(const Json& dictionary) {
  std::vector<const Json*> records;
  if (!dictionary.is_object()) return records;
  for (const Json& record : dictionary) records.push_back(&record);
  return records;
}

std::vector<const Json*> catalogue_sorted_by_index(std::vector<const Json*> records) {
  std::stable_sort(records.begin(), records.end(), [](const Json* a, const Json* b) {
    return catalogue_int(*a, "index") < catalogue_int(*b, "index");
  });
  return records;
}
