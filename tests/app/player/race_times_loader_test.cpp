/*
 * Drives a RaceTimesLoader against the tests' own server and checks what it asks for, what it
 * keeps per track and what it posts. A test puts times or scripted answers on the server, starts a
 * load, spins until neither kind of load is running, then reads the requests, the stored lists and
 * the posted notifications. The stored lists live in the loader, so a second load within one test
 * depends on what the first one left behind.
 */
#include "app/player/race_times_loader.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/player/td_player.h"
#include "tests/support/online_player.h"

namespace {

class RaceTimesLoaderTest : public OnlinePlayerTest {
 protected:
  void SetUp() override {
    OnlinePlayerTest::SetUp();
    // The base set-up has to run first, because the loader is built from the world's client and
    // center. The clock is a constant, so nothing taken from it varies between runs.
    loader = std::make_unique<RaceTimesLoader>(*world->client, world->center, [] { return 1700000000.0; });
  }
  void TearDown() override {
    // The loader goes first, while the client and center it was built on still exist.
    loader.reset();
    OnlinePlayerTest::TearDown();
  }
  // Signs in with one registered friend, "hF".
  void signInWithFriend() {
    signIn("1001");
    // The outer key "hF" is the id that requests and server entries carry; the inner "F" is not
    // the one sent.
    player->facebook_friends_registered() = {{"hF", {{"facebook_id", "F"}}}};
  }
  void settleLoads() {
    // The two lists come from separate requests that may end in either order, so both flags must
    // clear before a test reads any result.
    EXPECT_TRUE(spinUntil([&] { return !loader->isLoadingLive() && !loader->isLoadingFriends(); }));
  }
  static Json timesOf(const Json& list) {
    Json out = Json::array();
    for (const Json& entry : list) out.push_back(entry["time"]);
    return out;
  }

  std::unique_ptr<RaceTimesLoader> loader;
};

TEST_F(RaceTimesLoaderTest, SignedOutOnlyLiveTimesAreAskedOnEveryLoadAndStoredSorted) {
  // Added out of order, so the ascending list expected below cannot simply be the order of adding.
  for (int time : {300, 120, 200}) server.addTime("41", {{"time", time}, {"alias", "a"}});
  loader->loadTimesForTrack("41", 0);
  EXPECT_TRUE(loader->isLoadingLive());
  EXPECT_FALSE(loader->isLoadingFriends());
  settleLoads();
  const std::vector<ReceivedRequest> sent = server.requestsTo("track/get_live_times");
  ASSERT_EQ(sent.size(), 1u);
  // A time of 0 goes out as 999999, while the 250 of the second load goes out unchanged.
  EXPECT_EQ(sent[0].value("time"), "999999");
  EXPECT_EQ(sent[0].value("limit"), "5");
  EXPECT_EQ(sent[0].value("player_fbid"), "unsigned");
  for (const char* flag : {"return_ghosts", "return_fbids", "return_record_ids", "allow_slower"}) {
    EXPECT_EQ(sent[0].value(flag), "1") << flag;
  }
  EXPECT_EQ(timesOf(loader->getLiveTimesForTrack("41")), (Json{120, 200, 300}));
  // Null, not an empty array, marks a track for which no list was stored.
  EXPECT_TRUE(loader->getFriendsTimesForTrack("41").is_null());
  EXPECT_EQ(world->postedCount(kServerLiveTimesLoadedNotification), 1);
  EXPECT_EQ(world->postedCount(kServerFriendsTimesLoadedNotification), 0);
  EXPECT_TRUE(server.requestsTo("track/get_friends_times").empty());

  // A stored live list alone does not spare the request: without a friends' list beside it the
  // track is asked for again.
  loader->loadTimesForTrack("41", 250);
  settleLoads();
  ASSERT_EQ(server.requestsTo("track/get_live_times").size(), 2u);
  EXPECT_EQ(server.requestsTo("track/get_live_times")[1].value("time"), "250");
}

TEST_F(RaceTimesLoaderTest, ATrackWithBothListsStoredIsAnsweredFromMemory) {
  signInWithFriend();
  // "hX" is not a registered friend, so 900 may appear among the live times but not among the
  // friends' times.
  server.addTime("41", {{"time", 900}, {"fb_id", "hX"}});
  server.addTime("41", {{"time", 700}, {"fb_id", "hF"}});
  loader->loadTimesForTrack("41", 800);
  EXPECT_TRUE(loader->isLoadingFriends());
  settleLoads();
  const ReceivedRequest friends = server.requestsTo("track/get_friends_times").at(0);
  EXPECT_EQ(friends.method, "POST");
  EXPECT_EQ(friends.values("friends_fbids[]"), (std::vector<std::string>{"hF"}));
  EXPECT_EQ(friends.values("track_ids[]"), (std::vector<std::string>{"41"}));
  EXPECT_EQ(server.requestsTo("track/get_live_times").at(0).value("player_fbid"),
            test_hashed_social_id("1001"));
  EXPECT_EQ(timesOf(loader->getFriendsTimesForTrack("41")), (Json{700}));
  EXPECT_EQ(timesOf(loader->getLiveTimesForTrack("41")), (Json{700, 900}));

  server.clearRequests();
  // Both lists are stored by now, so this call posts both notifications again, from 1 to 2 each,
  // without a request.
  loader->loadTimesForTrack("41", 800);
  // Gives a request that should not exist time to reach the server before the check that none
  // came.
  spinFor(0.05);
  EXPECT_TRUE(server.requests().empty());
  EXPECT_EQ(world->postedCount(kServerLiveTimesLoadedNotification), 2);
  EXPECT_EQ(world->postedCount(kServerFriendsTimesLoadedNotification), 2);
  EXPECT_EQ(world->posted().back(),
            std::string(kServerFriendsTimesLoadedNotification) + R"( {"times":[{"fb_id":"hF","time":700}]})");
}

TEST_F(RaceTimesLoaderTest, RefusalsAndFailuresPostTheTextAndStoreNothing) {
  server.setReplyFields("track/get_live_times", {{"message", "no times today"}});
  server.script("GET", "track/get_live_times", {ScriptedAnswer::Kind::Code, 5});
  loader->loadTimesForTrack("41", 0);
  settleLoads();
  EXPECT_TRUE(loader->getLiveTimesForTrack("41").is_null());
  EXPECT_EQ(world->posted().back(),
            std::string(kServerLiveTimesLoadedNotification) + R"( {"error":"no times today"})");
  EXPECT_TRUE(log.contains("no times today"));

  server.script("GET", "track/get_live_times", {ScriptedAnswer::Kind::ServerError});
  loader->loadTimesForTrack("41", 0);
  settleLoads();
  // Nothing is stored after a failure, so the next load has to ask the server again.
  EXPECT_TRUE(loader->getLiveTimesForTrack("41").is_null());
  EXPECT_EQ(world->postedCount(kServerLiveTimesLoadedNotification), 2);

  // A reply that is no JSON only ends the loading.
  server.script("GET", "track/get_live_times", {ScriptedAnswer::Kind::NotJson});
  loader->loadTimesForTrack("41", 0);
  settleLoads();
  EXPECT_EQ(world->postedCount(kServerLiveTimesLoadedNotification), 2);
}

TEST_F(RaceTimesLoaderTest, AnotherTrackStartedWhileOneLoadsNeverGetsItsTimes) {
  signInWithFriend();
  server.addTime("41", {{"time", 500}, {"fb_id", "hF"}});
  server.addTime("42", {{"time", 100}, {"fb_id", "hF"}});
  server.script("GET", "track/get_live_times", {ScriptedAnswer::Kind::Delay, 0, 0.3});
  server.script("POST", "track/get_friends_times", {ScriptedAnswer::Kind::Delay, 0, 0.3});
  loader->loadTimesForTrack("41", 0);
  // The replies for "41" are held back 0.3 s, so after 0.05 s the second load starts while the
  // first is still waiting.
  spinFor(0.05);
  loader->loadTimesForTrack("42", 0);
  settleLoads();
  // Outlasts the 0.3 s delay: a late reply for "41" would by now show as a stored list or as a
  // second notification.
  spinFor(0.5);
  EXPECT_TRUE(loader->getLiveTimesForTrack("41").is_null());
  EXPECT_TRUE(loader->getFriendsTimesForTrack("41").is_null());
  EXPECT_EQ(timesOf(loader->getLiveTimesForTrack("42")), (Json{100}));
  EXPECT_EQ(timesOf(loader->getFriendsTimesForTrack("42")), (Json{100}));
  EXPECT_EQ(world->postedCount(kServerLiveTimesLoadedNotification), 1);
  EXPECT_EQ(world->postedCount(kServerFriendsTimesLoadedNotification), 1);
}

}  // namespace
