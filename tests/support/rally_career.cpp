/*
 * Packs a career whose opponents are numbered clones of one fixture driver, and supplies a
 * repeating random source.
 */
#include "tests/support/rally_career.h"

#include <memory>
#include <nlohmann/json.hpp>

namespace {

Json source_with_opponents(int opponents) {
  Json source = Json::parse(CatalogueBundle::fixtureSource("career.json"));
  // Copied out before the opponents are emptied, since each clone is made from it.
  Json driver = source["opponents"]["drv1"];
  source["opponents"] = Json::object();
  for (int i = 1; i <= opponents; ++i) {
    driver["name"] = "Driver " + std::to_string(i);
    source["opponents"]["drv" + std::to_string(i)] = driver;
  }
  return source;
}

}  // namespace

RallyCareerBundle::RallyCareerBundle(int opponents) : RallyCareerBundle(opponents, [](Json&) {}) {}

RallyCareerBundle::RallyCareerBundle(int opponents, const std::function<void(Json& source)>& edit) {
  Json source = source_with_opponents(opponents);
  edit(source);
  pack(CatalogueKind::Career, source.dump());
}

std::function<uint32_t()> test_random_sequence(std::vector<uint32_t> values) {
  // The position is shared, so copies of the function advance one sequence together: {3, 1}
  // answers 3, 1, 3. An empty list would make the modulo divide by zero.
  auto next = std::make_shared<size_t>(0);
  return [values = std::move(values), next] {
    uint32_t value = values[*next % values.size()];
    ++*next;
    return value;
  };
}
