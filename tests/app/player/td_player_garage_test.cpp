// The garage over the garage fixture fleet: the active car, payments, car purchases, the stage and
// duel checks with their alerts, and the downgrade that comes undone at the next activation.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/player/td_player.h"
#include "common/sound/sound.h"
#include "tests/support/garage_world.h"
#include "tests/support/log_capture.h"

namespace {

// The two references point into the garage world, so garage must stay declared before them:
// members are initialised in declaration order. alert() builds the JSON that a recorded alert is
// compared with, field by field, including the figure and action numbers.
class GarageTest : public testing::Test {
 protected:
  GarageWorld garage;
  TDPlayer& player = garage.player;
  PlayerWorld& world = garage.world;

  Json alert(const char* message, const char* caption, const char* cancel, const char* confirm, int figure,
             int action) {
    return {{"message", message}, {"caption", caption}, {"cancel", cancel},
            {"confirm", confirm}, {"figure", figure},   {"action", action}};
  }
};

TEST_F(GarageTest, AnEmptyGarageAnswersTheFallbackCarWithoutActivatingIt) {
  // The fallback key is an answer and not a state: the stored active car stays empty, nothing is
  // announced and the garage does not gain an entry.
  EXPECT_EQ(player.getActiveCar(), "T1C2");
  EXPECT_FALSE(player.activeCar());
  EXPECT_EQ(world.postedCount(kGameCarChangedNotification), 0);
  EXPECT_EQ(player.getGarageSize(), 0);
}

TEST_F(GarageTest, TheOnlyOwnedCarIsActivatedWithItsSoundSavedAnnouncedAndAnswered) {
  // The sound bank has to be up before the car is activated, because the test asks the rev effect
  // itself whether it is playing.
  sound_init();
  sound_set_sfx_volume(1.0f);
  garage.own("A1");
  LogCapture log;
  EXPECT_EQ(player.getActiveCar(), "A1");
  EXPECT_TRUE(log.contains("auto activate A1"));
  EXPECT_EQ(player.activeCar(), "A1");
  EXPECT_EQ(world.postedCount(kGameCarChangedNotification), 1);
  bool playing = false;
  ASSERT_EQ(sound_bank.effects[SOUND_UI_CAR_REV].isPlaying(&playing), AUDIO_OK);
  EXPECT_TRUE(playing);
  garage.settle();
  EXPECT_EQ(garage.saved()["kGameStateActiveCar"], "A1");
  // Once active it is simply answered.
  EXPECT_EQ(player.getActiveCar(), "A1");
  EXPECT_EQ(world.postedCount(kGameCarChangedNotification), 1);

  // With the effects off an activation is silent.
  ASSERT_EQ(sound_bank.effects[SOUND_UI_CAR_REV].stop(true), AUDIO_OK);
  sound_set_sfx_volume(0.0f);
  // Activating the car that is already active runs the activation again. The rev was stopped
  // beforehand, so a sound heard now could only come from this call.
  EXPECT_TRUE(player.activateCar("A1"));
  ASSERT_EQ(sound_bank.effects[SOUND_UI_CAR_REV].isPlaying(&playing), AUDIO_OK);
  EXPECT_FALSE(playing);
  sound_destroy();
}

TEST_F(GarageTest, AnAlteredPurchaseTagCountsAsNotOwnedEverywhere) {
  garage.own("A1");
  garage.own("A2");
  ASSERT_TRUE(player.activateCar("A1"));
  // Unlocking a paint also makes it the active one, which is why "gold" is found in the entry
  // further down.
  player.unlockPaint("gold", "A1");
  // Only the tag changes; the entry with its paint stays in the garage. Ownership is decided by
  // comparing the tag with the code for the car key, so having an entry is not enough.
  player.garage()["A1"]["purchase"] = "000000000000";

  LogCapture log;
  EXPECT_FALSE(player.hasPurchasedCar("A1"));
  EXPECT_FALSE(player.activateCar("A1"));
  EXPECT_TRUE(log.contains("car not yet purchased A1"));
  // A1 is still stored as the active car, but the answer checks ownership again and gives the
  // fallback.
  EXPECT_EQ(player.getActiveCar(), "T1C2");
  EXPECT_FALSE(player.isPaintUnlocked("gold", "A1"));
  EXPECT_EQ(player.getActivePaintOnCar("A1"), "default");
  player.setActivePaint("chrome", "A1");
  // The raw entry is read here because the getter answers "default" for a car that is not owned
  // and would hide a paint written by mistake.
  EXPECT_EQ(player.garage()["A1"]["active_paint"], "gold");
  EXPECT_EQ(player.markNewUpgradesForAllCarsWithLevel(5), 0);
  // Buying it again replaces the stale entry.
  EXPECT_TRUE(player.savePurchasedCarToGarage("A1", 1));
  EXPECT_TRUE(player.hasPurchasedCar("A1"));
  EXPECT_FALSE(player.garage()["A1"].contains("active_paint"));
}

TEST_F(GarageTest, TheOnlyCarOfTheGarageIsNotAnsweredWhenItsTagWasAltered) {
  garage.own("A1");
  player.garage()["A1"]["purchase"] = "000000000000";
  LogCapture log;
  // Automatic activation of a single car goes through the same ownership check as activateCar(),
  // hence the same log line. Its failure leaves no active car behind.
  EXPECT_EQ(player.getActiveCar(), "T1C2");
  EXPECT_TRUE(log.contains("car not yet purchased A1"));
  EXPECT_FALSE(player.activeCar());
  EXPECT_EQ(world.postedCount(kGameCarChangedNotification), 0);
}

TEST_F(GarageTest, AnActiveCarThatIsNotOwnedAnswersTheFallbackAndLogsTheGarage) {
  garage.own("A1");
  // setActiveCar() stores the key without an ownership check, unlike activateCar(). That is how a
  // car missing from the garage can be marked active.
  player.setActiveCar("B1");
  LogCapture log;
  EXPECT_EQ(player.getActiveCar(), "T1C2");
  EXPECT_TRUE(log.contains("car B1 marked as active but not purchased"));
  // The expected text stops at the opening quote of the tag, since the tag is computed. The keys
  // appear in alphabetical order because the JSON object sorts them.
  EXPECT_TRUE(log.contains(R"({"A1":{"delivery":1700000000,"dmg":0,"purchase":")"));
  // Answering the fallback does not repair the stored value; B1 stays marked.
  EXPECT_EQ(player.activeCar(), "B1");
}

TEST_F(GarageTest, BuyingACarStoresItOnceAndBuyingItAgainKeepsTheEntry) {
  EXPECT_TRUE(player.savePurchasedCarToGarage("A1", 1234));
  EXPECT_EQ(world.postedCount(kGameCarPurchasedNotification), 1);
  const Json entry = player.garage()["A1"];
  EXPECT_EQ(entry["delivery"], 1234);
  EXPECT_EQ(entry["dmg"], 0);
  EXPECT_EQ(entry["purchase"], player.unlockCodeForEventKey("A1"));
  // The upgrade serves as a marker: if the second purchase wrote a fresh entry, it would disappear
  // along with the first delivery time.
  player.savePurchasedUpgrade("U_T", "A1", 1234);

  EXPECT_FALSE(player.savePurchasedCarToGarage("A1", 9999));
  EXPECT_EQ(world.postedCount(kGameCarPurchasedNotification), 1);
  EXPECT_EQ(player.garage()["A1"]["delivery"], 1234);
  EXPECT_TRUE(player.isUpgradePurchased("U_T", "A1"));
  garage.settle();
  EXPECT_TRUE(garage.saved()["kGameStateGarage"].contains("A1"));
}

// An amount of zero or less is ignored, and at least one amount must be positive. With 100 cash, 5
// coins and 2 tokens, (100, -5, 0) passes on the cash alone, while (-10, 0, 0) asks for nothing
// and is refused.
TEST_F(GarageTest, APurchaseIsAffordableWhenEveryPositiveAmountIsCovered) {
  player.adjustCash(100, false);
  player.adjustCoins(5, false);
  player.adjustTokens(2, false);
  const struct {
    int cash, coins, tokens;
    bool affordable;
  } rows[] = {
      // the balance itself is enough
      {100, 0, 0, true},
      {0, 5, 0, true},
      {0, 0, 2, true},
      // every amount asked for must be covered
      {100, 5, 2, true},
      {101, 5, 0, false},
      {100, 6, 0, false},
      {0, 5, 3, false},
      {101, 6, 3, false},
      // amounts not asked for need no balance
      {100, -5, 0, true},
      // nothing to pay is no purchase
      {0, 0, 0, false},
      {-10, 0, 0, false},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(player.canMakePurchase(row.cash, row.coins, row.tokens), row.affordable)
        << row.cash << " " << row.coins << " " << row.tokens;
  }
}

TEST_F(GarageTest, APaymentTakesTheAmountsAndPostsOnlyTheCurrenciesPaid) {
  player.adjustCash(100, false);
  player.adjustCoins(5, false);
  // Posts are counted from here, so whatever the balance adjustments above have posted does not
  // matter.
  const size_t before = world.posted().size();
  EXPECT_TRUE(player.makePurchase(50, 0, 0));
  ASSERT_EQ(world.posted().size(), before + 1);
  // The notification carries the change and not the new balance, so a payment shows up as a
  // negative amount.
  EXPECT_EQ(world.posted().back(), R"(kGameCashAdjustNotification {"amount":-50})");
  EXPECT_EQ(player.getCash(), 50);
  EXPECT_EQ(player.getCoins(), 5);
  garage.settle();
  EXPECT_EQ(garage.saved()["kGameStateCash"], 50);

  // Not covered: nothing changes.
  EXPECT_FALSE(player.makePurchase(51, 6, 0, "car"));
  EXPECT_EQ(player.getCash(), 50);
  EXPECT_EQ(world.posted().size(), before + 1);
}

// Every currency must be checked before the first one is taken. If the coins were deducted as soon
// as they were found sufficient, the missing cash or token would leave the player 10 coins short.
TEST_F(GarageTest, APaymentTakesAllOrNothing) {
  player.adjustCoins(100, false);
  garage.settle();
  const size_t before = world.posted().size();
  // The coins are covered, the cash is not: nothing is taken.
  EXPECT_FALSE(player.makePurchase(1000, 10, 0));
  EXPECT_FALSE(player.makePurchase(0, 10, 1));
  EXPECT_EQ(player.getCash(), 0);
  EXPECT_EQ(player.getCoins(), 100);
  EXPECT_EQ(player.getTokens(), 0);
  EXPECT_EQ(world.posted().size(), before);

  player.adjustCash(1000, false);
  EXPECT_TRUE(player.makePurchase(1000, 10, 0));
  EXPECT_EQ(player.getCash(), 0);
  EXPECT_EQ(player.getCoins(), 90);
  garage.settle();
  EXPECT_EQ(garage.saved()["kGameStateCash"], 0);
  EXPECT_EQ(garage.saved()["kGameStateCoins"], 90);
}

TEST_F(GarageTest, CarsByRatingCountTheirDeliveredMountedUpgrades) {
  for (const char* car : {"A1", "A2", "A3"}) garage.own(car);
  // The upgrade lifts A1 from 60 to 90 and past A2 with its 80. Without it the ascending order
  // would be A3, A1, A2.
  player.savePurchasedUpgrade("U_A", "A1", 0);  // 60 + 30
  auto order = [&](bool ascending) {
    std::vector<std::pair<std::string, int>> cars;
    for (const Json& entry : player.garageCarsSortedByRatingAscending(ascending))
      cars.emplace_back(entry["car"]["car_key"], entry["rating"]);
    return cars;
  };
  using Order = std::vector<std::pair<std::string, int>>;
  EXPECT_EQ(order(true), (Order{{"A3", 40}, {"A2", 80}, {"A1", 90}}));
  EXPECT_EQ(order(false), (Order{{"A1", 90}, {"A2", 80}, {"A3", 40}}));
}

TEST_F(GarageTest, DamageIsNeverKeptAndItsCurveIsPiecewiseLinear) {
  garage.own("A1");
  player.addDamage(80.0f, "A1");
  // Even right after 80 points of damage the car reads zero, so the curve below is tested through
  // the static function with values passed in.
  EXPECT_EQ(player.damageForCar("A1"), 0.0f);
  EXPECT_EQ(player.normalizedDamageForCar("A1"), 0.0f);
  // The corners are 0 to 0, 45 to 0.3, 90 to 0.66 and 150 to 1, with straight lines between them
  // and clamping outside. Damage 120 lies halfway between 90 and 150, so it gives 0.66 + 0.34 / 2
  // = 0.83.
  const struct {
    float damage, normalized;
  } rows[] = {{0, 0},      {45, 0.3f}, {90, 0.66f},    {150, 1.0f},
              {300, 1.0f}, {-20, 0},   {22.5f, 0.15f}, {120, 0.83f}};
  for (const auto& row : rows) {
    EXPECT_NEAR(TDPlayer::normalizedDamageForDamage(row.damage), row.normalized, 1e-5) << row.damage;
  }
}

TEST_F(GarageTest, AStageOfTheCarsClassWithoutAMinimumPasses) {
  garage.own("A1");
  // A minimum of 0 means no minimum, and a null stage has nothing to check. For a custom rally
  // "ALL" admits every class.
  EXPECT_TRUE(player.checkCarForStage({{"car_class_allowed", "A"}, {"rating_minimum", 0}}));
  EXPECT_TRUE(player.checkCarForStage(nullptr));
  EXPECT_TRUE(player.checkCarForCustomRally({{"car", "ALL"}}));
  EXPECT_TRUE(player.checkCarForCustomRally({{"car", "A"}}));
  EXPECT_TRUE(garage.alerts().empty());
}

TEST_F(GarageTest, ACarUpgradedOutOfTheClassIsOfferedADowngradeWhoseUpgradesComeBackAtTheNextActivation) {
  garage.own("A1");
  garage.own("A2");
  ASSERT_TRUE(player.activateCar("A1"));
  player.savePurchasedUpgrade("U_A", "A1", 0);
  player.savePurchasedUpgrade("U_B", "A1", 0);  // 60 + 30 + 20: class B
  ASSERT_EQ(player.getActiveCarPerformance()["car_class"], "B");

  // A1 belongs to class A without its upgrades, so the offer is to remove some rather than to
  // switch cars, although A2 is owned too.
  EXPECT_FALSE(player.checkCarForStage({{"car_class_allowed", "A"}}));
  ASSERT_EQ(garage.alerts().size(), 1u);
  EXPECT_EQ(garage.alerts()[0],
            alert("You need car class A to participate. Do you want me to remove some upgrades "
                  "from our Hatch to meet the class limit?",
                  "DOWNGRADE CAR", "NO", "YES", 5, 984));
  // No upgrades are suggested, so confirming takes every one off.
  EXPECT_TRUE(player.upgradesToInstall().is_null());
  player.mountUpgradesOnActiveCar(player.upgradesToInstall());
  EXPECT_EQ(player.mountedUpgradesOnCar("A1", false), Json::array());
  // The removed upgrades are remembered until the next activation. Without this list the player
  // would lose the use of parts already paid for.
  EXPECT_EQ(player.upgradesToReinstall(), Json({"U_A", "U_B"}));
  EXPECT_TRUE(player.checkCarForStage({{"car_class_allowed", "A"}}));

  // The next activation, of any car, puts them back on the car they came from.
  ASSERT_TRUE(player.activateCar("A2"));
  EXPECT_EQ(player.mountedUpgradesOnCar("A1", false), Json({"U_A", "U_B"}));
  EXPECT_TRUE(player.upgradesToReinstall().is_null());
}

TEST_F(GarageTest, ADowngradeKeepsTheUpgradesItIsGiven) {
  garage.own("A1");
  ASSERT_TRUE(player.activateCar("A1"));
  for (const char* part : {"U_A", "U_B", "U_T"}) player.savePurchasedUpgrade(part, "A1", 0);
  // The list names what stays mounted. U_B is not in it, so it comes off and is queued for
  // reinstalling; the order of the list does not carry over to the mounted upgrades.
  player.mountUpgradesOnActiveCar(Json({"U_T", "U_A"}));
  EXPECT_EQ(player.mountedUpgradesOnCar("A1", false), Json({"U_A", "U_T"}));
  EXPECT_EQ(player.upgradesToReinstall(), Json({"U_B"}));
}

TEST_F(GarageTest, ACarOfAnotherClassIsOfferedTheHighestRatedOwnedCarOfTheClass) {
  // The class A cars are rated 40, 80 and 60 in the order they are bought. The best one is neither
  // the first nor the last, so picking by position would fail.
  for (const char* car : {"A3", "A2", "A1", "B1"}) garage.own(car);
  ASSERT_TRUE(player.activateCar("B1"));
  EXPECT_FALSE(player.checkCarForStage({{"car_class_allowed", "A"}, {"rating_minimum", 0}}));
  ASSERT_EQ(garage.alerts().size(), 1u);
  EXPECT_EQ(garage.alerts()[0],
            alert("You need car class A to participate. Do you want to switch to Rally Hatch "
                  "(rating 80) which can meet the class limit?",
                  "SWITCH CARS", "NO", "YES", 5, 983));
  ASSERT_EQ(player.carToSwitch(), "A2");
  // What the confirmation runs.
  EXPECT_TRUE(player.activateCar(*player.carToSwitch()));
  EXPECT_EQ(player.getActiveCar(), "A2");
  EXPECT_TRUE(player.checkCarForStage({{"car_class_allowed", "A"}}));
}

TEST_F(GarageTest, WithoutACarOfTheClassTheShopIsOffered) {
  garage.own("B1");
  // A stage and a custom rally name the class under different keys, "car_class_allowed" and "car",
  // but both end in the same offer.
  EXPECT_FALSE(player.checkCarForStage({{"car_class_allowed", "A"}}));
  EXPECT_FALSE(player.checkCarForCustomRally({{"car", "A"}}));
  ASSERT_EQ(garage.alerts().size(), 2u);
  const Json shop = alert(
      "You need car class A to participate, but you don't own any. Should I take you to the car "
      "shop now?",
      "CAR PURCHASE", "NOT NOW", "SHOW CARS", 1, 988);
  EXPECT_EQ(garage.alerts()[0], shop);
  EXPECT_EQ(garage.alerts()[1], shop);
  // The shop offer has no car to suggest, so the car to switch to must stay empty.
  EXPECT_FALSE(player.carToSwitch());
}

TEST_F(GarageTest, ACarBelowTheMinimumIsOfferedTheBestCarOfTheClassThatMeetsIt) {
  for (const char* car : {"A1", "A2", "A3"}) garage.own(car);
  ASSERT_TRUE(player.activateCar("A3"));
  // The active A3 has 40. Of the other two, A1 with 60 still misses the minimum of 70, so A2 with
  // 80 is offered.
  EXPECT_FALSE(player.checkCarForStage({{"car_class_allowed", "A"}, {"rating_minimum", 70}}));
  EXPECT_EQ(player.carToSwitch(), "A2");
  // At 81 even the best car of the class falls short by one, so the offer changes from switching
  // to upgrading.
  EXPECT_FALSE(player.checkCarForStage({{"car_class_allowed", "A"}, {"rating_minimum", 81}}));
  ASSERT_EQ(garage.alerts().size(), 2u);
  EXPECT_EQ(garage.alerts()[0],
            alert("Minimum car specs set by the jury for this event is A70. Do you want to switch "
                  "to Rally Hatch (rating 80)?",
                  "SWITCH CARS", "NO", "YES", 1, 983));
  EXPECT_EQ(garage.alerts()[1],
            alert("We have to upgrade our car for this stage. Minimum car specs set by the jury "
                  "for this event is A81.",
                  "UPGRADE REQUIRED CAR", "DISMISS", "UPGRADE", 1, 979));
  // Dismissing changes nothing: the earlier offer stands.
  EXPECT_EQ(player.carToSwitch(), "A2");
  // A car that meets the minimum passes.
  ASSERT_TRUE(player.activateCar("A2"));
  // The minimum itself is enough: 80 against 80 passes.
  EXPECT_TRUE(player.checkCarForStage({{"car_class_allowed", "A"}, {"rating_minimum", 80}}));
}

TEST_F(GarageTest, ADuelAllowsACarAtMostOneHundredAboveTheChallengersRating) {
  garage.own("S1");
  garage.own("S2");
  // The limit is the challenger's 400 plus 100. S1 with 500 is exactly on it and may race, while
  // S2 with 501 is refused.
  const Json duel = {{"from_car_rating", 400}};
  ASSERT_TRUE(player.activateCar("S1"));  // 500
  EXPECT_TRUE(player.checkCarForChallenge(duel));
  EXPECT_TRUE(player.checkCarForChallenge(nullptr));
  EXPECT_TRUE(garage.alerts().empty());
  ASSERT_TRUE(player.activateCar("S2"));  // 501
  EXPECT_FALSE(player.checkCarForChallenge(duel));
  ASSERT_EQ(garage.alerts().size(), 1u);
  EXPECT_EQ(garage.alerts()[0],
            alert("Maximum allowed car rating for this duel is 500. It's better that you choose "
                  "the car yourself. Should I take you to the garage now?",
                  "PURCHASE CAR", "NOT NOW", "SHOW CARS", 1, 988));
}

}  // namespace
