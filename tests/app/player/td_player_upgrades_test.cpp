// Upgrades of owned cars over the garage fixture fleet: requirements, chains of mounts, deliveries,
// groups, the candidates to buy next and the discounts.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/player/td_player.h"
#include "tests/support/garage_world.h"
#include "tests/support/log_capture.h"

namespace {

// Every test starts with A1 owned and active. Parts are bought, mounted and delivered against the
// clock in world.now, which a test moves by hand.
class UpgradesTest : public testing::Test {
 protected:
  void SetUp() override {
    // Owning comes before activating, and the assert stops a test whose later calls about the
    // active car would have no car to work on.
    garage.own("A1");
    ASSERT_TRUE(player.activateCar("A1"));
  }
  int64_t now() const { return static_cast<int64_t>(world.now); }
  int activeRating() { return player.getActiveCarPerformance()["rating"]; }

  // Must be declared first, because the two references below are bound to its members during
  // construction.
  GarageWorld garage;
  TDPlayer& player = garage.player;
  PlayerWorld& world = garage.world;
};

TEST_F(UpgradesTest, APartWhoseRequirementIsNotMountedIsStoredUnmountedWithOneAlert) {
  // The result reports the purchase, not the mounting: it is true although the part stays off the
  // car.
  EXPECT_TRUE(player.savePurchasedUpgrade("U_B", "A1", now()));
  EXPECT_TRUE(player.isUpgradePurchased("U_B", "A1"));
  EXPECT_FALSE(player.isUpgradeMounted("U_B", "A1"));
  ASSERT_EQ(garage.alerts().size(), 1u);
  EXPECT_EQ(garage.alerts()[0],
            Json({{"message", "Sorry but I can't mount this, we have to mount SPORT EXHAUST first."},
                  {"caption", ""},
                  {"cancel", "OK"},
                  {"confirm", ""},
                  {"figure", 0},
                  {"action", 0}}));
  EXPECT_TRUE(player.hasCareerMilestone("gotUpgradePurchased"));

  // Mounting it waits for its requirement too.
  player.setUpgradeMounted("U_B", true, "A1");
  EXPECT_FALSE(player.isUpgradeMounted("U_B", "A1"));
  EXPECT_EQ(garage.alerts().size(), 2u);
  // Buying U_A for delivery now also mounts it, which meets the requirement of U_B. The repeated
  // call then succeeds and the number of alerts stays at two.
  player.savePurchasedUpgrade("U_A", "A1", now());
  player.setUpgradeMounted("U_B", true, "A1");
  EXPECT_TRUE(player.isUpgradeMounted("U_B", "A1"));
  EXPECT_EQ(garage.alerts().size(), 2u);
}

TEST_F(UpgradesTest, UnmountingAPartTakesOffTheChainHangingOnIt) {
  // The order matters: each of U_B and U_C finds the part it requires already mounted. In reverse
  // order they would be stored unmounted.
  for (const char* part : {"U_A", "U_B", "U_C", "U_T"}) player.savePurchasedUpgrade(part, "A1", now());
  ASSERT_EQ(player.mountedUpgradesOnCar("A1", false), Json({"U_A", "U_B", "U_C", "U_T"}));
  const int changes = world.postedCount(kGameCarChangedNotification);
  LogCapture log;
  // One call runs down the chain: U_A comes off, U_B depends on it and follows, and U_C follows
  // U_B. U_T requires none of them and stays.
  player.setUpgradeMounted("U_A", false, "A1");
  EXPECT_EQ(player.mountedUpgradesOnCar("A1", false), Json({"U_T"}));
  EXPECT_TRUE(log.contains("unmounting U_B depending on U_A"));
  EXPECT_TRUE(log.contains("unmounting U_C depending on U_B"));
  // One post for each part taken off, so a single call by the user yields three: U_A, U_B and U_C.
  EXPECT_EQ(world.postedCount(kGameCarChangedNotification), changes + 3);
  // Still bought.
  EXPECT_EQ(player.purchasedUpgradesOnCar("A1"), Json({"U_A", "U_B", "U_C", "U_T"}));
}

TEST_F(UpgradesTest, AFutureDeliveryJoinsThePerformanceWhenItsTimeComes) {
  const size_t before = world.posted().size();
  ASSERT_TRUE(player.savePurchasedUpgrade("U_T", "A1", now() + 100));
  // Exactly one post, the purchase. A delivery that lies ahead is not announced and does not reach
  // the delivery milestone yet.
  ASSERT_EQ(world.posted().size(), before + 1);
  EXPECT_EQ(world.posted().back(), kGameUpgradePurchasedNotification);
  EXPECT_FALSE(player.hasCareerMilestone("gotUpgradeDelivered"));
  EXPECT_EQ(player.deliveryDateForUpgrade("U_T", "A1"), now() + 100);
  // Mountable at once, but not yet in the performance.
  EXPECT_TRUE(player.isUpgradeDelivered("U_T", "A1"));
  EXPECT_TRUE(player.isUpgradeMounted("U_T", "A1"));
  // With true as the second argument a mounted part is listed only once its delivery date has
  // come, and the rating follows the same rule.
  EXPECT_EQ(player.mountedUpgradesOnCar("A1", true), Json::array());
  EXPECT_EQ(activeRating(), 60);

  // The limit is inclusive: 99 seconds later the rating is still 60, at exactly 100 it is 65. No
  // call is made in between, so the clock alone brings the part in.
  world.now += 99;
  EXPECT_EQ(activeRating(), 60);
  world.now += 1;
  EXPECT_EQ(player.mountedUpgradesOnCar("A1", true), Json({"U_T"}));
  EXPECT_EQ(activeRating(), 65);
}

TEST_F(UpgradesTest, ADeliveryNowOrByHandIsAnnouncedWithThePartAndCar) {
  const std::string delivered = R"(kGameUpgradeDeliveredNotification {"car_key":"A1","upgrade_key":"U_T"})";
  player.savePurchasedUpgrade("U_T", "A1", now());
  EXPECT_EQ(world.posted().back(), delivered);
  EXPECT_TRUE(player.hasCareerMilestone("gotUpgradeDelivered"));

  // Ordered 500 seconds ahead and delivered by hand after 10. The stored date then moves from
  // start + 500 to start + 10, the moment of the call, and is saved.
  player.savePurchasedUpgrade("U_A", "A1", now() + 500);
  world.now += 10;
  player.deliverUpgrade("U_A", "A1");
  EXPECT_EQ(world.posted().back(),
            R"(kGameUpgradeDeliveredNotification {"car_key":"A1","upgrade_key":"U_A"})");
  EXPECT_EQ(player.deliveryDateForUpgrade("U_A", "A1"), now());
  garage.settle();
  EXPECT_EQ(garage.saved()["kGameStateGarage"]["A1"]["upgrades"]["U_A"]["delivery"], now());
}

TEST_F(UpgradesTest, PartsOfCarsOutsideTheGarageAreNeitherBoughtNorMounted) {
  LogCapture log;
  EXPECT_FALSE(player.savePurchasedUpgrade("U_T", "B1", now()));
  EXPECT_FALSE(player.isUpgradePurchased("U_T", "B1"));
  EXPECT_FALSE(player.isUpgradeMounted("U_T", "B1"));
  // A missing car gives 0 as the date instead of an error, so 0 cannot be told from a real date of
  // 0.
  EXPECT_EQ(player.deliveryDateForUpgrade("U_T", "B1"), 0);
  EXPECT_TRUE(log.contains("dotaz na upgrade u auta, ktere hrac nevlastni!"));
  // Null means that the car is not owned. An owned car with nothing bought gives an empty array,
  // as at the end of this test.
  EXPECT_TRUE(player.purchasedUpgradesOnCar("B1").is_null());
  EXPECT_TRUE(player.mountedUpgradesOnCar("B1", false).is_null());
  // Here the car is owned but the part was never bought. The same log line covers both causes and
  // nothing is mounted.
  player.setUpgradeMounted("U_T", true, "A1");
  EXPECT_TRUE(log.contains("upgrade nebyl namontovan - bud nema auto A1, nebo upgrade U_T"));
  // An altered tag is not bought.
  player.savePurchasedUpgrade("U_T", "A1", now());
  // Written straight into the stored record, past the purchase call. The part then counts as not
  // bought, though its entry is still there.
  player.garage()["A1"]["upgrades"]["U_T"]["purchase"] = "x";
  EXPECT_FALSE(player.isUpgradePurchased("U_T", "A1"));
  EXPECT_EQ(player.purchasedUpgradesOnCar("A1"), Json::array());
}

TEST_F(UpgradesTest, BuyingTheMiddleOfThreeGroupsMakesThreeElementsAndBuysItsParts) {
  player.savePurchasedGroup(1, "A1");
  const Json groups = player.garage()["A1"]["upgrade_groups"];
  ASSERT_EQ(groups.size(), 3u);
  // Empty objects fill the places of groups not bought, so that the index in the array stays equal
  // to the group number.
  EXPECT_EQ(groups[0], Json::object());
  EXPECT_EQ(groups[2], Json::object());
  EXPECT_EQ(groups[1]["mounted"], true);
  EXPECT_TRUE(player.isGroupPurchasedOnCar(1, "A1"));
  EXPECT_TRUE(player.isGroupMountedOnCar(1, "A1"));
  EXPECT_FALSE(player.isGroupPurchasedOnCar(0, "A1"));
  // 3 is one past the end and -1 lies before the start. Both answer false instead of reaching into
  // the array.
  EXPECT_FALSE(player.isGroupPurchasedOnCar(3, "A1"));
  EXPECT_FALSE(player.isGroupPurchasedOnCar(-1, "A1"));
  EXPECT_EQ(player.mountedUpgradesOnCar("A1", true), Json({"U_A", "U_B"}));

  // Unmounting a group takes its parts off the car but leaves the purchase, so it can be mounted
  // again without buying.
  player.setGroup(1, false, "A1");
  EXPECT_TRUE(player.isGroupPurchasedOnCar(1, "A1"));
  EXPECT_FALSE(player.isGroupMountedOnCar(1, "A1"));
  EXPECT_EQ(player.mountedUpgradesOnCar("A1", false), Json::array());
  player.setGroup(1, true, "A1");
  EXPECT_EQ(player.mountedUpgradesOnCar("A1", false), Json({"U_A", "U_B"}));

  // Groups not bought, or outside the stored array, are left alone.
  player.setGroup(0, true, "A1");
  // The stored array has three elements, and mounting group 5 must neither fail nor make it
  // longer.
  player.setGroup(5, true, "A1");
  EXPECT_FALSE(player.isGroupMountedOnCar(0, "A1"));
  // Buys a second group, so that the call below has to clear more than one element.
  player.savePurchasedGroup(0, "A1");
  player.setAllGroupsUnmountedOnCar("A1");
  EXPECT_FALSE(player.isGroupMountedOnCar(0, "A1"));
  EXPECT_FALSE(player.isGroupMountedOnCar(1, "A1"));
  EXPECT_EQ(player.mountedUpgradesOnCar("A1", false), Json::array());

  // An altered tag is not bought.
  player.garage()["A1"]["upgrade_groups"][1]["purchase"] = "x";
  EXPECT_FALSE(player.isGroupPurchasedOnCar(1, "A1"));
}

TEST_F(UpgradesTest, BuyingAGroupKeepsTheGroupsBoughtUnderAShorterCatalogueList) {
  player.savePurchasedGroup(0, "A1");
  Json& stored = player.garage()["A1"]["upgrade_groups"];
  stored.erase(2);  // saved when the car had two groups
  player.savePurchasedGroup(2, "A1");
  // The array grows from two elements back to three. Building it anew would lose the purchase of
  // group 0, which the next line checks.
  EXPECT_EQ(player.garage()["A1"]["upgrade_groups"].size(), 3u);
  EXPECT_TRUE(player.isGroupPurchasedOnCar(0, "A1"));
  EXPECT_FALSE(player.isGroupPurchasedOnCar(1, "A1"));
  EXPECT_TRUE(player.isGroupPurchasedOnCar(2, "A1"));
}

TEST_F(UpgradesTest, NewGroupsAreAvailableUpToOneLevelAhead) {
  // The groups need shown levels 2, 5 and 9.
  EXPECT_FALSE(player.areNewGroupsAvailableForCar("A1"));
  player.adjustFame(51, false);  // level 1, shown 2
  EXPECT_TRUE(player.areNewGroupsAvailableForCar("A1"));
  player.savePurchasedGroup(0, "A1");
  // Group 0 is bought and the next one needs shown level 5, so at shown level 2 nothing new is on
  // offer.
  EXPECT_FALSE(player.areNewGroupsAvailableForCar("A1"));
  // 51 + 480 makes 531 fame in total, enough for the group that needs shown level 5.
  player.adjustFame(480, false);  // level 4, shown 5
  EXPECT_TRUE(player.areNewGroupsAvailableForCar("A1"));
  EXPECT_FALSE(player.areNewGroupsAvailableForCar("A2"));
}

TEST_F(UpgradesTest, TheNextLevelIsTheLowestLevelOfThePartsNotBoughtAfterAZeroIsPassedOver) {
  player.savePurchasedUpgrade("U_T", "A1", now());
  // U_T is bought and drops out. Of the remaining levels 5, 3 and 7 the lowest is 3.
  EXPECT_EQ(player.levelOfNextUpgradesForCar("A1"), 3);  // 5, 3, 7
  garage.own("A4");
  // The result is 7, not 5: what was found before the zero is forgotten and only the levels after
  // it count.
  EXPECT_EQ(player.levelOfNextUpgradesForCar("A4"), 7);  // 5, 0, 7
  for (const char* part : {"U_A", "U_B", "U_C"}) player.savePurchasedUpgrade(part, "A1", now());
  // With U_T from the start of the test, all four parts are bought, and 0 stands for no next
  // level.
  EXPECT_EQ(player.levelOfNextUpgradesForCar("A1"), 0);
}

TEST_F(UpgradesTest, APartIsAffordableWhenACurrencyItIsPricedInCoversMoreThanItsCost) {
  player.adjustFame(531, false);  // level 4: parts of shown level 5 are offered
  // When nothing is affordable the player returns null, not an empty array. This helper turns both
  // into an empty list, so the null is checked on its own below.
  auto affordable = [&] {
    std::vector<std::string> keys;
    const Json parts = player.upgradesNotPurchasedButAffordableForActiveCar();
    if (parts.is_array()) {
      for (const Json& part : parts) keys.push_back(part["upgrade_key"]);
    }
    return keys;
  };
  using Keys = std::vector<std::string>;
  EXPECT_EQ(affordable(), Keys{});
  EXPECT_TRUE(player.upgradesNotPurchasedButAffordableForActiveCar().is_null());
  // The balance has to exceed the price: at 1000 U_A is missing, and one more unit of cash brings
  // it in.
  player.adjustCash(1000, false);
  EXPECT_EQ(affordable(), (Keys{"U_B", "U_T"}));
  player.adjustCash(1, false);
  EXPECT_EQ(affordable(), (Keys{"U_A", "U_B", "U_T"}));
  // Coins never pay for a part that has no coin price.
  player.adjustCash(-1001, false);
  // Cash is back at 0 and coins stand at 1000. U_B and U_T have a coin price below that, while U_A
  // is priced in cash alone and drops out.
  player.adjustCoins(1000, false);
  EXPECT_EQ(affordable(), (Keys{"U_B", "U_T"}));
  // This list goes by level and ignores the balances, so U_A is in it although the player cannot
  // pay for it now.
  EXPECT_EQ(player.upgradesNotPurchasedButAvailableForCar("A1"), Json({"U_A", "U_B", "U_T"}));

  player.markUpgradesNotPurchasedButAffordableForActiveCar();
  EXPECT_EQ(player.getMarkedUpgradesNotPurchasedButAffordableForActiveCar().size(), 2u);

  // A part priced in no currency is never affordable, whatever the balances.
  player.adjustCash(100000, false);
  garage.own("T1C2");
  ASSERT_TRUE(player.activateCar("T1C2"));
  // U_FREE is on offer for this car, as the next line shows, but it has no price that a balance
  // could exceed.
  EXPECT_EQ(affordable(), Keys{"U_T"});
  EXPECT_EQ(player.upgradesNotPurchasedButAvailableForCar("T1C2"), Json({"U_T", "U_FREE"}));
}

TEST_F(UpgradesTest, ADiscountReadsAsNoneOnceItsTypeOrAmountIsEdited) {
  // No type given means the discount applies to "all", which is the text that gets stored.
  player.setUpgradeDiscount(20, std::nullopt);
  const Json stored = player.career()["upgrade_discount"];
  EXPECT_EQ(stored, Json({{"type", "all"}, {"amount", 20}, {"ch", player.unlockCodeForEventKey("all20")}}));
  EXPECT_EQ(player.getUpgradeDiscount(), stored);
  // The code in "ch" was made from the type followed by the amount, "all20". With 25 the text
  // would be "all25", the code no longer fits, and the discount reads as null.
  player.career()["upgrade_discount"]["amount"] = 25;
  EXPECT_TRUE(player.getUpgradeDiscount().is_null());
  // Still stored until removed.
  EXPECT_TRUE(player.career().contains("upgrade_discount"));
  player.removeUpgradeDiscount();
  EXPECT_FALSE(player.career().contains("upgrade_discount"));

  LogCapture log;
  player.setCarDiscount(15, "A2");
  EXPECT_TRUE(log.contains("seting car discount"));
  EXPECT_EQ(player.getCarDiscount()["type"], "A2");
  EXPECT_TRUE(log.contains("car discount is"));
  // Editing the type breaks the code just as editing the amount does, so a discount for one car
  // cannot be widened to all of them.
  player.career()["car_discount"]["type"] = "all";
  EXPECT_TRUE(player.getCarDiscount().is_null());
  // A value that is not an object reads as no discount too, without throwing.
  player.career()["car_discount"] = "not a record";
  EXPECT_TRUE(player.getCarDiscount().is_null());
  player.removeCarDiscount();
  EXPECT_TRUE(log.contains("removing car discount"));
  EXPECT_FALSE(player.career().contains("car_discount"));
}

}  // namespace
