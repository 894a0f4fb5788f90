#pragma once

#include <string_view>

// Every JSON reader refuses documents nested deeper than this: copying, writing or comparing a tree
// recurses once per level, so an unbounded depth from outside overflows the stack. Nothing the game
// writes comes near it.
inline constexpr int kJsonMaxDepth = 256;

// The reason a reader gives for such a document.
inline constexpr const char* kJsonTooDeepReason = "nested deeper than 256 levels";

// Whether the arrays and objects of the JSON text nest at most `max_depth` deep. Brackets inside
// strings do not count; whether the text is otherwise valid is left to the parser.
bool json_depth_within_limit(std::string_view text, int max_depth = kJsonMaxDepth);
