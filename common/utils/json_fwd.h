#pragma once

#include <nlohmann/json_fwd.hpp>

// The dictionaries, arrays, numbers and strings of the application layer. Its objects keep their
// keys sorted, which the JSON writer relies on.
using Json = nlohmann::json;
