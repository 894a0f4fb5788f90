// Paints, car statistics and the new-upgrade marks over the garage fixture fleet.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/player/td_player.h"
#include "tests/support/garage_world.h"
#include "tests/support/log_capture.h"

namespace {

// Checks what the player keeps per car: the unlocked and active paint, driving statistics, and the
// marks on newly reachable upgrades. Each test starts with car "A1" owned and active, then changes
// state through the player or writes straight into its garage record. Paints and statistics belong
// to the profile, so they are read back through garage.saved() after settle(). Upgrade marks and
// paint announcements live only in the device settings, and changes to paints and marks are also
// followed by counting posted notifications.
class PaintsTest : public testing::Test {
 protected:
  void SetUp() override {
    // The car has to be in the garage before it can be activated; a failed assertion here also
    // keeps the test body from running.
    garage.own("A1");
    ASSERT_TRUE(player.activateCar("A1"));
  }

  GarageWorld garage;
  TDPlayer& player = garage.player;
  PlayerWorld& world = garage.world;
  UserDefaults& settings = *world.settings;
};

TEST_F(PaintsTest, TheActivePaintIsDefaultUnlessAnUnlockedOneIsStored) {
  EXPECT_EQ(player.getActivePaintOnCar("A1"), "default");  // no "active_paint"
  EXPECT_EQ(player.getActivePaintOnCar("B1"), "default");  // not in the garage
  player.garage()["A1"]["active_paint"] = "default";
  EXPECT_EQ(player.getActivePaintOnCar("A1"), "default");

  LogCapture log;
  // Written past the player, so the paint is active without ever having been unlocked.
  player.garage()["A1"]["active_paint"] = "gold";
  EXPECT_EQ(player.getActivePaintOnCar("A1"), "default");
  EXPECT_TRUE(
      log.contains("paint je aktivni ale neni koupeny / muze byt migrace ze puvodni implementace paintu"));
  // Reading answers the default but leaves the stored value as it is.
  EXPECT_EQ(player.garage()["A1"]["active_paint"], "gold");
}

TEST_F(PaintsTest, UnlockingAPaintActivatesItAndPostsOnce) {
  player.unlockPaint("gold", "A1");
  EXPECT_EQ(world.postedCount(kGameCarPaintChangedNotification), 1);
  EXPECT_TRUE(player.isPaintUnlocked("gold", "A1"));
  EXPECT_FALSE(player.isPaintUnlocked("chrome", "A1"));
  EXPECT_EQ(player.getActivePaintOnCar("A1"), "gold");
  EXPECT_EQ(player.getActivePaintOnActiveCar(), "gold");
  player.unlockPaint("chrome", "A1");
  // Unlocking also changes the active paint, yet each unlock posts only once.
  EXPECT_EQ(world.postedCount(kGameCarPaintChangedNotification), 2);
  // Despite its name, "paint_lock" lists the unlocked paints, in the order they were unlocked.
  EXPECT_EQ(player.garage()["A1"]["paint_lock"], Json({"gold", "chrome"}));
  player.setActivePaint("gold", "A1");
  EXPECT_EQ(player.getActivePaintOnCar("A1"), "gold");
  garage.settle();
  EXPECT_EQ(garage.saved()["kGameStateGarage"]["A1"]["active_paint"], "gold");

  // Cars not owned are left alone.
  player.unlockPaint("gold", "B1");
  player.setActivePaint("gold", "B1");
  // Checked with contains(), since indexing could itself create the entry.
  EXPECT_FALSE(player.garage().contains("B1"));
  // Two unlocks and one change of paint on A1; the calls for B1 add nothing.
  EXPECT_EQ(world.postedCount(kGameCarPaintChangedNotification), 3);
}

TEST_F(PaintsTest, ABetterPaintCountsUpToOneLevelAhead) {
  player.unlockPaint("gold", "A1");                   // 1.25; chrome is 1.5 at shown level 2
  EXPECT_FALSE(player.areUnlockedPaintsOnCar("A1"));  // level 0: two levels up
  player.adjustFame(51, false);                       // level 1: one level up
  EXPECT_TRUE(player.areUnlockedPaintsOnCar("A1"));
  player.unlockPaint("chrome", "A1");
  EXPECT_FALSE(player.areUnlockedPaintsOnCar("A1"));
  // A paint no better than the active one does not count.
  player.setActivePaint("gold", "A1");
  // Gold is active at level 1, as when the answer was true above; the difference is that chrome is
  // now unlocked, so there is nothing left to offer.
  EXPECT_FALSE(player.areUnlockedPaintsOnCar("A1"));
}

TEST_F(PaintsTest, UnlockablePaintsAreAnnouncedOncePerPaint) {
  player.checkUnlockedPaints();  // level 0, default paint: gold is within reach, chrome not
  EXPECT_TRUE(settings.boolForKey("paintShowA1gold"));
  EXPECT_FALSE(settings.hasKey("paintShowA1chrome"));
  // Comparing the whole settings shows that a second check writes nothing at all.
  const Json before = settings.dictionaryRepresentation();
  player.checkUnlockedPaints();
  EXPECT_EQ(settings.dictionaryRepresentation(), before);
  player.adjustFame(51, false);
  player.checkUnlockedPaints();
  EXPECT_TRUE(settings.boolForKey("paintShowA1chrome"));
}

TEST_F(PaintsTest, StatisticsAreStoredOnlyWhenSaved) {
  EXPECT_EQ(player.getStatsForCar("A1"), Json::object());
  EXPECT_EQ(player.getStatsForActiveCar(), Json::object());
  EXPECT_EQ(player.getStatsForAllCars(), Json::object());
  // A copy: changing it does not reach the profile until it is saved.
  Json record = player.getStatsForActiveCar();
  record["race_count"] = 3;
  record["dist"] = 12.5;
  EXPECT_EQ(player.getStatsForAllCars(), Json::object());
  player.saveActiveCarStats(record);
  EXPECT_EQ(player.getStatsForCar("A1"), record);
  // Statistics can be kept for a car that is not in the garage.
  player.saveStats({{"win", 1}}, "A2");
  EXPECT_EQ(player.getStatsForAllCars(), Json({{"A1", record}, {"A2", {{"win", 1}}}}));
  garage.settle();
  EXPECT_EQ(garage.saved()["kGameStateStats"]["A1"], record);
}

TEST_F(PaintsTest, UpgradesAreMarkedNewOncePerLevel) {
  EXPECT_TRUE(player.getNewUpgradesForCar("A1").is_null());
  EXPECT_EQ(settings.objectForKey(kGameNewUpgradesDictKey), Json::object());

  // Answers how many upgrades were newly marked. Asking again for the same level gives 0 and posts
  // nothing.
  EXPECT_EQ(player.markNewUpgradesForCar("A1", 5), 1);
  EXPECT_EQ(world.postedCount(kGameUpgradeNewChangedNotification), 1);
  EXPECT_EQ(player.markNewUpgradesForCar("A1", 5), 0);
  EXPECT_EQ(world.postedCount(kGameUpgradeNewChangedNotification), 1);
  EXPECT_EQ(player.markNewUpgradesForActiveCarWithLevel(3), 1);
  EXPECT_EQ(player.getNewUpgradesForCar("A1"), Json({"U_A", "U_B"}));

  // Every owned car of the catalogue.
  garage.own("A4");
  garage.own("A2");
  // The result counts marks over all cars: U_C on A1 and on A4. A2 is owned but gets no mark at
  // this level.
  EXPECT_EQ(player.markNewUpgradesForAllCarsWithLevel(7), 2);
  EXPECT_EQ(settings.objectForKey(kGameNewUpgradesDictKey),
            Json({{"A1", {"U_A", "U_B", "U_C"}}, {"A4", {"U_C"}}}));
}

TEST_F(PaintsTest, AViewedMarkGoesAndAnUnviewedOneMovesToTheEnd) {
  player.markNewUpgradesForCar("A1", 5);
  player.markNewUpgradesForCar("A1", 3);
  player.markNewUpgradesForCar("A1", 7);
  const int posts = world.postedCount(kGameUpgradeNewChangedNotification);
  player.setNewUpgradeViewed(false, "U_A", "A1");
  // Passing false keeps the mark but moves U_A behind the two marked after it.
  EXPECT_EQ(player.getNewUpgradesForCar("A1"), Json({"U_B", "U_C", "U_A"}));
  player.setNewUpgradeViewed(true, "U_B", "A1");
  EXPECT_EQ(player.getNewUpgradesForCar("A1"), Json({"U_C", "U_A"}));
  // Both calls post, the one that removes a mark and the one that only reorders.
  EXPECT_EQ(world.postedCount(kGameUpgradeNewChangedNotification), posts + 2);
  // A car without marks gets an empty list.
  player.setNewUpgradeViewed(true, "U_T", "A2");
  EXPECT_EQ(player.getNewUpgradesForCar("A2"), Json::array());
}

TEST_F(PaintsTest, MarksStayOnTheDeviceWhenTheProfileIsLoadedAgain) {
  player.markNewUpgradesForCar("A1", 5);
  garage.settle();
  TDPlayer& again = world.makePlayer();
  EXPECT_EQ(again.getNewUpgradesForCar("A1"), Json({"U_A"}));
  // The marks reach the second player through the settings, because the saved profile does not
  // contain them.
  EXPECT_EQ(garage.saved().dump().find(kGameNewUpgradesDictKey), std::string::npos);
}

}  // namespace
