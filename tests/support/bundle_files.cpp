#include "tests/support/bundle_files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

Json test_read_bundle_json(const std::string& name) {
  std::ifstream in(std::string(DUSTREK_TEST_BUNDLE_DIR) + "/" + name);
  std::stringstream text;
  text << in.rdbuf();
  Json value = Json::parse(text.str(), nullptr, false);
  if (!in || value.is_discarded()) {
    ADD_FAILURE() << "the bundle has no JSON file " << name;
    return nullptr;
  }
  return value;
}
