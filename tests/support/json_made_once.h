#pragma once

// The JSON library's value type, instantiated once for all the tests (json_made_once.cpp): every test
// batch reads this first, so it uses those members instead of compiling its own.

#include <nlohmann/json.hpp>

extern template class nlohmann::basic_json<>;
