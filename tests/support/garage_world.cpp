/*
 * Builds a player over the fixture fleet and reads back what reached the shell and the settings
 * store.
 */
#include "tests/support/garage_world.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/player/td_fleet.h"
#include "tests/support/catalogue_bundle.h"

void test_install_garage_fleet() {
  CatalogueBundle bundle;
  bundle.pack(CatalogueKind::Fleet, CatalogueBundle::fixtureSource("garage_fleet.json"));
  TDFleet::installFleetForTesting();
}

// Members are built in declaration order: the loop, then the world that uses it, then the world's
// player.
GarageWorld::GarageWorld(const std::string& root) : world(loop, "", root), player(world.makePlayer()) {
  test_install_garage_fleet();
}

void GarageWorld::own(const std::string& carKey) {
  EXPECT_TRUE(player.savePurchasedCarToGarage(carKey, static_cast<int64_t>(world.now))) << carKey;
}

Json GarageWorld::saved() const { return world.storedRecord(*world.settings); }

std::vector<Json> GarageWorld::alerts() const {
  const std::string prefix = "showAlert(";
  std::vector<Json> shown;
  for (const std::string& call : world.shell->calls) {
    if (call.rfind(prefix, 0) != 0) continue;
    // Cuts the prefix and the closing parenthesis: of the 18 characters in showAlert({"a":1}) the
    // 7 of {"a":1} remain.
    shown.push_back(Json::parse(call.substr(prefix.size(), call.size() - prefix.size() - 1)));
  }
  return shown;
}
