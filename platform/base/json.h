#pragma once

// The JSON library as the game reads it: every unit that needs the whole value type includes this
// instead of <nlohmann/json.hpp>. The value type is instantiated once for the program (json.cpp), so a
// unit calls those members instead of compiling and emitting its own copies of them.

#include <nlohmann/json.hpp>

extern template class nlohmann::basic_json<>;
