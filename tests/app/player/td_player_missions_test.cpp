// Missions of career events: the flags kept in the save, the medal objectives the profile evaluates and
// the paying of rewards.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>

#include "app/player/td_career.h"
#include "app/player/td_player.h"
#include "platform/foundation/key_value_store.h"
#include "tests/support/challenge_career.h"
#include "tests/support/log_capture.h"
#include "tests/support/player_world.h"

namespace {

// The cloud store in memory, counting the profile saves written to it.
class CountingCloud : public KeyValueStore {
 public:
  explicit CountingCloud(RunLoop& loop) : KeyValueStore(loop, 1.0) {}
  // The values live in memory, so there is nothing to write out and success is reported at once.
  bool synchronize() override { return true; }
  Json dictionaryRepresentation() const override { return values_; }
  int saves = 0;

 protected:
  // Returns a pointer into the stored values, or null for a missing key; it holds only until that
  // key is erased.
  const Json* find(const std::string& key) const override {
    auto found = values_.find(key);
    return found == values_.end() ? nullptr : &*found;
  }
  // A null value removes the key instead of storing null. Only writes of the profile text are
  // counted, so other keys kept in the cloud do not disturb the number.
  void store(const std::string& key, Json value) override {
    if (key == kPlayerSaveTextKey) ++saves;
    if (value.is_null()) {
      values_.erase(key);
    } else {
      values_[key] = std::move(value);
    }
  }

 private:
  Json values_ = Json::object();
};

// Tests write missions into event "A" of the career and then act through the player, which sees
// the change without reloading.
class MissionsTest : public testing::Test {
 protected:
  // Runs the work already due, such as a pending profile save, without moving the clock.
  void settle() { loop.advance(0.0); }
  // A reference into the career, so an assignment replaces the event's missions.
  Json& missions() { return fixture.career().events()["A"]["missions"]; }
  bool shellShowed(const std::string& text) const {
    const auto& calls = world.shell->calls;
    return std::any_of(calls.begin(), calls.end(),
                       [&](const std::string& call) { return call.find(text) != std::string::npos; });
  }
  // Reads the profile as written to the settings, not the player's memory, so it needs settle()
  // first. A profile without a career part gives null.
  Json savedMissions() {
    return world.storedRecord(*world.settings)
        .value("kGameStateCareer", Json::object())
        .value("missions", Json());
  }

  // The members build on one another in this order: the loop runs the world, the fixture uses the
  // world, and the player comes from the fixture.
  ManualClockLoop loop;
  PlayerWorld world{loop};
  ChallengeCareer fixture{world, 3};
  TDPlayer& player = fixture.player();
};

TEST_F(MissionsTest, AMissionWithoutObjectivesIsCompletedByTheFirstRefresh) {
  missions() = {{"M2", {{"npc", "manager"}, {"objectives", Json::array()}}}};
  // A refresh answers the missions it completed just now. M2 has nothing left to meet, so it is
  // answered here, and the second refresh below finds nothing new.
  const Json done = player.refreshMissionCompletionOnEvent("A", false);
  ASSERT_EQ(done.size(), 1u);
  EXPECT_EQ(done[0]["npc"], "manager");
  EXPECT_TRUE(player.isMissionCompleted("M2", "A"));
  EXPECT_EQ(player.refreshMissionCompletionOnEvent("A", false), Json::array());
}

TEST_F(MissionsTest, MedalObjectivesAreMetOnlyByTheEventsResults) {
  // Asks for a medal of at least 2 on the event's stages.
  const Json objective = {{"type", "medal_min"}, {"value", 2}};
  missions() = {
      {"M2", {{"objectives", {objective, {{"type", "medal_min"}, {"value", 2}, {"stage_key", "A1"}}}}}}};
  player.saveMedal(3, 5000, "A1");
  player.saveMedal(1, 5000, "A2");
  player.saveMedal(6, 5000, "A3");
  player.evaluateOverallObjectivesOnEvent("A", false);
  EXPECT_FALSE(player.isMissionObjectiveCompleted(0, "M2", "A"));
  // Counts the stages that qualify: A1 with 3 and A3 with 6 do, A2 with 1 does not, so two of
  // three and the objective stays open.
  EXPECT_EQ(player.getOverallObjectiveCompletion(objective, "A"), 2);

  // Raising A2 to 2 makes all three stages qualify.
  player.saveMedal(2, 5000, "A2");
  player.evaluateOverallObjectivesOnEvent("A", false);
  EXPECT_TRUE(player.isMissionObjectiveCompleted(0, "M2", "A"));
  // Bound to a stage: left to the caller.
  EXPECT_FALSE(player.isMissionObjectiveCompleted(1, "M2", "A"));

}

TEST_F(MissionsTest, MedalCountsAddTheMedalsHeldOnTheEventsStages) {
  // Gold holds three medals, silver two, a won duel counts as gold and below; the career's own
  // "medals_achieved" plays no part.
  fixture.career().events()["A"]["medals_achieved"] = 99;
  const Json count = {{"type", "medal_count"}, {"value", 9}};
  // The same count with a lower target, so one set of medals misses the first and meets the
  // second.
  missions()["M3"] = {{"objectives", {count, {{"type", "medal_count"}, {"value", 8}, {"stage_key", ""}}}}};
  player.saveMedal(3, 5000, "A1");
  player.saveMedal(2, 5000, "A2");
  player.saveMedal(6, 5000, "A3");
  player.saveMedal(3, 5000, "B1");  // another event's stage
  player.evaluateOverallObjectivesOnEvent("A", false);
  EXPECT_FALSE(player.isMissionObjectiveCompleted(0, "M3", "A"));
  EXPECT_TRUE(player.isMissionObjectiveCompleted(1, "M3", "A"));
  // Gold 3 + silver 2 + duel 3 = 8, with the gold on B1 left out.
  EXPECT_EQ(player.getOverallObjectiveCompletion(count, "A"), 8);

  // Gold in place of silver on A2 lifts the sum to 3 + 3 + 3 = 9.
  player.saveMedal(3, 4900, "A2");
  player.evaluateOverallObjectivesOnEvent("A", false);
  EXPECT_TRUE(player.isMissionObjectiveCompleted(0, "M3", "A"));
}

TEST_F(MissionsTest, AWritePastTheMissionArrayIsRefused) {
  missions() = {{"M2", {{"objectives", {{{"type", "live"}}}}}}};
  LogCapture log;
  // M2 has one objective, so index 1 lies past the end of its array.
  player.setMissionObjectiveValue(1, 3, "M2", "A", true);
  settle();
  EXPECT_TRUE(log.contains("mission array too small! aborting!"));
  // The array holds the completed flag, the rewards-paid flag and then one value per objective.
  // The refused write still leaves it created, with zeros.
  EXPECT_EQ(player.career()["missions"]["A"]["M2"], (Json{0, 0, 0}));
  // Unknown to the career: two elements.
  player.setMissionCompleted("M9", "A", false);
  EXPECT_EQ(player.career()["missions"]["A"]["M9"], (Json{1, 0}));
}

TEST_F(MissionsTest, ClaimingPaysOnceOutsideDeveloperMode) {
  missions() = {
      {"M2", {{"rewards", {{{"type", "coins"}, {"value", 50}}, {{"type", "xp"}, {"value", 100}}}}}}};
  // Taken before the claim, because the rewards are checked as differences.
  const int coins = player.getCoins();
  const int fame = player.getFame();
  const int levelBefore = player.getPlayerLevel();
  EXPECT_TRUE(player.claimRewardsOnMission("M2", "A"));
  // The level gained on the way pays its own coins.
  const int levelCoins =
      TDPlayer::rewardsForLevelup(levelBefore, player.getPlayerLevel())["coins"].get<int>();
  EXPECT_EQ(player.getCoins(), coins + 50 + levelCoins);
  EXPECT_EQ(player.getFame(), fame + 100);
  EXPECT_TRUE(player.areRewardsCompletedForMission("M2", "A"));
  EXPECT_EQ(world.shell->count("showLevelupAlertWithTokens"), 1);
  settle();
  // The second element is the rewards-paid flag, here read from the stored profile.
  EXPECT_EQ(savedMissions()["A"]["M2"][1], 1);

  // The paid flag stops a second claim before any coins are added.
  EXPECT_FALSE(player.claimRewardsOnMission("M2", "A"));
  EXPECT_TRUE(shellShowed("Rewards for this mission have already been awarded"));
  EXPECT_EQ(player.getCoins(), coins + 50 + levelCoins);
  world.settings->setBool(true, "developer_mode");
  EXPECT_TRUE(player.claimRewardsOnMission("M2", "A"));
  // The repeated claim adds another 50 coins. Its fame may bring a further level with coins of its
  // own, so this is only a lower bound.
  EXPECT_GE(player.getCoins(), coins + 100 + levelCoins);

  EXPECT_FALSE(player.claimRewardsOnMission("M7", "A"));
  EXPECT_TRUE(shellShowed("Mission was not found"));
}

TEST_F(MissionsTest, AClaimSavesTheProfileOnce) {
  CountingCloud cloud(loop);
  PlayerServices services = world.services();
  // Only the cloud store is swapped; the other services stay those of the world.
  services.cloud = &cloud;
  TDPlayer& counted = TDPlayer::installCurrentPlayerForTesting(services);
  missions() = {
      {"M2", {{"rewards", {{{"type", "coins"}, {"value", 50}}, {{"type", "xp"}, {"value", 100}}}}}}};
  // Saves still pending from the setup are let through first, so the counter starts from zero with
  // nothing waiting.
  settle();
  cloud.saves = 0;
  EXPECT_TRUE(counted.claimRewardsOnMission("M2", "A"));
  settle();
  // The level gained on the way pays its coins inside the same save.
  EXPECT_EQ(world.shell->count("showLevelupAlertWithTokens"), 1);
  EXPECT_EQ(cloud.saves, 1);
}

TEST_F(MissionsTest, EmptyRewardsAnswerTrueWithoutMarkingThemPaid) {
  missions() = {{"M2", {{"rewards", Json::array()}}}};
  // With nothing to pay the claim succeeds, but the paid flag stays unset.
  EXPECT_TRUE(player.claimRewardsOnMission("M2", "A"));
  EXPECT_FALSE(player.areRewardsCompletedForMission("M2", "A"));
}

TEST_F(MissionsTest, AFreePerkRunsNinetyMinutesFromNowOrFromItsEnd) {
  fixture.career().perks()["agent"] = {{"expiry", 90}};
  missions() = {{"M2", {{"rewards", {{{"type", "free_perk"}, {"str_param", "agent"}}}}}}};
  // Developer mode allows the same mission to be claimed a second time below.
  world.settings->setBool(true, "developer_mode");
  const auto start = static_cast<int32_t>(world.now);
  player.claimRewardsOnMission("M2", "A");
  // The perk's expiry is in minutes: 90 * 60 = 5400 seconds.
  EXPECT_EQ(player.expiryDateForPerk("agent"), start + 5400);
  player.claimRewardsOnMission("M2", "A");
  // The perk is still running, so the next 5400 seconds are added to its end: 5400 + 5400 = 10800.
  EXPECT_EQ(player.expiryDateForPerk("agent"), start + 10800);
}

TEST_F(MissionsTest, DiscountsAndUnlocksShowTheirAlerts) {
  // Owning the car is what turns its discount into the alert below.
  player.savePurchasedCarToGarage("T1C2", static_cast<int64_t>(world.now));
  ASSERT_TRUE(player.hasPurchasedCar("T1C2"));
  missions() = {{"M2",
                 {{"rewards",
                   {{{"type", "car_discount"}, {"value", 20}, {"str_param", "T1C2"}},
                    {{"type", "event_unlock"}, {"str_param", "B"}}}}}}};
  EXPECT_TRUE(player.claimRewardsOnMission("M2", "A"));
  EXPECT_TRUE(shellShowed("Oops, looks like you already own this car. Allright then, nevermind..."));
  EXPECT_TRUE(player.getCarDiscount().is_null());
  // A discount that could not be used still counts as paid, so the mission can't be claimed again
  // for it.
  EXPECT_TRUE(player.areRewardsCompletedForMission("M2", "A"));
  EXPECT_TRUE(player.isEventUnlocked("B"));
  EXPECT_EQ(world.shell->count("showEventUnlockedAlert"), 1);
  EXPECT_EQ(world.postedCount("kGameEventUnlockedNotification"), 1);
}

TEST_F(MissionsTest, MissionProgressSurvivesARestart) {
  missions() = {{"M2", {{"objectives", {{{"type", "live"}}}}}}};
  player.setMissionObjectiveCompleted(0, "M2", "A", true);
  // The second player loads what was stored, so the save has to run first.
  settle();
  TDPlayer& again = world.makePlayer();
  EXPECT_TRUE(again.isMissionObjectiveCompleted(0, "M2", "A"));
  // Setting the only objective does not complete the mission; the two flags are kept apart.
  EXPECT_FALSE(again.isMissionCompleted("M2", "A"));
}

}  // namespace
