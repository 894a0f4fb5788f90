// Stage challenges: completion in the stage records, the season lists kept in the settings (read as
// outside input) and the words of each challenge type.
#include <gtest/gtest.h>

#include <cctype>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/player/career_challenges.h"
#include "app/player/td_career.h"
#include "app/player/td_player.h"
#include "tests/support/challenge_career.h"
#include "tests/support/log_capture.h"
#include "tests/support/player_world.h"

namespace {

// Gives each test a player over a small career. Events start to offer challenges once unlocked, so
// most tests call unlock() first and then read the lists through the player or, with stored(),
// straight from the settings.
class ChallengesTest : public testing::Test {
 protected:
  void settle() { loop.advance(0.0); }
  // Bypasses the player and reads the raw list, to check what was really written.
  Json stored(int season) {
    return world.settings->arrayForKey("challenges_season_" + std::to_string(season));
  }
  // Unlocks the events one after another and runs the queued work once at the end, so nothing is
  // left pending when the test goes on.
  void unlock(std::initializer_list<const char*> events) {
    for (const char* event : events) player.saveEventUnlock(event);
    settle();
  }

  // Each member is built from the one before it: loop, world, career, then the reference to the
  // player that the career owns or hands out. Reordering them would use a member before it exists.
  ManualClockLoop loop;
  PlayerWorld world{loop};
  ChallengeCareer fixture{world, 4};
  TDPlayer& player = fixture.player();
};

TEST_F(ChallengesTest, CompletionGrowsTheStageRecordOnceForEachIndex) {
  player.career()["records"] = {{"A1", {500, 2}}};
  EXPECT_FALSE(player.isChallengeCompleted(0, "A1"));
  EXPECT_FALSE(player.isChallengeCompleted(1, "A1"));

  player.setChallengeCompleted(1, "A1", false);
  // The first completion adds a third element to the record, the list of completed indexes; later
  // ones are appended in the order they happen, so 1 then 0 gives {1, 0}, not a sorted list.
  EXPECT_EQ(player.career()["records"]["A1"], (Json{500, 2, {1}}));
  player.setChallengeCompleted(0, "A1", false);
  EXPECT_EQ(player.career()["records"]["A1"], (Json{500, 2, {1, 0}}));
  EXPECT_TRUE(player.isChallengeCompleted(0, "A1"));
  EXPECT_EQ(world.postedCount("kGameChallengeCompletedNotification"), 2);

  // Again: nothing changes, posts or saves, even asked to save.
  settle();
  // The saved text is removed first, so if it is there again after settle(), the repeated call
  // must have saved.
  world.settings->removeObjectForKey(kPlayerSaveTextKey);
  player.setChallengeCompleted(1, "A1", true);
  settle();
  EXPECT_EQ(player.career()["records"]["A1"], (Json{500, 2, {1, 0}}));
  EXPECT_EQ(world.postedCount("kGameChallengeCompletedNotification"), 2);
  EXPECT_FALSE(world.settings->hasKey(kPlayerSaveTextKey));
}

TEST_F(ChallengesTest, WithoutRecordsNothingIsStoredOrPosted) {
  // A career without "records" must stay that way: the call neither creates the object nor posts.
  player.career().erase("records");
  player.setChallengeCompleted(1, "A1", false);
  EXPECT_FALSE(player.career().contains("records"));
  EXPECT_EQ(world.postedCount("kGameChallengeCompletedNotification"), 0);
  // Records but none for the stage: still told.
  player.career()["records"] = Json::object();
  player.setChallengeCompleted(1, "A1", false);
  // The notification goes out although nothing was stored, so a listener cannot take it as proof
  // of a record.
  EXPECT_EQ(player.career()["records"], Json::object());
  EXPECT_EQ(world.postedCount("kGameChallengeCompletedNotification"), 1);
}

TEST_F(ChallengesTest, AStageWithoutThreeChallengesOffersNone) {
  LogCapture log;
  // Two challenges where three are required: the whole stage is dropped with a log line, not
  // offered in part.
  const Json stage = {{"stage_key", "X"}, {"challenges", {{{"type", "live"}}, {{"type", "live"}}}}};
  EXPECT_EQ(filtered_challenges_for_stage(stage), Json::array());
  EXPECT_TRUE(log.contains("!stage nema 3 povinne challenge!"));
}

TEST_F(ChallengesTest, TwelveOpenChallengesOfThreeEventsComeBackShuffled) {
  unlock({"A", "B", "C"});
  // Twelve items need eleven draws to shuffle, since the last one left has no choice.
  fixture.random.numbers = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  const Json found = player.getIncompleteChallengesInSeason(0, 12);
  ASSERT_EQ(found.size(), 12u);
  // Drawing 0 every time rotates the collected order by one: A1's first challenge comes last.
  std::set<std::string> stages;
  for (const Json& challenge : found) stages.insert(challenge["stage_key"].get<std::string>());
  // Three events are unlocked, yet the stages of A alone fill the request: 4 stages with 3
  // challenges each make 12.
  EXPECT_EQ(stages, (std::set<std::string>{"A1", "A2", "A3", "A4"}));
  EXPECT_EQ(found[11]["stage_key"], "A1");
  EXPECT_EQ(found[11]["index"], 0);
  EXPECT_EQ(found[0]["stage_key"], "A1");
  EXPECT_EQ(found[0]["index"], 1);
  EXPECT_EQ(found[10]["stage_key"], "A4");
  EXPECT_EQ(found[10]["index"], 2);
  // A season with nothing to offer gives an empty array rather than null, so callers can loop over
  // it.
  EXPECT_EQ(player.getIncompleteChallengesInSeason(7, 12), Json::array());
}

TEST_F(ChallengesTest, AnEmptySeasonListIsFilledWithThreeRecords) {
  unlock({"A", "B", "C"});
  const Json list = player.loadChallengesForSeason(0);
  ASSERT_EQ(list.size(), 3u);
  for (const Json& challenge : list) {
    EXPECT_EQ(challenge["season"], 0);
    // Comparing the two conditions checks both directions: a "time" record has an opponent, and a
    // record of another type has none.
    EXPECT_EQ(challenge.contains("opponent"), challenge["type"] == "time") << challenge.dump();
    if (challenge["type"] == "time") {
      EXPECT_TRUE(challenge["opponent"].is_object());
    }
  }
  // The filled list is also written back, so the next load finds these records instead of drawing
  // new ones.
  EXPECT_EQ(stored(0), list);
}

TEST_F(ChallengesTest, StoredListsKeepTheirOpenRecordsAndTopUpToThree) {
  unlock({"A"});
  const Json a = {{"stage_key", "A2"}, {"event_key", "A"}, {"index", 1}, {"season", 0}, {"type", "speed"}};
  const Json b = {{"stage_key", "A3"}, {"event_key", "A"}, {"index", 2}, {"season", 0}, {"type", "medal"}};
  const Json c = {{"stage_key", "A4"}, {"event_key", "A"}, {"index", 0}, {"season", 0}, {"type", "time"}};
  world.settings->setObject(Json{a, b, c}, "challenges_season_0");
  // Three open records are already enough, so they come back unchanged and in their order.
  EXPECT_EQ(player.loadChallengesForSeason(0), (Json{a, b, c}));

  // Two open ones get the first candidate...
  world.settings->setObject(Json{a, b}, "challenges_season_0");
  // Eleven zeros again make the shuffle predictable: the twelve challenges of event A rotate by
  // one and A1 index 1 comes first.
  fixture.random.numbers = std::vector<uint32_t>(11, 0);
  const Json topped = player.loadChallengesForSeason(0);
  ASSERT_EQ(topped.size(), 3u);
  EXPECT_EQ(topped[2]["season"], 0);
  // ...unless it is already among them: the first candidate drawing zeros is A1 index 1.
  const Json same = {{"stage_key", "A1"}, {"event_key", "A"}, {"index", 1}, {"season", 0}};
  world.settings->setObject(Json{a, same}, "challenges_season_0");
  // The earlier load used up the numbers, so the source is reset before it gets the same eleven
  // zeros.
  fixture.random = {};
  fixture.random.numbers = std::vector<uint32_t>(11, 0);
  // The list stays at two: a candidate that is already present is not replaced by the next one in
  // this load.
  EXPECT_EQ(player.loadChallengesForSeason(0), (Json{a, same}));

  // Completed ones drop out.
  player.career()["records"] = {{"A2", {500, 1, {1}}}};
  const Json left = player.loadChallengesForSeason(0);
  // Only the absence of a is checked, because the numbers are used up and the record that takes
  // its place is not fixed.
  EXPECT_FALSE(TDPlayer::isChallengeInArray(a, left));
}

TEST_F(ChallengesTest, MarkingWithAClearFlagStopsAtARecordWithoutNew) {
  unlock({"A"});
  const Json a = {{"stage_key", "A2"}, {"event_key", "A"}, {"index", 1}, {"season", 0}};
  const Json b = {{"stage_key", "A3"}, {"event_key", "A"}, {"index", 2}, {"season", 0}, {"new", true}};
  const Json c = {{"stage_key", "A4"}, {"event_key", "A"}, {"index", 0}, {"season", 0}, {"new", true}};
  world.settings->setObject(Json{a, b, c}, "challenges_season_0");
  // Record a has no "new", so clearing it changes nothing, and the flags of b and c stay as well.
  player.markChallengeAsNew(a, false);
  EXPECT_EQ(stored(0), (Json{a, b, c}));
  player.markChallengeAsNew(b, false);
  // Clearing removes the key instead of storing false, so its presence is what marks a record as
  // new.
  EXPECT_FALSE(stored(0)[1].contains("new"));
  player.markChallengeAsNew(a, true);
  EXPECT_EQ(stored(0)[0]["new"], true);
}

TEST_F(ChallengesTest, DamagedSettingsRecordsAreSkippedWithALogLine) {
  unlock({"A"});
  const Json good = {{"stage_key", "A2"}, {"event_key", "A"}, {"index", 1}, {"season", 0}};
  // Each row breaks one thing: the season, the index, the stage or event key, or the record not
  // being an object at all.
  const Json cases = {
      {{"stage_key", "A3"}, {"event_key", "A"}, {"index", 1}, {"season", 9}},
      // The season must be the list's own.
      {{"stage_key", "A3"}, {"event_key", "A"}, {"index", 1}, {"season", 3}},
      {{"stage_key", "A3"}, {"event_key", "A"}, {"index", 1}, {"season", "0"}},
      {{"stage_key", "A3"}, {"event_key", "A"}, {"index", 1}},
      {{"stage_key", "A3"}, {"event_key", "A"}, {"index", 7}, {"season", 0}},
      {{"stage_key", "A3"}, {"event_key", "A"}, {"index", "1"}, {"season", 0}},
      {{"stage_key", "GONE"}, {"event_key", "A"}, {"index", 1}, {"season", 0}},
      {{"stage_key", "A3"}, {"event_key", "NOPE"}, {"index", 1}, {"season", 0}},
      "A3",
      42,
  };
  for (const Json& bad : cases) {
    LogCapture log;
    // The bad record comes first, so finding the good one afterwards proves that reading goes on
    // past the damage.
    world.settings->setObject(Json{bad, good, good}, "challenges_season_0");
    fixture.random = {};
    const Json list = player.loadChallengesForSeason(0);
    EXPECT_TRUE(log.contains("skipping a stored record")) << bad.dump();
    // Only rows with stage A3 and index 1 are checked for absence. is_object() must come before
    // the lookups, as two rows are a string and a number; an object row needs both "index" and
    // "stage_key", because [] on a const object requires the key to exist.
    EXPECT_FALSE(TDPlayer::isChallengeInArray(bad, list) && bad.is_object() && bad["index"] == 1 &&
                 bad["stage_key"] == "A3")
        << bad.dump();
    EXPECT_TRUE(TDPlayer::isChallengeInArray(good, list));
  }
  // An object where a list belongs counts as an empty list and is filled up to three.
  world.settings->setObject(Json::object({{"not", "a list"}}), "challenges_season_0");
  EXPECT_EQ(player.loadChallengesForSeason(0).size(), 3u);
  // There is no list for season 12; the call only has to return without harm.
  player.markChallengeAsNew({{"stage_key", "A2"}, {"index", 1}, {"season", 12}}, true);
  EXPECT_EQ(player.loadChallengesForSeason(-1), Json::array());
}

TEST_F(ChallengesTest, SeasonListsSurviveARestart) {
  unlock({"A", "B"});
  const Json list = player.loadChallengesForSeason(0);
  world.settings->synchronize();
  // A second settings object on the same file stands for the restart, so synchronize() must have
  // written the list by now.
  UserDefaults reread(world.settingsPath(), loop);
  EXPECT_EQ(reread.arrayForKey("challenges_season_0"), list);
}

// One call of text_for_challenge with its expected words. withStage chooses between the A1 stage
// and a null pointer, and an empty text means that the type has no wording.
struct TextCase {
  Json challenge;
  bool withStage;
  std::optional<std::string> mission;
  bool isSelf;
  bool addStage;
  std::optional<std::string> text;
};

TEST_F(ChallengesTest, EveryTypeIsWorded) {
  TDCareer& career = fixture.career();
  // Takes whichever opponent comes first in the catalogue, so the expected texts follow the
  // fixture instead of fixed names.
  const std::string opponentKey = career.opponents().begin().key();
  const std::string firstName = career.opponents().begin().value()["first_name"];
  std::string upperName = firstName;
  // The cast to unsigned char is needed because toupper is undefined for negative values, which a
  // plain char may hold.
  for (char& c : upperName) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  Json& event = career.events()["A"];
  // Only "duel" names an opponent from the catalogue. The medal rows use this: silver in "boss" is
  // worded with the driver's name, while gold in "duel" keeps the plain text although it has a
  // driver too.
  event["missions"] = {{"boss", {{"npc", "manager"}}}, {"duel", {{"npc", opponentKey}}}};
  event["stages"]["A1"]["target_times"] = {{"silver", {{"driver", opponentKey}}},
                                           {"gold", {{"driver", opponentKey}}}};
  // A reference into the career's own event, so it sees the target times set just above.
  const Json& stage = event["stages"]["A1"];
  const Json opponent = {{"first_name", "Ana"}};
  // Times are in hundredths of a second: 6000 is 60 seconds, shown as 01:00.00. The speed rows
  // show that the stage is named only if it is passed and addStage is set; isSelf then chooses
  // "this stage" over "DUNE A1".
  const std::vector<TextCase> cases = {
      {{{"type", "time"}, {"value", 6000}, {"opponent", opponent}},
       false,
       {},
       false,
       true,
       "Beat Ana's time 01:00.00"},
      {{{"type", "time"}, {"value", 6000}}, false, {}, false, true, "Beat 01:00.00 with any car"},
      {{{"type", "speed"}, {"value", 120}}, false, {}, false, true, "Top speed at least 120 kph"},
      {{{"type", "speed"}, {"value", 120}, {"stage_key", "A1"}},
       true,
       {},
       true,
       true,
       "Top speed at least 120 kph on this stage"},
      {{{"type", "speed"}, {"value", 120}, {"stage_key", "A1"}},
       true,
       {},
       false,
       true,
       "Top speed at least 120 kph on DUNE A1"},
      {{{"type", "speed"}, {"value", 120}, {"stage_key", "A1"}},
       true,
       {},
       true,
       false,
       "Top speed at least 120 kph"},
      {{{"type", "speed"}, {"value", 120}, {"stage_key", "A1"}},
       false,
       {},
       true,
       true,
       "Top speed at least 120 kph"},
      {{{"type", "time_clean"}, {"value", 6000}}, false, {}, false, true, "Beat 01:00.00 with no damage"},
      {{{"type", "time_rating"}, {"value", 6000}, {"int_param", 300}},
       false,
       {},
       false,
       true,
       "Beat 01:00.00 with car max 300"},
      {{{"type", "medal"}, {"value", 1}}, true, "boss", false, true, "Get BRONZE medal"},
      {{{"type", "medal"}, {"value", 2}}, true, "boss", false, true, "Beat " + firstName + "'s time"},
      {{{"type", "medal"}, {"value", 3}}, true, "duel", false, true, "Get GOLD medal"},
      {{{"type", "medal"}, {"value", 2}}, false, {}, false, true, "Get SILVER medal"},
      {{{"type", "rival_diff"}}, true, {}, false, true, "Beat rival on DUNE A1"},
      {{{"type", "live"}}, false, {}, false, true, "Beat live opponent"},
      {{{"type", "medal_count"}, {"value", 9}}, false, {}, false, true, "Collect at least 9 medals total"},
      {{{"type", "medal_min"}, {"value", 2}}, false, {}, false, true, "At least SILVER medal on each stage"},
      {{{"type", "beat_duel"}}, true, "duel", false, true, "Beat " + upperName},
      {{{"type", "car_paint"}}, true, {}, false, true, std::nullopt},
  };
  for (const TextCase& c : cases)
    EXPECT_EQ(text_for_challenge(career, c.challenge, c.withStage ? &stage : nullptr, c.mission, c.isSelf,
                                 c.addStage),
              c.text)
        << c.challenge.dump();
}

}  // namespace
