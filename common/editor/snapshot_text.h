#pragma once

#include <string>

#include "common/utils/json_fwd.h"

// The text by which two track documents are compared: compact JSON with the keys of every object in
// ascending order and one number format, so documents holding the same values give the same text
// whether a number was stored as an integer or a real. A number with an integral value (below 2^53
// in magnitude) is written as an integer, any other finite one as the shortest text that reads back
// to the same double; a NaN or infinite number is written as null.
std::string editor_snapshot_text(const Json& document);
