/*
 * Both readers share one helper and differ only in the folder and the name used in the failure
 * message.
 */
#include "tests/support/bundle_files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace {

Json read_json(const std::string& folder, const std::string& name, const char* what) {
  std::ifstream in(folder + "/" + name);
  std::stringstream text;
  text << in.rdbuf();
  // With exceptions off, bad or empty text gives a discarded value, handled together with a file
  // that didn't open.
  Json value = Json::parse(text.str(), nullptr, false);
  if (!in || value.is_discarded()) {
    // ADD_FAILURE doesn't stop the test, so callers go on with null.
    ADD_FAILURE() << what << " has no JSON file " << name;
    return nullptr;
  }
  return value;
}

}  // namespace

Json test_read_bundle_json(const std::string& name) {
  return read_json(DUSTREK_TEST_BUNDLE_DIR, name, "the bundle");
}

Json test_read_fixture_json(const std::string& name) {
  return read_json(DUSTREK_FIXTURES_DIR, name, "tests/fixtures");
}
