#pragma once

#include <string>

// The bundle's flag picture of a country: the lower-case code when it is one of the two-letter codes
// of the bundle's country table (either case), else empty (no flag). Codes from outside never
// become another picture's name.
std::string country_flag_name(const std::string& country);
