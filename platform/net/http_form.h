#pragma once

#include <string>

#include "platform/foundation/json_fwd.h"

// Form encoding of request parameters (a JSON object): texts as they are, numbers in decimal, flags
// as 1 and 0, an array as one "key[]" pair per element, null values left out. Keys and values are
// percent-encoded; pairs come in key order.
std::string http_form_encode(const Json& params);

// Percent-encodes every byte outside the unreserved set (letters, digits, "-", ".", "_", "~").
std::string http_percent_encode(const std::string& text);
