// Live opponents: the season's stage picked among the unlocked events, the opponent asked of the game
// server, beaten opponents remembered, and the settings records read as outside input.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/player/race_times_loader.h"
#include "app/player/td_career.h"
#include "app/player/td_player.h"
#include "tests/support/challenge_career.h"
#include "tests/support/child_process.h"
#include "tests/support/log_capture.h"
#include "tests/support/online_player.h"
#include "tests/support/player_world.h"
#include "tests/support/temp_dir.h"

namespace {

// Each test drives one stretch of a live opponent's life in TDPlayer against a local test server.
// A pick writes an unloaded record under the season's settings key and asks the server for times;
// the answer fills in the opponent, and completing the challenge removes the record and puts the
// opponent's record id on a shared list. Requests finish only in settleRequests(), so a test
// queues the server's answers first, then calls the player, then settles, and only then reads the
// outcome. The settings are the shared state: tests plant records there directly and read them
// back after the player has acted.
constexpr const char* kCompleted = "live_opponents_completed";

// Season 0 gives "live_opponent_season_0". The same key is handed to liveLoaded, which has no
// other argument naming the season.
std::string seasonKey(int season) { return "live_opponent_season_" + std::to_string(season); }

// A record as the profile makes it for stage `stageKey` of event "A" or "B".
Json liveRecord(int season, const std::string& stageKey) {
  // The event key is the first letter of the stage key, so "B2" belongs to "B"; this holds only
  // while the events have one-letter names. Rewards grow by season: season 0 gives 5 xp and 500
  // cash, season 3 gives 20 and 2000.
  return {{"season", season},
          {"new", true},
          {"type", "live"},
          {"stage_key", stageKey},
          {"event_key", stageKey.substr(0, 1)},
          {"xp", 5 * (season + 1)},
          {"cash", 500 * (season + 1)},
          {"is_loaded", false}};
}

// Events "A" and "B" of three stages each unlocked (server ids 100 to 105), the player known to the
// server as "4242".
class LiveOpponentsTest : public OnlinePlayerTest {
 protected:
  // The base class has to run first, because the career fixture is built on its world. That is
  // also why the fixture is a pointer and not a plain member.
  void SetUp() override {
    OnlinePlayerTest::SetUp();
    fixture = std::make_unique<ChallengeCareer>(*world, 3);
    player = &fixture->player();
    player->setServerID("4242");
    for (const char* event : {"A", "B"}) player->saveEventUnlock(event);
  }
  void TearDown() override {
    // The fixture goes before the base class takes down the world it was built on.
    fixture.reset();
    OnlinePlayerTest::TearDown();
  }
  // Reads the settings on each call, so a test sees what the player wrote after the record was
  // stored.
  Json stored(int season) const { return world->settings->objectForKey(seasonKey(season)); }
  // Writes past the player, which lets a test plant records the player itself would not make.
  void store(int season, const Json& record) { world->settings->setObject(record, seasonKey(season)); }
  // Selects by path alone, so requests of a RaceTimesLoader to the same path would be counted too.
  std::vector<ReceivedRequest> liveRequests() const { return server.requestsTo("track/get_live_times"); }

  std::unique_ptr<ChallengeCareer> fixture;
};

// Two events of three stages give exactly the six needed. With B3 taken out five are left, and the
// pick must answer null without storing a record or asking the server.
TEST_F(LiveOpponentsTest, SixStagesInTheUnlockedEventsAreNeededForAPick) {
  Json& stagesOfB = fixture->career().events()["B"]["stages"];
  // A copy by value, since erasing the stage would leave a reference dangling before it is put
  // back.
  const Json b3 = stagesOfB["B3"];
  stagesOfB.erase("B3");
  EXPECT_TRUE(player->getRandomStageForLiveOpponentInSeason(0).is_null());
  settleRequests();
  EXPECT_FALSE(world->settings->hasKey(seasonKey(0)));
  EXPECT_TRUE(liveRequests().empty());

  stagesOfB["B3"] = b3;
  // Index 4 in the order A1, A2, A3, B1, B2, B3 is B2, whose server id is 100 + 4 = 104.
  fixture->random.numbers = {4};
  // Gives the player a time on B2, which must turn up as the "time" of the request.
  player->saveMedal(2, 5321, "B2");
  server.addTime("104", {{"time", 5300}, {"alias", "Kai"}, {"record_id", 1}});
  const Json picked = player->getRandomStageForLiveOpponentInSeason(0);
  // The pick answers before the server does, so the record still has no opponent and is_loaded is
  // false.
  EXPECT_EQ(picked, liveRecord(0, "B2"));
  EXPECT_EQ(stored(0), picked);
  settleRequests();
  ASSERT_EQ(liveRequests().size(), 1u);
  // Copied, because liveRequests() returns a temporary list.
  const ReceivedRequest sent = liveRequests()[0];
  // Eight is the number of fields checked below, four values and four flags, so an extra field in
  // the request would fail here.
  EXPECT_EQ(sent.keys().size(), 8u);
  // The stage's server id, the player's record on it and the player's server id.
  EXPECT_EQ(sent.value("track_id"), "104");
  EXPECT_EQ(sent.value("time"), "5321");
  EXPECT_EQ(sent.value("server_id"), "4242");
  EXPECT_EQ(sent.value("limit"), "3");
  for (const char* flag : {"return_ghosts", "return_fbids", "return_record_ids", "allow_slower"})
    EXPECT_EQ(sent.value(flag), "1") << flag;
  // Settling has run the answer, which changed the stored record in place.
  EXPECT_EQ(stored(0)["is_loaded"], true);
  EXPECT_EQ(stored(0)["opponent"]["record_id"], 1);
  EXPECT_EQ(world->postedCount(kServerLiveTimeForChallengeLoadedNotification), 1);

  // Loaded: answered as stored, nothing asked.
  server.clearRequests();
  EXPECT_EQ(player->getRandomStageForLiveOpponentInSeason(0), stored(0));
  settleRequests();
  EXPECT_TRUE(liveRequests().empty());
}

// Two kinds of failure, an error code and a body that is not JSON, must both leave the stored
// record exactly as it was, so that the next call can try again.
TEST_F(LiveOpponentsTest, ARefusedRequestLeavesTheRecordUnloadedAndAskedAgain) {
  server.setReplyFields("track/get_live_times", {{"message", "times are resting"}});
  server.script("GET", "track/get_live_times", {ScriptedAnswer::Kind::Code, 5});
  store(1, liveRecord(1, "A2"));
  // A record already stored for the season is answered instead of a new pick; because it is not
  // loaded yet, its request is sent again.
  EXPECT_EQ(player->getRandomStageForLiveOpponentInSeason(1), liveRecord(1, "A2"));
  settleRequests();
  EXPECT_TRUE(log.contains("times are resting"));
  EXPECT_EQ(stored(1), liveRecord(1, "A2"));

  server.script("GET", "track/get_live_times", {ScriptedAnswer::Kind::NotJson});
  player->getRandomStageForLiveOpponentInSeason(1);
  settleRequests();
  // One request for each of the two calls: the first failure did not stop the second attempt.
  EXPECT_EQ(liveRequests().size(), 2u);
  EXPECT_EQ(stored(1), liveRecord(1, "A2"));
}

TEST_F(LiveOpponentsTest, AnOpponentAlreadyBeatenIsSkipped) {
  // A list holding one record id, the form in which beaten opponents are remembered.
  world->settings->setObject(Json{31}, kCompleted);
  // The beaten opponent comes first in the server's answer, so the player has to pass over it to
  // reach 32.
  server.addTime("100", {{"time", 5000}, {"record_id", 31}});
  server.addTime("100", {{"time", 5100}, {"record_id", 32}, {"alias", "Mo"}});
  // The record must be in the settings before the answer comes, because the opponent is written
  // into it and an answer for a season without a record is dropped.
  store(0, liveRecord(0, "A1"));
  player->loadLiveOpponent(liveRecord(0, "A1"));
  settleRequests();
  EXPECT_TRUE(log.contains("31 is already completed"));
  EXPECT_EQ(stored(0)["opponent"], (Json{{"time", 5100}, {"record_id", 32}, {"alias", "Mo"}}));
  EXPECT_EQ(stored(0)["is_loaded"], true);
}

// No time is queued for the stage, so nothing in the answer can serve as an opponent. The season's
// record goes, but no opponent is remembered as beaten.
TEST_F(LiveOpponentsTest, NoUsableTimeGivesTheSeasonUp) {
  store(2, liveRecord(2, "A1"));
  player->loadLiveOpponent(liveRecord(2, "A1"));
  settleRequests();
  EXPECT_FALSE(world->settings->hasKey(seasonKey(2)));
  EXPECT_FALSE(world->settings->hasKey(kCompleted));
  // The entries are in season order, so the third one is season 2, the one given up.
  EXPECT_EQ(player->liveAvailableForSeason(), (Json{true, true, false, true, true}));
  // Giving a season up posts the same notification as completing it.
  EXPECT_EQ(world->postedCount("kGameChallengeCompletedNotification"), 1);
}

TEST_F(LiveOpponentsTest, TimesThatAreNoUsableOpponentAreSkipped) {
  // In order: an object without fields, a bare number, a time as text, negative, zero, far too
  // large, fractional and 2^32, which does not fit 32 bits; then a record id that is an object,
  // one that is text, and none at all.
  const Json unusable[] = {
      Json::object(),
      5,
      {{"time", "NaN"}, {"record_id", 1}},
      {{"time", -100}, {"record_id", 2}},
      {{"time", 0}, {"record_id", 3}},
      {{"time", 1e300}, {"record_id", 4}},
      {{"time", 4999.5}, {"record_id", 5}},
      {{"time", 4294967296}, {"record_id", 6}},
      {{"time", 5000}, {"record_id", {{"id", 7}}}},
      {{"time", 5000}, {"record_id", "8"}},
      {{"time", 5000}},
  };
  // From the server (which answers three times at most) and handed in whole.
  server.addTime("100", unusable[0]);
  server.addTime("100", unusable[2]);
  // Third in the list and so the last entry within the request's limit of 3; the two before it
  // must be skipped and not end the search.
  server.addTime("100", {{"time", 5200}, {"record_id", 9}});
  store(0, liveRecord(0, "A1"));
  player->loadLiveOpponent(liveRecord(0, "A1"));
  settleRequests();
  EXPECT_EQ(stored(0)["opponent"], (Json{{"time", 5200}, {"record_id", 9}}));
  Json times = Json::array();
  for (const Json& entry : unusable) times.push_back(entry);
  // The usable entry stands last, so it is reached only if each of the eleven before it is passed
  // over.
  times.push_back({{"time", 5300}, {"record_id", 10}});
  store(2, liveRecord(2, "A3"));
  // liveLoaded works on the list at once, so no settling is needed before the record is read.
  player->liveLoaded(times, seasonKey(2));
  EXPECT_EQ(stored(2)["opponent"], (Json{{"time", 5300}, {"record_id", 10}}));
  int skipped = 0;
  for (const std::string& line : log.lines())
    skipped += line.find("live opponents: skipping a time") != std::string::npos;
  // Two entries were skipped in the server's answer and eleven in the list handed in; each skip is
  // logged once.
  EXPECT_EQ(skipped, 2 + 11);

  // A list with no usable entry is no opponent: the season is given up, to be picked afresh.
  for (const Json& entry : unusable) {
    SCOPED_TRACE(entry.dump());
    // Stored anew for each entry, because giving the season up removes the record.
    store(1, liveRecord(1, "A2"));
    player->liveLoaded(Json::array({entry}), seasonKey(1));
    EXPECT_FALSE(world->settings->hasKey(seasonKey(1)));
  }
  // Giving up for want of a usable time must not mark anybody as beaten.
  EXPECT_FALSE(world->settings->hasKey(kCompleted));
  // One for season 0 and one for season 2; the seasons given up post no loaded notification.
  EXPECT_EQ(world->postedCount(kServerLiveTimeForChallengeLoadedNotification), 2);
}

TEST_F(LiveOpponentsTest, CompletingRemembersTheOpponentOnce) {
  Json loaded = liveRecord(3, "B1");
  loaded["is_loaded"] = true;
  loaded["opponent"] = {{"time", 4000}, {"record_id", 77}};
  // The second round completes the same opponent again: id 77 stays on the list once, while the
  // notification is posted both times.
  for (int round = 0; round < 2; ++round) {
    store(3, loaded);
    player->setLiveChallengeCompleted(loaded);
    EXPECT_FALSE(world->settings->hasKey(seasonKey(3)));
  }
  EXPECT_EQ(world->settings->objectForKey(kCompleted), (Json{77}));
  EXPECT_EQ(world->postedCount("kGameChallengeCompletedNotification"), 2);
}

// Both values of the flag lead to "new" being false, so callers can't use it to mark a challenge
// as new again.
TEST_F(LiveOpponentsTest, MarkingStoresNewFalseWhateverTheFlag) {
  for (bool flag : {true, false}) {
    store(0, liveRecord(0, "A3"));
    player->markLiveChallenge(liveRecord(0, "A3"), flag);
    EXPECT_EQ(stored(0)["new"], false) << flag;
  }
  // Season 1 has no stored record, and marking must not create one from the record handed in.
  player->markLiveChallenge(liveRecord(1, "A3"), false);
  EXPECT_FALSE(world->settings->hasKey(seasonKey(1)));
}

TEST_F(LiveOpponentsTest, RecordsCarryTheSeasonsRewards) {
  Json seasons = fixture->career().seasons();
  // Seasons 1 to 3 are cut down to event A with its three stages, while season 0 keeps both events
  // and six stages. This is an edited copy, which takes effect only through setSeasons below.
  for (int season = 1; season < 4; ++season) seasons[season]["events"] = {"A"};
  fixture->career().setSeasons(seasons);
  struct Case {
    int season;
    int xp;
    int cash;
  };
  // Rewards are 5 xp and 500 cash times season + 1, so season 2 gives 5 * 3 = 15 and 500 * 3 =
  // 1500.
  for (const Case& c : std::vector<Case>{{0, 5, 500}, {1, 10, 1000}, {2, 15, 1500}, {3, 20, 2000}}) {
    // The limit of 20 is above the six stages there are, so it cuts nothing off.
    const Json records = player->getStagesForLiveChallengeInSeason(c.season, 20);
    ASSERT_EQ(records.size(), c.season == 0 ? 6u : 3u) << c.season;
    for (const Json& record : records) {
      EXPECT_EQ(record["xp"], c.xp) << c.season;
      EXPECT_EQ(record["cash"], c.cash) << c.season;
    }
  }
  // With a limit of 4 the list is A1, A2, A3, B1: all of one event's stages before the next
  // event's.
  const Json firstFour = player->getStagesForLiveChallengeInSeason(0, 4);
  ASSERT_EQ(firstFour.size(), 4u);
  EXPECT_EQ(firstFour[0], liveRecord(0, "A1"));
  EXPECT_EQ(firstFour[3], liveRecord(0, "B1"));
  // An unknown season answers an empty list, not null, so callers can loop over it.
  EXPECT_EQ(player->getStagesForLiveChallengeInSeason(9, 20), Json::array());
}

// The opponents' load and the race-times loader ask the same path; each cancels only its own request.
TEST_F(LiveOpponentsTest, ANewRequestCancelsOnlyTheEarlierOpponentRequest) {
  // The loader shares the client and the notification center with the player, so a cancel that
  // reached too far would show up here.
  RaceTimesLoader loader(*world->client, world->center, [] { return 1700000000.0; });
  for (const char* track : {"41", "100", "101"})
    server.addTime(track, {{"time", 5000}, {"record_id", std::stoi(track)}});
  store(0, liveRecord(0, "A1"));
  store(1, liveRecord(1, "A2"));
  // The order matters: the loader's request is already running when the two opponent requests
  // start, and the second of those replaces the first.
  loader.loadTimesForTrack("41", 0);
  player->loadLiveOpponent(liveRecord(0, "A1"));
  player->loadLiveOpponent(liveRecord(1, "A2"));
  settleRequests();
  // The cancelled request leaves its record unloaded, as it was stored.
  EXPECT_EQ(stored(0), liveRecord(0, "A1"));
  // Each record id equals its track number, so 101 proves that the answer for A2 was used.
  EXPECT_EQ(stored(1)["opponent"]["record_id"], 101);
  EXPECT_EQ(world->postedCount(kServerLiveTimesLoadedNotification), 1);
  EXPECT_EQ(loader.getLiveTimesForTrack("41").size(), 1u);
  EXPECT_EQ(world->postedCount(kServerLiveTimeForChallengeLoadedNotification), 1);

  // Stopping the loader leaves the opponent's request running.
  store(0, liveRecord(0, "A1"));
  player->loadLiveOpponent(liveRecord(0, "A1"));
  // The same track as the opponent's request, so the two can't be told apart by path or track and
  // must be cancelled by their own handle.
  loader.loadTimesForTrack("100", 0);
  loader.stopLoading();
  settleRequests();
  EXPECT_EQ(stored(0)["opponent"]["record_id"], 100);
  EXPECT_TRUE(loader.getLiveTimesForTrack("100").is_null());
  // Still the one from the first half; the stopped load posts nothing.
  EXPECT_EQ(world->postedCount(kServerLiveTimesLoadedNotification), 1);
}

TEST_F(LiveOpponentsTest, AnAnswerForAClearedSeasonIsDropped) {
  server.addTime("100", {{"time", 5000}, {"record_id", 1}});
  store(0, liveRecord(0, "A1"));
  player->loadLiveOpponent(liveRecord(0, "A1"));
  // Called before settling, while the request is still on its way, so the answer finds no record
  // to fill and must not bring the season back.
  player->setLiveChallengeCompleted(liveRecord(0, "A1"));
  settleRequests();
  EXPECT_FALSE(world->settings->hasKey(seasonKey(0)));
  EXPECT_EQ(world->postedCount(kServerLiveTimeForChallengeLoadedNotification), 0);
  // A completed season stays available, unlike one given up for want of a usable time.
  EXPECT_EQ(player->liveAvailableForSeason()[0], true);
}

TEST_F(LiveOpponentsTest, StoredRecordsThatNameNoSeasonOrStageAreSkipped) {
  // The new picks below may land on any of the six stages, so each one gets a usable time.
  for (int track = 100; track < 106; ++track)
    server.addTime(std::to_string(track), {{"time", 5000}, {"record_id", track}});
  Json otherSeason = liveRecord(1, "A1");
  Json goneStage = liveRecord(0, "A1");
  goneStage["stage_key"] = "A9";
  Json textSeason = liveRecord(0, "A1");
  textSeason["season"] = "0";
  // Text, a list, a season out of range, a record of season 1 under the key of season 0, a stage
  // that does not exist, and a season written as text.
  const std::vector<Json> damaged = {"A1",        Json{1, 2}, liveRecord(7, "A1"),
                                     otherSeason, goneStage,  textSeason};
  for (const Json& record : damaged) {
    SCOPED_TRACE(record.dump());
    // A capture for each round, so the message must come from this record and not an earlier one.
    LogCapture lines;
    store(0, record);
    EXPECT_TRUE(player->reloadLiveChallengeForSeason(0).is_null());
    EXPECT_TRUE(lines.contains("live opponents: skipping a stored record"));
    // Neither an answer nor a mark may touch a damaged record; only a new pick overwrites it.
    player->liveLoaded(Json{{{"time", 5000}, {"record_id", 1}}}, seasonKey(0));
    player->markLiveChallenge(liveRecord(0, "A1"), false);
    EXPECT_EQ(stored(0), record);
    // A new pick replaces it.
    EXPECT_EQ(player->getRandomStageForLiveOpponentInSeason(0)["season"], 0);
  }
  EXPECT_EQ(player->liveAvailableForSeason(), (Json{true, true, true, true, true}));
  // Lets the requests of the picks finish, so that none of them is counted below.
  settleRequests();

  // Records handed in with a season outside 0 to 3 ask for nothing and change nothing.
  server.clearRequests();
  world->settings->setObject("not a list", kCompleted);
  // The values next to the valid range on both sides, and one further out. Each call returns
  // without a request, a change or a notification.
  for (const Json& record : {liveRecord(-1, "A1"), liveRecord(4, "A1"), liveRecord(5, "A1")}) {
    player->loadLiveOpponent(record);
    player->setLiveChallengeCompleted(record);
    player->markLiveChallenge(record, true);
  }
  EXPECT_TRUE(player->getRandomStageForLiveOpponentInSeason(4).is_null());
  settleRequests();
  EXPECT_TRUE(liveRequests().empty());
  EXPECT_EQ(world->postedCount("kGameChallengeCompletedNotification"), 0);

  // A completed list of the wrong shape starts afresh.
  Json loaded = liveRecord(0, "A1");
  // Completing needs only the opponent's record id; the time may be absent.
  loaded["opponent"] = {{"record_id", 5}};
  store(0, loaded);
  player->setLiveChallengeCompleted(loaded);
  EXPECT_EQ(world->settings->objectForKey(kCompleted), (Json{5}));
}

TEST(LiveOpponentsPersistence, SeasonListsAndLiveRecordsReadBackInAFreshProcess) {
  TempDir folder("live_restart_");
  const std::string root = folder.path();
  const std::string written = root + "/written.json";
  const std::string read = root + "/read.json";
  const std::vector<std::string> keys = {"challenges_season_0", seasonKey(0), kCompleted};
  // The child processes share no memory with the test, so the values travel through JSON files.
  const auto dumpKeys = [&](const KeyValueStore& settings, const std::string& path) {
    Json values = Json::object();
    for (const std::string& key : keys) values[key] = settings.objectForKey(key);
    std::ofstream(path) << values.dump();
  };
  ASSERT_TRUE(run_in_child([&] {
    ManualClockLoop loop;
    PlayerWorld world(loop, "", root);
    ChallengeCareer fixture(world, 3);
    TDPlayer& player = fixture.player();
    for (const char* event : {"A", "B"}) player.saveEventUnlock(event);
    // Makes the list stored under "challenges_season_0", which is compared along with the live
    // records.
    player.loadChallengesForSeason(0);
    player.getRandomStageForLiveOpponentInSeason(0);
    player.liveLoaded(Json{{{"time", 5000}, {"record_id", 8}}}, seasonKey(0));
    // Completes opponent 8 using the record as reloaded, since the one answered by the pick had no
    // opponent yet.
    player.setLiveChallengeCompleted(player.reloadLiveChallengeForSeason(0));
    // Completing removed the record, and liveLoaded fills only an existing one, so a second pick
    // has to come first. Opponent 9 then stays in the settings unfinished.
    player.getRandomStageForLiveOpponentInSeason(0);
    player.liveLoaded(Json{{{"time", 5000}, {"record_id", 9}, {"alias", "Kai"}}}, seasonKey(0));
    dumpKeys(*world.settings, written);
  }));
  ASSERT_TRUE(run_in_child([&] {
    ManualClockLoop loop;
    // Only the folder is shared with the first process, and no player is made, so what is read
    // here comes from disk.
    PlayerWorld world(loop, "", root);
    dumpKeys(*world.settings, read);
  }));
  const Json before = Json::parse(std::ifstream(written));
  EXPECT_EQ(Json::parse(std::ifstream(read)), before);
  // Only the completed opponent is on the list; 9 is loaded but not beaten.
  EXPECT_EQ(before[kCompleted], (Json{8}));
  EXPECT_EQ(before[seasonKey(0)]["opponent"]["alias"], "Kai");
  EXPECT_EQ(before["challenges_season_0"].size(), 3u);
}

}  // namespace
