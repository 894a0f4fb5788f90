#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/foundation/json_fwd.h"

// Reading and amending the profile's saved dictionaries without trusting their shape: a value of
// another type than expected reads as absent, and a writer replaces it.

// The member `key` of `dictionary`; null when `dictionary` is not an object or has no such member.
const Json* json_member(const Json& dictionary, const std::string& key);
Json* json_member(Json& dictionary, const std::string& key);

// The element at `index` of `array`; null when `array` is not an array or is shorter.
const Json* json_element(const Json& array, size_t index);

// The member `key` of `dictionary` as an object (array), made empty when missing or of another type.
// `dictionary` must be an object.
Json& json_object_member(Json& dictionary, const std::string& key);
Json& json_array_member(Json& dictionary, const std::string& key);

// A number or a flag as a 32-bit int: fractions truncated toward zero, values beyond the range
// saturated; anything else (a text too, and null) reads 0.
int32_t json_int32(const Json* value);

// A text, or a number in decimal ("4711"); absent for anything else.
std::optional<std::string> json_id_text(const Json* value);

// The text of a text value; absent for anything else.
std::optional<std::string> json_text(const Json* value);

// The text (json_text) or the text or decimal number (json_id_text) of the member `key` of
// `dictionary`; empty when absent.
std::string json_text_of(const Json& dictionary, const std::string& key);
std::string json_id_text_of(const Json& dictionary, const std::string& key);

// `value` saturated into the 32-bit range.
int32_t saturate_int32(int64_t value);
int32_t saturate_int32(double value);
