#pragma once

#include <string>

#include "common/utils/json_fwd.h"

// The JSON file of the bundle the build made (a path under it, such as "themes/theme1.json"), parsed.
// A missing or broken file fails the test and gives null.
Json test_read_bundle_json(const std::string& name);
// The same for a file of tests/fixtures (a path under it, such as "track/minimal_track.json").
Json test_read_fixture_json(const std::string& name);
