#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/json_depth.h"

using Json = nlohmann::json;

// The one reader of JSON text that comes from outside the program: game-server replies, downloaded
// tracks and ghosts, stored files. The nesting is checked before anything is parsed, so a deep text
// costs one pass over its bytes and no later copy, dump or comparison of the tree can overflow the
// stack. Any value may be the top level. No value when the text nests deeper than `max_depth` or is
// not JSON; `reason`, when given, then says which (for a syntax error only where it is, never the
// text: it may hold a secret).
std::optional<Json> json_read(std::string_view text, std::string* reason = nullptr,
                              int max_depth = kJsonMaxDepth);
