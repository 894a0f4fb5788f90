/*
 * Checks what the player tracks between and during launches: session length and races, counted
 * launches, activity counters, tips, blocked tracks and the developer flag. The tests set the
 * clock by hand through world.now and call the player directly. Career changes are saved through
 * the loop, so settle must run before savedCareer shows them, while the player's own getters show
 * them at once.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>

#include "app/player/td_player.h"
#include "tests/support/log_capture.h"
#include "tests/support/player_world.h"

namespace {

// Holds the loop and the world but no player: each test makes its own, so the session starts at
// that moment's clock.
class TDPlayerSessionTest : public testing::Test {
 protected:
  // Runs the saves queued so far.
  void settle() { loop.advance(0.0); }
  // Without a stored career this gives an empty object, so a test that looks too early sees
  // missing values.
  Json savedCareer() { return world.storedRecord(*world.settings).value("kGameStateCareer", Json::object()); }
  int analyticsLaunches() const { return world.shell->count("registerEventCategory"); }

  // Must stay before world, which is constructed with it.
  ManualClockLoop loop;
  PlayerWorld world{loop};
};

TEST_F(TDPlayerSessionTest, SessionLengthIsTheWholeSecondsSinceCreation) {
  TDPlayer& player = world.makePlayer();
  LogCapture log;
  // The fraction is cut off, not rounded: 90.7 seconds give 90, while the log keeps the exact
  // value.
  world.now += 90.7;
  EXPECT_EQ(player.getSessionLength(), 90);
  EXPECT_TRUE(log.contains("session length: 90.7"));
  player.addSessionRace();
  player.addSessionRace();
  EXPECT_EQ(player.getSessionRaceCount(), 2);
  player.resetSession();
  EXPECT_EQ(player.getSessionRaceCount(), 0);
  EXPECT_EQ(player.getSessionLength(), 0);
}

// The limit is 900 seconds from the last recorded launch, and a launch inside it leaves that time
// alone. So 600 seconds change nothing, and 301 more make 901 and count.
TEST_F(TDPlayerSessionTest, LaunchesCountOnlyMoreThanFifteenMinutesApart) {
  TDPlayer& player = world.makePlayer();
  // The first launch ever counts, the second only records its time.
  player.markRetentionLaunch();
  settle();
  EXPECT_EQ(savedCareer()["retention"], (Json{{"count", 1}}));
  player.markRetentionLaunch();
  settle();
  const Json first = savedCareer()["retention"];
  EXPECT_EQ(first, (Json{{"count", 1}, {"last", static_cast<int64_t>(world.now)}}));
  // Neither of the first two launches is reported to analytics, not even the one that was counted.
  EXPECT_EQ(analyticsLaunches(), 0);

  // Ten minutes on: nothing changes and nothing is saved.
  world.settings->removeObjectForKey(kPlayerSaveTextKey);
  world.now += 600;
  player.markRetentionLaunch();
  settle();
  EXPECT_FALSE(world.settings->hasKey(kPlayerSaveTextKey));
  EXPECT_EQ(player.getRetentionTotal(), 1);

  // Fifteen minutes and one second after the counted launch: counted, told and saved.
  world.now += 301;
  player.markRetentionLaunch();
  settle();
  EXPECT_EQ(player.getRetentionTotal(), 2);
  EXPECT_EQ(savedCareer()["retention"], (Json{{"count", 2}, {"last", static_cast<int64_t>(world.now)}}));
  ASSERT_EQ(analyticsLaunches(), 1);
  EXPECT_NE(std::find(world.shell->calls.begin(), world.shell->calls.end(),
                      R"(registerEventCategory(["gameplay","app_launch",null]))"),
            world.shell->calls.end());
}

// Launches are compared by their distance in time, whichever comes first. If only later times
// counted, the year ahead would block each launch until the clock caught up.
TEST_F(TDPlayerSessionTest, AClockMovingBackwardFreezesNoCountAndGivesNoNegativeLength) {
  TDPlayer& player = world.makePlayer();
  player.markRetentionLaunch();
  player.markRetentionLaunch();
  ASSERT_EQ(player.getRetentionTotal(), 1);
  // One launch with the clock a year ahead, then the clock is put right: daily launches count on.
  constexpr double kDay = 86400.0;
  world.now += 365 * kDay;
  player.markRetentionLaunch();
  EXPECT_EQ(player.getRetentionTotal(), 2);
  world.now -= 365 * kDay;
  // On day 1 the clock is 364 days before the recorded launch, which is far enough to count and to
  // record the new time. Thirty such days on top of 2 give 32.
  for (int day = 1; day <= 30; ++day) {
    world.now += kDay;
    player.markRetentionLaunch();
  }
  EXPECT_EQ(player.getRetentionTotal(), 32);
  // A launch ten minutes "before" the last counted one is as near to it as one ten minutes after.
  world.now -= 600;
  player.markRetentionLaunch();
  EXPECT_EQ(player.getRetentionTotal(), 32);
  settle();
  EXPECT_EQ(savedCareer()["retention"]["count"], 32);

  // The session: ten seconds in, the clock goes back an hour.
  player.resetSession();
  world.now += 10.0;
  EXPECT_EQ(player.getSessionLength(), 10);
  world.now -= 3600.0;
  // This read also matters for the next one: it finds the clock behind the session's start and
  // begins again from there. By the old start, 30 seconds later would still give -3560.
  EXPECT_EQ(player.getSessionLength(), 0);
  world.now += 30.0;
  EXPECT_EQ(player.getSessionLength(), 30);
}

TEST_F(TDPlayerSessionTest, AnOlderLaunchListIsMigrated) {
  TDPlayer& player = world.makePlayer();
  // The last launch is 10 seconds old, so this one adds nothing and the 8 comes from the old data
  // alone: 5 from count and 3 for unique.
  player.career()["retention"] = {{"count", 5},      {"unique", {1, 2, 3}},
                                  {"streak", 2},     {"history", Json::array()},
                                  {"progress", 0.5}, {"last", static_cast<int64_t>(world.now) - 10}};
  player.markRetentionLaunch();
  settle();
  const Json retention = savedCareer()["retention"];
  EXPECT_EQ(retention["count"], 8);
  for (const char* gone : {"unique", "streak", "history", "progress"})
    EXPECT_FALSE(retention.contains(gone)) << gone;
}

// A counter appears in the save with its first count, so after one event start the object holds
// evst alone. Event starts are kept by event key, the others are plain numbers.
TEST_F(TDPlayerSessionTest, CountersStartAtZeroAndEachCountIsSaved) {
  TDPlayer& player = world.makePlayer();
  EXPECT_EQ(player.getEventStartsCount("E7"), 0);
  player.countEventStart("E7");
  settle();
  EXPECT_EQ(savedCareer()["counters"], (Json{{"evst", {{"E7", 1}}}}));
  player.countEventStart("E7");
  player.countRallyCompleted();
  player.countTrackCreated();
  player.countTrackCreated();
  player.countTrackPublished();
  settle();
  EXPECT_EQ(savedCareer()["counters"], (Json{{"evst", {{"E7", 2}}}, {"evco", 1}, {"trc", 2}, {"tpub", 1}}));
  EXPECT_EQ(player.getEventStartsCount("E7"), 2);
  EXPECT_EQ(player.getRalliesCompletedCount(), 1);
  EXPECT_EQ(player.getTracksCreatedCount(), 2);
  EXPECT_EQ(player.getTracksPublishedCount(), 1);
  // A counter of another shape counts from 0.
  player.career()["counters"] = {{"evst", "broken"}, {"evco", "x"}};
  player.countEventStart("E1");
  player.countRallyCompleted();
  EXPECT_EQ(player.getEventStartsCount("E1"), 1);
  EXPECT_EQ(player.getRalliesCompletedCount(), 1);
}

// Only neighbours are compared, so a tip may come back later. The first one is held against null
// and passes.
TEST_F(TDPlayerSessionTest, TipsNeverRepeatTwiceInARow) {
  TDPlayer& player = world.makePlayer();
  Json last;
  for (int i = 0; i < 100; ++i) {
    Json tip = player.getTip();
    EXPECT_TRUE(tip.contains("npc") && tip.contains("message"));
    EXPECT_NE(tip, last) << "call " << i;
    last = tip;
  }
}

// Nothing blocked reads as null and not as an empty list; the reset brings that state back by
// removing the key.
TEST_F(TDPlayerSessionTest, ABlockedTrackIsStoredOnceAndTheDeveloperFlagIsASetting) {
  TDPlayer& player = world.makePlayer();
  EXPECT_TRUE(player.getBlockedTracks().is_null());
  player.blockTrackId("4711");
  player.blockTrackId("4711");
  player.blockTrackId("12");
  EXPECT_EQ(world.settings->objectForKey("kTorvandaBT"), (Json{"4711", "12"}));
  EXPECT_TRUE(player.isTrackBlocked("12"));
  EXPECT_FALSE(player.isTrackBlocked("1"));
  // A number stored by an older version compares as its text.
  world.settings->setObject(Json{4711}, "kTorvandaBT");
  player.blockTrackId("4711");
  EXPECT_EQ(world.settings->objectForKey("kTorvandaBT"), (Json{4711}));
  player.resetBlockedTracks();
  EXPECT_FALSE(world.settings->hasKey("kTorvandaBT"));

  EXPECT_FALSE(player.isDeveloper());
  // The flag is read from the settings when asked for, so the same player sees the change at once.
  world.settings->setBool(true, "developer_mode");
  EXPECT_TRUE(player.isDeveloper());
}

}  // namespace
