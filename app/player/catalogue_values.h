#pragma once

#include <string>
#include <vector>

#include "common/utils/json_fwd.h"

// Reading the catalogues' dictionaries the way their users expect: a missing member, or one of
// another type, reads as empty or 0.

// The member `key` of `dictionary`; a null value when `dictionary` is not an object or lacks it.
const Json& catalogue_member(const Json& dictionary, const char* key);

// A number, flag or number text as an int (fractions truncated toward zero, saturated at the int
// range); 0 for anything else.
int catalogue_int(const Json& value);
// A number or flag as a float; 0 for anything else.
float catalogue_float(const Json& value);
// A text as it is; empty for anything else.
std::string catalogue_text(const Json& value);

// The same for the member `key` of `dictionary`.
inline int catalogue_int(const Json& dictionary, const char* key) {
  return catalogue_int(catalogue_member(dictionary, key));
}
inline float catalogue_float(const Json& dictionary, const char* key) {
  return catalogue_float(catalogue_member(dictionary, key));
}
inline std::string catalogue_text(const Json& dictionary, const char* key) {
  return catalogue_text(catalogue_member(dictionary, key));
}

// The values of a dictionary (none when it is not one), and records ordered by their "index" as
// integers (equal indexes keep their order).
std::vector<const Json*> catalogue_records(const Json& dictionary);
std::vector<const Json*> catalogue_sorted_by_index(std::vector<const Json*> records);
