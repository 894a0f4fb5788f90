/*
 * Progress kept in a player's career data is written and then read back here: medals with their
 * times, stage and event unlocks, and milestones, plus the rewards worked out from them. Each
 * fixture test starts from a new profile, changes it through the saving methods or straight
 * through career(), and checks what the reading methods make of it. Event and milestone entries
 * depend on the player id, so the order of setting an id and saving an entry matters. The reward
 * test calls static functions only and needs no profile.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/player/td_player.h"
#include "common/utils/digest.h"
#include "tests/support/player_world.h"

namespace {

class PlayerProgressTest : public testing::Test {
 protected:
  void SetUp() override { player = &world.makePlayer(); }

  // The loop comes before the world because members are built in declaration order and the world
  // takes the loop in its constructor.
  ManualClockLoop loop;
  PlayerWorld world{loop};
  TDPlayer* player = nullptr;
};

TEST_F(PlayerProgressTest, MedalsReadAndCountByTheirTable) {
  struct Case {
    int stored;
    int read;
    // Names hasMedalForStageKey must accept for this stored value; it must reject every other
    // entry of names.
    std::vector<std::string> counts;
  };
  // "platinum" is in no case's counts, so it shows that an unknown name is refused even for -1,
  // which counts as all the known medals.
  const std::vector<std::string> names = {"bronze", "silver", "gold", "duel", "time_trial", "platinum"};
  const Case cases[] = {
      {0, 0, {}},
      {1, 1, {"bronze"}},
      {2, 2, {"bronze", "silver"}},
      {3, 3, {"bronze", "silver", "gold"}},
      // 4 and 5 read as no medal but count as gold and below.
      {4, 0, {"bronze", "silver", "gold"}},
      {5, 0, {"bronze", "silver", "gold"}},
      {6, 6, {"bronze", "silver", "gold", "duel"}},
      {7, 7, {"bronze", "silver", "gold", "duel", "time_trial"}},
      // Read unsigned, a negative medal counts as every medal.
      {-1, 0, {"bronze", "silver", "gold", "duel", "time_trial"}},
  };
  for (const auto& c : cases) {
    // The same stage key serves all cases, since each save replaces the medal of the one before.
    player->saveMedal(c.stored, 5000, "stage");
    EXPECT_EQ(player->getMedalForStageKey("stage"), c.read) << c.stored;
    for (const auto& name : names) {
      bool expected = std::find(c.counts.begin(), c.counts.end(), name) != c.counts.end();
      EXPECT_EQ(player->hasMedalForStageKey("stage", name), expected) << c.stored << " " << name;
    }
  }
  // No record: no time, no medal.
  EXPECT_EQ(player->getRecordForStageKey("none"), 0);
  EXPECT_EQ(player->getMedalForStageKey("none"), 0);
  EXPECT_FALSE(player->hasMedalForStageKey("none", "bronze"));
}

// A record is an array of time, medal and then challenge entries. The second save is both slower
// and lower, yet [4000,3,[0,2]] becomes [4500,1,[0,2]]: only the first two places change, and
// comparing with the old result is left to the caller.
TEST_F(PlayerProgressTest, SavingAMedalOverwritesWithoutComparingAndKeepsTheChallenges) {
  player->saveMedal(3, 4000, "stage");
  // Appending works because the first saveMedal has already made the array with its time and medal
  // in front.
  player->career()["records"]["stage"].push_back(Json::array({0, 2}));
  player->saveMedal(1, 4500, "stage");
  EXPECT_EQ(player->getRecordForStageKey("stage"), 4500);
  EXPECT_EQ(player->getMedalForStageKey("stage"), 1);
  EXPECT_EQ(player->career()["records"]["stage"], Json::parse("[4500,1,[0,2]]"));
  EXPECT_TRUE(world.shell->calls.empty()) << "saving a medal asks for no save";
}

TEST_F(PlayerProgressTest, StagesUnlockByListAndByTheirRequirements) {
  player->saveStageUnlock("stage-1");
  player->saveStageUnlock("stage-1");
  // Unlocking twice leaves two equal entries, as the list is not checked for duplicates; the
  // lookup needs just one.
  EXPECT_EQ(player->career()["stlock"], Json::parse(R"(["stage-1","stage-1"])"));
  EXPECT_TRUE(player->isStageUnlocked("stage-1"));
  EXPECT_FALSE(player->isStageUnlocked("stage-2"));

  // Both stage entries must hold a medal, while the level entry holds nothing back: only medals
  // are saved between the refusals and the final yes.
  Json stage = Json::parse(R"({"requirements": [{"type": "level", "level": 9},
                                                {"type": "stage", "stage_key": "stage-a"},
                                                {"type": "stage", "stage_key": "stage-b"}]})");
  EXPECT_FALSE(player->shouldStageUnlock(stage));
  player->saveMedal(1, 100, "stage-a");
  EXPECT_FALSE(player->shouldStageUnlock(stage));
  player->saveMedal(6, 100, "stage-b");
  EXPECT_TRUE(player->shouldStageUnlock(stage));
  // A stage without a requirements list has nothing left to meet, so it unlocks.
  EXPECT_TRUE(player->shouldStageUnlock(Json::object()));
}

TEST_F(PlayerProgressTest, TagsAreSaltedDigestsOfThePlayerIdAndTheKey) {
  // A fixed id makes the digest repeatable, so the expected tag can be computed independently
  // below.
  player->setPlayerID("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
  std::string tag = player->unlockCodeForEventKey("event-1");
  // The tag is characters 4 to 15 of the 32 hex digits of the MD5. Salt, id and key are joined in
  // that order without separators; another order would give other tags and void the stored ones.
  EXPECT_EQ(tag, utils_md5_hex(std::string(kTestTagSalt) + "E621E1F8-C36C-495A-93FC-0C247A3E6E5F" + "event-1")
                     .substr(4, 12));
  EXPECT_EQ(tag.size(), 12u);
  EXPECT_EQ(tag.find_first_not_of("0123456789abcdef"), std::string::npos);
}

TEST_F(PlayerProgressTest, ANewPlayerIdInvalidatesEveryTag) {
  player->saveEventUnlock("event-1");
  player->saveEventUnlock("event-2");
  player->saveCareerMilestone("gotFunds");
  // A repeated milestone keeps a single entry, unlike a repeated stage unlock.
  player->saveCareerMilestone("gotFunds");
  EXPECT_EQ(player->career()["milestones"].size(), 1u);
  EXPECT_TRUE(player->isEventUnlocked("event-1"));
  EXPECT_TRUE(player->hasCareerMilestone("gotFunds"));
  EXPECT_FALSE(player->isEventUnlocked("event-3"));

  // The stored tags were made with the old id, so none matches the one now computed for the same
  // key.
  player->setPlayerID(TDPlayer::generatePlayerId());
  EXPECT_FALSE(player->isEventUnlocked("event-1"));
  EXPECT_FALSE(player->isEventUnlocked("event-2"));
  EXPECT_FALSE(player->hasCareerMilestone("gotFunds"));
  // The entries stay; unlocking again writes a tag that counts.
  EXPECT_EQ(player->career()["evlock"].size(), 2u);
  player->saveEventUnlock("event-1");
  EXPECT_TRUE(player->isEventUnlocked("event-1"));
}

TEST_F(PlayerProgressTest, DictionariesOfAnotherShapeReadAsEmptyAndAreReplacedByWriters) {
  // Each value has the wrong JSON type for its key: records is an array, stlock an object, evlock
  // a string and milestones a number. The "a" inside stlock must not count as an unlock just
  // because the name is there.
  player->career() = Json::parse(R"({"records": [1], "stlock": {"a": 1}, "evlock": "x", "milestones": 3})");
  EXPECT_EQ(player->getRecordForStageKey("stage"), 0);
  EXPECT_FALSE(player->isStageUnlocked("a"));
  EXPECT_FALSE(player->isEventUnlocked("x"));
  EXPECT_FALSE(player->hasCareerMilestone("gotFunds"));
  player->saveMedal(2, 300, "stage");
  player->saveStageUnlock("a");
  player->saveEventUnlock("x");
  player->saveCareerMilestone("gotFunds");
  EXPECT_EQ(player->getMedalForStageKey("stage"), 2);
  EXPECT_TRUE(player->isStageUnlocked("a"));
  EXPECT_TRUE(player->isEventUnlocked("x"));
  EXPECT_TRUE(player->hasCareerMilestone("gotFunds"));
}

TEST(PlayerRewards, CashForTimeRecordsAndMedals) {
  const Json stage = {{"cash_limit", 9000}, {"cash_for_medals", 250}};
  struct TimeCase {
    int time;
    int cash;
  };
  // The rows fit whole 300s of the time multiplied by a fifth of what is left to the limit: 6000
  // gives 20 and (9000 - 6000) / 5 = 600, so 12000. A time below 300 therefore pays nothing,
  // however far under the limit it is.
  const TimeCase times[] = {
      {6000, 12000},  // k = 20, 20 x 600
      {9000, 0},      // at the limit
      {9500, 0},      // above it
      {299, 0},       // k = 0
      {300, 1740},    // k = 1, 1 x 1740
  };
  for (const auto& c : times) EXPECT_EQ(TDPlayer::cashForTime(c.time, stage), c.cash) << c.time;
  // The product lies far below the int range, so the result stops at INT_MIN instead of wrapping
  // round.
  EXPECT_EQ(TDPlayer::cashForTime(INT_MIN, {{"cash_limit", INT_MAX}}), INT_MIN);

  struct RecordCase {
    int record;
    int before;
    int cash;
  };
  // A better time pays a sixth of the gain plus 10: 1000 - 700 = 300 gives 50 + 10 = 60. In the
  // last row 2147483647 / 6 is 357913941 and a fraction, which is dropped.
  const RecordCase records[] = {
      {994, 1000, 11},  // 6 x 1/6 rounds up to 1, plus 10
      {700, 1000, 60},  // three seconds better
      {1000, 1000, 0},  // not better
      {1100, 1000, 0},  // slower
      {500, 0, 0},      // no previous record
      {0, INT_MAX, 357913951},
  };
  for (const auto& c : records) {
    EXPECT_EQ(TDPlayer::cashForNewRecord(c.record, c.before), c.cash) << c.record << " after " << c.before;
  }

  struct MedalCase {
    int medal;
    int before;
    int cash;
    int coins;
  };
  // Pay goes by the steps climbed: from 1 to 3 is two steps, so 2 x 250 cash and 2 coins. An equal
  // or lower medal pays nothing.
  const MedalCase medals[] = {
      {3, 1, 500, 2},
      {1, 0, 250, 1},
      {2, 2, 0, 0},
      {1, 3, 0, 0},
      // Duels and time trials earn nothing here.
      {6, 0, 0, 0},
      {7, 3, 0, 0},
  };
  for (const auto& c : medals) {
    EXPECT_EQ(TDPlayer::cashForNewMedal(c.medal, c.before, stage), c.cash)
        << c.medal << " after " << c.before;
    EXPECT_EQ(TDPlayer::coinsForNewMedal(c.medal, c.before), c.coins) << c.medal << " after " << c.before;
  }
  // Both the step count and the product exceed an int here, and the result is held at INT_MAX.
  EXPECT_EQ(TDPlayer::cashForNewMedal(INT_MAX, INT_MIN, {{"cash_for_medals", INT_MAX}}), INT_MAX);
}

}  // namespace
