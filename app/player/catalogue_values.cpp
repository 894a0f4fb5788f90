#include "app/player/catalogue_values.h"

#include <algorithm>
#include <cstdlib>

#include "app/player/player_json.h"
#include "platform/base/json.h"

const Json& catalogue_member(const Json& dictionary, const char* key) {
  // Static, so the reference returned for a missing member stays valid after the call.
  static const Json absent;
  const Json* member = json_member(dictionary, key);
  return member ? *member : absent;
}

int catalogue_int(const Json& value) {
  if (value.is_string())
    return saturate_int32(std::strtod(value.get_ref<const std::string&>().c_str(), nullptr));
  return json_int32(&value);
}

float catalogue_float(const Json& value) {
  if (value.is_boolean()) return value.get<bool>() ? 1.0f : 0.0f;
  if (value.is_number()) return static_cast<float>(value.get<double>());
  return 0.0f;
}

std::string catalogue_text(const Json& value) { return json_text(&value).value_or(""); }

std::vector<const Json*> catalogue_records(const Json& dictionary) {
  std::vector<const Json*> records;
  if (!dictionary.is_object()) return records;
  // The pointers refer into the dictionary, which must outlive them and stay unchanged.
  for (const Json& record : dictionary) records.push_back(&record);
  return records;
}

std::vector<const Json*> catalogue_sorted_by_index(std::vector<const Json*> records) {
  std::stable_sort(records.begin(), records.end(), [](const Json* a, const Json* b) {
    // A record without an index counts as 0 and sorts among the zeros.
    return catalogue_int(*a, "index") < catalogue_int(*b, "index");
  });
  return records;
}
