// A garage saved in one process is the same garage, with every tag still valid, in the next.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "app/player/td_player.h"
#include "platform/base/paths.h"
#include "tests/support/child_process.h"
#include "tests/support/garage_world.h"
#include "tests/support/temp_dir.h"

namespace {

// The saved record and what the profile answers about every kind of tagged entry.
void write_garage(TDPlayer& player, const std::string& path) {
  // Each entry is a pair that starts with a string, so the braces build one JSON object rather
  // than an array. The save time is fixed at 1234, so two processes holding the same garage write
  // the same record.
  const Json answers = {
      {"record", player.saveRecord(1234)},
      {"car", player.hasPurchasedCar("A1")},
      {"active", player.getActiveCar()},
      {"upgrades", player.purchasedUpgradesOnCar("A1")},
      {"group", player.isGroupMountedOnCar(0, "A1")},
      {"paint", player.getActivePaintOnCar("A1")},
      {"stats", player.getStatsForCar("A1")},
      {"upgrade discount", player.getUpgradeDiscount()},
      {"car discount", player.getCarDiscount()},
      {"perk", player.isPerkActive("agent")},
      {"performance", player.getActiveCarPerformance()["rating"]},
  };
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // the child process ends.
  std::ofstream(path) << answers.dump();
}

TEST(GaragePersistence, AGarageSavedAndLoadedInAFreshProcessIsEqualWithValidTags) {
  TempDir folder("garage_restart_");
  const std::string& root = folder.path();
  // A failed ASSERT in this body only leaves the lambda, before before.json is written; reading
  // that file further down then fails the test as well.
  const bool saved = run_in_child([&] {
    GarageWorld garage(root);
    TDPlayer& player = garage.player;
    garage.own("A1");
    garage.own("A2");
    player.activateCar("A1");
    player.savePurchasedGroup(0, "A1");
    player.savePurchasedUpgrade("U_A", "A1", static_cast<int64_t>(garage.world.now));
    player.unlockPaint("gold", "A1");
    player.saveStats({{"dist", 12.5}, {"race_count", 4}, {"win", 1}}, "A1");
    player.setUpgradeDiscount(20, std::nullopt);
    player.setCarDiscount(10, "A2");
    player.setPerkActive("agent", static_cast<int32_t>(garage.world.now) + 3600);
    garage.settle();
    // Both stores are written out here because the next process shares no memory with this one and
    // finds the garage only through the files under root.
    ASSERT_TRUE(garage.world.settings->synchronize());
    ASSERT_TRUE(garage.world.cloud->synchronize());
    write_garage(player, root + "/before.json");
  });
  ASSERT_TRUE(saved);
  // This child changes nothing: whatever it answers was loaded from the folder the first child
  // left behind.
  const bool loaded = run_in_child([&] {
    GarageWorld garage(root);
    write_garage(garage.player, root + "/after.json");
  });
  ASSERT_TRUE(loaded);

  std::string before_text, after_text;
  ASSERT_TRUE(path_read_file(root + "/before.json", &before_text));
  ASSERT_TRUE(path_read_file(root + "/after.json", &after_text));
  const Json before = Json::parse(before_text);
  const Json after = Json::parse(after_text);
  // Equality alone would also hold if both processes answered with the same empty garage, so the
  // lines below pin values set in the first child.
  EXPECT_EQ(after, before);
  EXPECT_EQ(after["car"], true);
  EXPECT_EQ(after["active"], "A1");
  EXPECT_EQ(after["upgrades"], Json({"U_A", "U_T"}));
  EXPECT_EQ(after["group"], true);
  EXPECT_EQ(after["paint"], "gold");
  EXPECT_EQ(after["upgrade discount"]["amount"], 20);
  EXPECT_EQ(after["car discount"]["type"], "A2");
  EXPECT_EQ(after["perk"], true);
  EXPECT_EQ(after["performance"], 95);
}

}  // namespace
