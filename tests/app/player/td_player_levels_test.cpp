// Levels from fame, the fame of medals and records, level-up rewards, the rally tables, perks and
// the perks and paint applied to rewards.
#include <gtest/gtest.h>

#include <climits>
#include <nlohmann/json.hpp>

#include "app/player/td_player.h"
#include "tests/support/garage_world.h"
#include "tests/support/log_capture.h"

namespace {

class LevelsTest : public testing::Test {
 protected:
  // Expiry times are whole seconds in 32 bits, so the world's clock is cut to the same type before
  // it is compared or added to.
  int32_t now() const { return static_cast<int32_t>(world.now); }

  GarageWorld garage;
  TDPlayer& player = garage.player;
  PlayerWorld& world = garage.world;
};

// A level is reached only when the fame exceeds its requirement, so 50 is still level 0 and 51 is
// level 1. Negative fame counts as level 0.
TEST(Levels, LevelsAndProgressFollowTheFameTable) {
  const struct {
    int fame, level;
  } rows[] = {
      // a fame equal to a requirement is still the level below
      {0, 0},
      {50, 0},
      {51, 1},
      {130, 1},
      {131, 2},
      {290, 2},
      {291, 3},
      {8450, 14},
      {8451, 15},
      // no top level, no overflow
      {INT_MAX, 7327},
      {-5, 0},
  };
  for (const auto& row : rows) EXPECT_EQ(TDPlayer::levelForFame(row.fame), row.level) << row.fame;

  // From level 1 on the requirement is 50 + 40 * level * (level - 1), so level 15 needs 50 + 40 *
  // 15 * 14 = 8450. Level 7327 needs 2147104130, which still fits an int, but 7328 would not; a
  // search for the level of INT_MAX must therefore not compute the next requirement in 32 bits.
  const int required[] = {0,    50,   130,  290,  530,  850,  1250, 1730,
                          2290, 2930, 3650, 4450, 5330, 6290, 7330, 8450};
  for (int level = 0; level < 16; ++level)
    EXPECT_EQ(TDPlayer::requiredXpForLevel(level), required[level]) << level;

  EXPECT_EQ(TDPlayer::progressToNextFromLevel(1, 130), 1.0f);
  EXPECT_EQ(TDPlayer::progressToNextFromLevel(1, 50), 0.0f);
  // Level 2 runs from 130 to 290, so 210 is 80 of 160, or half.
  EXPECT_EQ(TDPlayer::progressToNextFromLevel(2, 210), 0.5f);
}

TEST_F(LevelsTest, TheProfilesLevelAndProgressComeFromItsFame) {
  EXPECT_EQ(player.getPlayerLevel(), 0);
  player.adjustFame(90, false);
  EXPECT_EQ(player.getPlayerLevel(), 1);
  EXPECT_EQ(player.progressToNextLevel(), 0.5f);
  // The progress is not capped at 1: seen from level 0, fame 90 is measured against the 50 of
  // level 1, which gives 1.8.
  EXPECT_EQ(player.progressToNextFromLevel(0), 1.8f);
}

// Each step pays 5 coins and 1 energy, and a step that starts at level 3 or higher adds a token.
// From 2 to 5 there are three steps, the last two with a token. Equal or falling levels pay
// nothing.
TEST(Levels, LevelUpRewardsPayEveryStepAndTokensFromTheFourthStepOn) {
  const struct {
    int from, to, coins, energy, tokens;
  } rows[] = {
      {0, 1, 5, 1, 0},
      {3, 4, 5, 1, 1},
      {2, 5, 15, 3, 2},
      {0, 3, 15, 3, 0},
      // no step
      {4, 4, 0, 0, 0},
      {5, 2, 0, 0, 0},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(TDPlayer::rewardsForLevelup(row.from, row.to),
              Json({{"coins", row.coins}, {"energy", row.energy}, {"tokens", row.tokens}}))
        << row.from << " to " << row.to;
  }
}

TEST_F(LevelsTest, FameAcrossTwoLevelsPaysBothSteps) {
  // The fame has to be added before the award is asked for, because the level before is found by
  // subtracting the awarded fame from the total: 290 - 290 = 0. The levels in the result are one
  // higher than the internal ones.
  player.adjustFame(290, false);  // 0 -> 2 (shown 1 -> 3)
  LogCapture log;
  const Json award = player.awardTokensWithAwardedFame(290);
  EXPECT_EQ(award, Json({{"rewards", {{"coins", 10}, {"energy", 2}, {"tokens", 0}}},
                         {"levelBefore", 1},
                         {"levelAfter", 3}}));
  EXPECT_EQ(player.getCoins(), 10);
  EXPECT_TRUE(log.contains("total fame+ 290"));
  EXPECT_TRUE(log.contains("level after fame: 2"));

  player.adjustFame(300, false);  // 2 -> 4: the step to shown level 5 gives a token
  EXPECT_EQ(player.awardTokensWithAwardedFame(300)["rewards"]["tokens"], 1);
  EXPECT_EQ(player.getTokens(), 1);
  EXPECT_EQ(player.getCoins(), 20);

  // Fame 590 and 591 are both internal level 4. Without a step the rewards are an empty object
  // rather than zeros.
  player.adjustFame(1, false);
  EXPECT_EQ(player.awardTokensWithAwardedFame(1),
            Json({{"rewards", Json::object()}, {"levelBefore", 5}, {"levelAfter", 5}}));
  EXPECT_EQ(player.getCoins(), 20);
}

// Times are in hundredths of a second. From 9800 to 9000 is 8 seconds, at 5 fame each 40. A
// previous time of 12000 is first lowered to the limit of 10000, leaving 10 seconds and 50 fame.
// One hundredth with multiplier 2.5 is 0.125, rounded up to 1, and a multiplier of 0 counts as 1.
TEST(Levels, FameForARecordCountsOnlyTheImprovementBelowTheLimit) {
  const Json stage = {{"cash_limit", 10000}};
  const struct {
    int time, before;
    Json stage;
    int fame;
  } rows[] = {
      // 5 fame a second
      {9000, 9800, stage, 40},
      // a previous record above the limit counts from the limit
      {9000, 12000, stage, 50},
      // a new time above the limit, or no improvement
      {10001, 12000, stage, 0},
      {9800, 9800, stage, 0},
      // the stage's multiplier, rounded up
      {9999, 10000, {{"cash_limit", 10000}, {"fame", 2.5}}, 1},
      {9000, 9800, {{"cash_limit", 10000}, {"fame", 0}}, 40},
      // no limit
      {9000, 9800, Json::object(), 0},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(TDPlayer::fameForNewRecord(row.time, row.before, row.stage), row.fame)
        << row.time << " after " << row.before << " on " << row.stage.dump();
  }
}

TEST(Levels, FameForABetterMedal) {
  const Json plain = Json::object();
  const Json doubled = {{"fame", 2}};
  // The fame depends on the medal already held: the same medal 3 is worth 15, 8 or 3 after medal
  // 0, 1 or 2. An equal or worse result pays nothing, and neither does the unknown medal 7.
  EXPECT_EQ(TDPlayer::fameForMedal(3, 0, plain), 15);
  EXPECT_EQ(TDPlayer::fameForMedal(3, 1, plain), 8);
  EXPECT_EQ(TDPlayer::fameForMedal(3, 2, plain), 3);
  EXPECT_EQ(TDPlayer::fameForMedal(3, 3, plain), 0);
  EXPECT_EQ(TDPlayer::fameForMedal(1, 2, plain), 0);
  EXPECT_EQ(TDPlayer::fameForMedal(7, 0, plain), 0);
  EXPECT_EQ(TDPlayer::fameForMedal(2, 0, doubled), 16);
  EXPECT_EQ(TDPlayer::fameForMedal(1, 0, {{"fame", 1.5}}), 4);
  EXPECT_EQ(TDPlayer::fameMultiplierForCar("A1"), 1.0f);
}

// The coins and points are looked up, and positions outside the table get its last value. The
// experience is calculated and is lowest around position 7, so position 10 gives as much as
// position 4.
TEST(Levels, RallyPositionTables) {
  const struct {
    int position, stageCoins, rallyCoins, stageXp, rallyXp, points;
  } rows[] = {
      {0, 4, 6, 17, 29, 10},
      {1, 3, 5, 13, 23, 8},
      {2, 2, 4, 9, 17, 5},
      {3, 1, 3, 6, 13, 3},
      {4, 0, 2, 4, 9, 1},
      {5, 0, 2, 2, 7, 0},
      {6, 0, 1, 1, 5, 0},
      {7, 0, 1, 1, 5, 0},
      // beyond the table: the formulas go on
      {8, 0, 1, 1, 5, 0},
      {10, 0, 1, 4, 9, 0},
      // negative positions are "other" for the tables
      {-1, 0, 1, 22, 37, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.position);
    EXPECT_EQ(TDPlayer::coinsForStagePosition(row.position), row.stageCoins);
    EXPECT_EQ(TDPlayer::coinsForRallyPosition(row.position), row.rallyCoins);
    EXPECT_EQ(TDPlayer::xpForRallyStagePosition(row.position, Json::object()), row.stageXp);
    EXPECT_EQ(TDPlayer::xpForOverallRallyPosition(row.position), row.rallyXp);
    EXPECT_EQ(TDPlayer::pointsForPosition(row.position), row.points);
  }
  // The formula grows with the distance from the middle positions, so the extreme input has to
  // stop at INT_MAX instead of overflowing.
  EXPECT_EQ(TDPlayer::xpForOverallRallyPosition(INT_MIN), INT_MAX);
}

TEST_F(LevelsTest, APerkEndsAtItsExpiryAndHoldsOnlyForItsPlayer) {
  EXPECT_FALSE(player.isPerkActive("agent"));
  EXPECT_EQ(player.expiryDateForPerk("agent"), 0);
  player.setPerkActive("agent", now() + 60);
  EXPECT_EQ(world.postedCount(kGamePerksChangedNotification), 1);
  EXPECT_TRUE(player.isPerkActive("agent"));
  EXPECT_EQ(player.expiryDateForPerk("agent"), now() + 60);
  garage.settle();
  EXPECT_EQ(garage.saved()["kGameStateCareer"]["perks"]["agent"]["expiry"], now() + 60);

  world.now += 59;
  EXPECT_TRUE(player.isPerkActive("agent"));
  // The expiry is exclusive: at 59 seconds the perk still holds, at 60 it has ended.
  world.now += 1;  // the expiry itself
  EXPECT_FALSE(player.isPerkActive("agent"));

  // Moving the expiry on breaks the tag.
  player.career()["perks"]["agent"]["expiry"] = now() + 600;
  EXPECT_FALSE(player.isPerkActive("agent"));
  // The expiry is answered as stored, without checking the tag, so a date in the future does not
  // prove that the perk is active.
  EXPECT_EQ(player.expiryDateForPerk("agent"), now() + 600);
}

TEST_F(LevelsTest, APerkCopiedFromAnotherPlayersSaveIsInactive) {
  player.setPerkActive("manager", now() + 60);
  const Json entry = player.career()["perks"]["manager"];
  ASSERT_TRUE(player.isPerkActive("manager"));
  const std::optional<std::string> id = player.playerID();
  player.setPlayerID("another-player");
  EXPECT_FALSE(player.isPerkActive("manager"));
  player.setPerkActive("manager", now() + 60);
  // Perk and expiry are the same as before and only the player differs, so the new tag must differ
  // because of the player id.
  EXPECT_NE(player.career()["perks"]["manager"]["k"], entry["k"]);
  player.setPlayerID(id);
  // Putting the first entry back under the first id makes it valid again, since the tag depends on
  // nothing but perk, expiry and player.
  player.career()["perks"]["manager"] = entry;
  EXPECT_TRUE(player.isPerkActive("manager"));
  EXPECT_EQ(player.codeForPerkKey("manager", now() + 60),
            player.unlockCodeForEventKey("manager" + std::to_string(now() + 60) + *id));
}

TEST_F(LevelsTest, BothPerksAndTheActivePaintRaiseTheRewards) {
  garage.own("A1");
  ASSERT_TRUE(player.activateCar("A1"));
  const Json rewards = {{"cash", 100}, {"coins", 3}, {"xp", 10}, {"tokens", 2}};
  // Nothing active, default paint of 1.0: unchanged.
  EXPECT_EQ(player.applyPerksOnRewards(rewards), rewards);

  // Unlocking the paint also makes it active, so no separate call is needed for its multiplier to
  // count.
  player.unlockPaint("chrome", "A1");  // 1.5
  player.setPerkActive("agent", now() + 60);
  player.setPerkActive("manager", now() + 60);
  LogCapture log;
  const Json raised = player.applyPerksOnRewards(rewards);
  // Cash and coins are doubled and tokens are left alone. The xp gets a factor of 2 from the perks
  // and 1.5 from the paint: 10 * 2 * 1.5 = 30, as a real number.
  EXPECT_EQ(raised, Json({{"cash", 200}, {"coins", 6}, {"xp", 30.0}, {"tokens", 2}}));
  EXPECT_TRUE(raised["xp"].is_number_float());
  EXPECT_TRUE(log.contains("agent was active"));
  EXPECT_TRUE(log.contains("manager was active"));
  EXPECT_TRUE(log.contains("car paint multiplier: 1.50"));
  EXPECT_EQ(rewards["cash"], 100);

  // An xp of a real number counts its integer part.
  world.now += 60;
  // Both perks have just expired, so only the paint is left: 7.9 is cut to 7, and 7 * 1.5 = 10.5.
  // Cutting after the multiplication would give 11.
  EXPECT_EQ(player.applyPerksOnRewards({{"xp", 7.9}}), Json({{"xp", 10.5}}));
}

}  // namespace
