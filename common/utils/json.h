#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "common/utils/json_fwd.h"

// JSON text in and out for the application layer. Each function logs one line and returns no value
// on failure; callers treat that as the absence of data. The readers refuse documents nested deeper
// than kJsonMaxDepth (platform/base/json_depth.h).

// Compact JSON text with the keys of every object in ascending order. Any value may be the top
// level. No value when the tree holds something JSON cannot write (a NaN or infinite number, bytes,
// a string that is not UTF-8).
std::optional<std::string> utils_json_to_string(const Json& value);

// The array or object in the UTF-8 bytes; a bare number or string at the top level is refused.
std::optional<Json> utils_json_from_data(std::span<const uint8_t> bytes);

// The value of the UTF-8 text; the top level may be any value (a number or string as well).
std::optional<Json> utils_json_from_string(const std::string& text);
