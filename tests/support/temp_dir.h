#pragma once

#include <string>

// A fresh, empty folder under the test's temporary folder, its name starting with `prefix`. The test
// removes it when it must.
std::string test_make_temp_dir(const std::string& prefix);
