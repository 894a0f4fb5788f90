#pragma once

#include <nlohmann/json_fwd.hpp>

// The application's dictionaries, arrays and values. The same alias as the engine's, so both
// headers can be included together.
using Json = nlohmann::json;
