// The race's opponent list by race kind: where each entry comes from, its fields and name tag, the
// limit on the server's times, the order and the cut to five, and which server times are skipped.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/multiplayer/party_play.h"
#include "app/player/database.h"
#include "app/player/td_career.h"
#include "app/player/td_fleet.h"
#include "app/player/td_player.h"
#include "app/race/race_view_controller.h"
#include "common/race/replay.h"
#include "common/utils/files.h"
#include "tests/support/bundle_files.h"
#include "tests/support/player_world.h"
#include "tests/support/ui_screen_test.h"

namespace {
namespace race_opponents {

// Sets up a race screen for one race kind at a time, calls getOpponents and compares the returned
// list field by field. The entries come from the cached track's author run, the player's own best,
// the friends' and live times that TimesRace returns, the party session, the career or a duel
// challenge. Where server times are allowed, friends are read before live times, unusable ones are
// passed over, and the result is sorted by time and cut to five. Tests fill in these sources
// before they ask for the list, and the read counter shows whether the live times were needed at
// all.
constexpr const char* kTrackId = "515";
constexpr const char* kStageServerId = "7100101";

// The sample count marks the run: 6 for a server ghost and 8 for the author, so a test can tell
// from the decoded size which one reached the entry.
std::string replay_text(int samples) {
  MicroVector<ReplaySample> run;
  for (int i = 0; i < samples; ++i) run.append({{10.0f + static_cast<float>(i), 20, 1}, {0, 0, 0, 1}});
  return replay_encode(run);
}

// A GhostRecord text as the game server keeps it.
std::string ghost_text(int time) {
  // The one checkpoint lies at half the time, so an entry of 3000 must show 1500. The whole record
  // is dumped to text, with the replay nested in it as an array, so a reader has to parse the text
  // before it can reach the replay.
  return Json{{"time", time},
              {"checkpoints", {time / 2}},
              {"replay", Json::parse(replay_text(6))},
              {"car_data", {{"model", "T2C1"}, {"paint", "default"}, {"rating", 3}}}}
      .dump();
}

// A time of the game server: with a ghost unless `ghost` is false.
Json server_time(const std::string& alias, Json time, const std::string& recordId, bool ghost = true) {
  // A null time leaves the key out, while 0 is stored as 0, which gives two different kinds of
  // untimed entry. The ghost of an untimed entry still gets a time of 5000, so only the entry
  // itself is untimed. The record id is what identifies the same run in both the friends' and the
  // live list.
  Json entry = {{"alias", alias}, {"record_id", recordId}, {"fb_id", "fb" + recordId}, {"country", "de"}};
  if (!time.is_null()) entry["time"] = time;
  if (ghost) entry["ghost"] = ghost_text(time.is_number() ? time.get<int>() : 5000);
  return entry;
}

// The author's ghost has no time of its own, so the time beside it counts for the run, and the run
// is listed unstretched.
std::string track_text(int authorTime) {
  return Json{{"track_data", {{"theme", "theme1"}}},
              {"metadata", {{"title", "Dune Run"}}},
              {"author_record",
               {{"time", authorTime},
                {"ghost", {{"checkpoints", {authorTime / 2}}, {"replay", Json::parse(replay_text(8))}}}}}}
      .dump();
}

// The race screen with the server's times at hand, counting how often it reads them.
class TimesRace : public RaceViewController {
 public:
  using RaceViewController::RaceViewController;
  // A list that a test never fills stays null and is handed over like that, so the screen has to
  // accept null as no times. The first push_back turns it into an array.
  Json friends;
  Json live;
  // A count of 0 proves that the live times were not even asked for, which an unchanged list alone
  // would not show.
  int liveReads = 0;

 protected:
  Json loadedFriendsTimes() override { return friends; }
  Json loadedLiveTimes() override {
    ++liveReads;
    return live;
  }
};

// Values are dumped as JSON, so strings carry their quotes in the expectations, and an entry
// without the key shows as a bare dash.
std::vector<std::string> field(const Json& list, const char* key) {
  std::vector<std::string> values;
  for (const Json& entry : list) values.push_back(entry.contains(key) ? entry[key].dump() : "-");
  return values;
}

class RaceOpponentsTest : public UiScreenTest {
 protected:
  RaceOpponentsTest() {
    player = &TDPlayer::installCurrentPlayerForTesting(world.services());
    TDFleet::resetFleetForTesting();
    player->setAlias("Zed");
    // An ASSERT returns from its function and cannot be used in a constructor, so a failed insert
    // is only reported here and the test goes on.
    EXPECT_GE(
        Database::sharedDatabase().insertCachedTrackWithId(kTrackId, track_text(6000), "Al", "Dune Run"), 0);
  }
  // The shared party was built on the world's settings and center. This body runs before the
  // members are destroyed, so the shared instance is gone before what it refers to.
  ~RaceOpponentsTest() override { PartyPlay::resetSharedInstanceForTesting(); }

  // The screen opens the cached track that the constructor inserted. Friends and live times can
  // still be set after this call, because they are read when getOpponents runs.
  std::shared_ptr<TimesRace> userTrackRace(int raceType = 2) {
    return RaceViewController::createAs<TimesRace>(
        {{"race_type", raceType}, {"track_type", 2}, {"track_id", kTrackId}, {"race_direction", 1}});
  }
  // The replay is stored as text here, unlike in a ghost, where it is an array. A failed ASSERT
  // leaves only this helper, not the calling test.
  void setOwnBest(int time) {
    ASSERT_GE(
        Database::sharedDatabase().setRecordOnTrack(
            kTrackId, {{"time", time}, {"checkpoints", {time / 2}}, {"replay", replay_text(5)}}, 1, false),
        0);
  }

  PlayerWorld world{loop};
  TDPlayer* player = nullptr;
  // Members are built in the order they are declared, so this must stay below the world it takes
  // its settings and center from.
  PartyPlay& party = PartyPlay::installSharedInstanceForTesting(*world.settings, world.center);
};

// The own best is the only opponent here. The live time of 100 would lead the list if it were
// read.
TEST_F(RaceOpponentsTest, ATestRaceRebuildsItsOwnBestOnEveryCall) {
  const int64_t id = Database::sharedDatabase().insertConstructionTrack({{"title", "Mine"}, {"data", "{}"}});
  ASSERT_GE(id, 0);
  auto race = RaceViewController::createAs<TimesRace>({{"race_type", 1}, {"id", id}});
  race->live = Json::array({server_time("L1", 100, "1")});
  // The record belongs to the construction track's id, the same one the screen was opened with.
  race->setUserTrackRecord({{"time", 5000}, {"checkpoints", {2500}}, {"replay", replay_text(4)}}, id);
  Json list = race->getOpponents();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]["time"], 5000);
  EXPECT_EQ(list[0]["label"], "PB");
  EXPECT_EQ(list[0]["alias"], "Your PB");
  EXPECT_EQ(list[0]["type"], "pb");
  EXPECT_EQ(list[0]["is_player"], true);
  EXPECT_EQ(list[0]["time_adjust"], 1.0);
  EXPECT_FALSE(list[0]["labeltex"].get<std::string>().empty());

  // The second call has to look the record up again: a remembered entry would still say 5000.
  race->setUserTrackRecord({{"time", 4200}, {"checkpoints", {2100}}, {"replay", replay_text(4)}}, id);
  list = race->getOpponents();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]["time"], 4200) << "the remembered single entry follows the new best";
  EXPECT_EQ(race->liveReads, 0);
}

TEST_F(RaceOpponentsTest, ATestRaceWithoutOwnRecordTakesUpToFiveLiveTimes) {
  const int64_t id = Database::sharedDatabase().insertConstructionTrack({{"title", "Mine"}, {"data", "{}"}});
  auto race = RaceViewController::createAs<TimesRace>({{"race_type", 1}, {"id", id}, {"track_id", "77"}});
  // Pushed from slowest to fastest, so the cut and the sort can be told apart. The first five are
  // L7 to L3; L1 and L2 are faster but are never taken.
  for (int i = 7; i >= 1; --i)
    race->live.push_back(server_time("L" + std::to_string(i), i * 1000, std::to_string(i)));
  const Json list = race->getOpponents();
  EXPECT_EQ(field(list, "alias"),
            (std::vector<std::string>{"\"L3\"", "\"L4\"", "\"L5\"", "\"L6\"", "\"L7\""}))
      << "the first five in the loader's order, then sorted";
  EXPECT_EQ(field(list, "type"), std::vector<std::string>(5, "\"live\""));
  EXPECT_EQ(list[0]["image_key"], "de");
  // The ghost text is taken apart into checkpoints, car data and replay on the entry, and the text
  // itself is not passed on.
  EXPECT_FALSE(list[0].contains("ghost"));
  EXPECT_EQ(list[0]["checkpoints"], (Json{1500}));
  EXPECT_EQ(list[0]["car_data"]["model"], "T2C1");
  EXPECT_EQ(replay_decode(list[0]["replay"].get<std::string>()).size, 6u) << "the run as text again";
}

TEST_F(RaceOpponentsTest, SignedInWithOwnBestFriendsStopAfterFourAndTheListIsCutToFive) {
  player->setIsFacebookSignedIn(true);
  // The own best uses up one of the five places for timed runs, which leaves four for friends. The
  // author is added on top and not counted, so six entries reach the sort.
  setOwnBest(5500);
  auto race = userTrackRace();
  for (int i = 1; i <= 5; ++i) {
    // The friends' times are 4400, 4800, 5200, 5600 and 6000. F5 is never taken, and the author at
    // 6000 is the one that falls off after sorting.
    race->friends.push_back(server_time("F" + std::to_string(i), 4000 + i * 400, "f" + std::to_string(i)));
  }
  // At 100 this entry would come first if the live times were read after the friends had filled
  // the limit.
  race->live = Json::array({server_time("Fast", 100, "l1")});
  const Json list = race->getOpponents();
  EXPECT_EQ(field(list, "alias"),
            (std::vector<std::string>{"\"F1\"", "\"F2\"", "\"F3\"", "\"Zed (PB)\"", "\"F4\""}))
      << "own best (5500), author (6000) and four friends, sorted; the slowest falls off";
  EXPECT_EQ(field(list, "type"),
            (std::vector<std::string>{"\"friend\"", "\"friend\"", "\"friend\"", "\"pb\"", "\"friend\""}));
  EXPECT_EQ(race->liveReads, 0) << "the limit was reached with the friends";
  EXPECT_EQ(list[0]["is_friend"], true);
  EXPECT_EQ(list[3]["is_player"], true);
}

TEST_F(RaceOpponentsTest, SignedOutWithoutOwnBestTheAuthorAndFiveLiveTimesAreSortedAndCut) {
  auto race = userTrackRace();
  // The first five in this order are taken, so 1000 is left out although it is the fastest.
  // Together with the author at 6000 that makes six, and 9000 is cut after sorting.
  for (int time : {7000, 3000, 9000, 5000, 8000, 1000}) {
    race->live.push_back(server_time("L" + std::to_string(time), time, std::to_string(time)));
  }
  // Signed out, the friends' list is not used; otherwise this time of 10 would lead.
  race->friends = Json::array({server_time("Friend", 10, "f")});
  const Json list = race->getOpponents();
  std::vector<double> times;
  for (const Json& entry : list) times.push_back(entry["time"].get<double>());
  EXPECT_EQ(times, (std::vector<double>{3000, 5000, 6000, 7000, 8000}));
  const Json& author = list[2];
  EXPECT_EQ(author["type"], "author");
  EXPECT_EQ(author["alias"], "Al");
  EXPECT_EQ(author["picture"], 99);
  EXPECT_EQ(author["picture_bg"], 4);
  // Half of 6000, unscaled, because the author races at the recorded time.
  EXPECT_EQ(author["checkpoints"], (Json{3000.0}));
  EXPECT_FALSE(author["replay"].get<std::string>().empty());
}

TEST_F(RaceOpponentsTest, ATrackWithoutAuthorRunListsNoAuthorAndAnUnknownCountryShowsNoFlag) {
  ASSERT_GE(Database::sharedDatabase().insertCachedTrackWithId("516", R"({"track_data":{"theme":"theme1"}})",
                                                               "Al", "T"),
            0);
  auto race = RaceViewController::createAs<TimesRace>(
      {{"race_type", 2}, {"track_type", 2}, {"track_id", "516"}, {"race_direction", 1}});
  Json nowhere = server_time("Nowhere", 700, "1");
  // A country is used as an image key only if it is known, so neither a path nor a well-formed but
  // unknown code such as QQ gets one. The entry stays in the list either way.
  nowhere["country"] = "../zz";
  Json unknown = server_time("Unknown", 800, "2");
  unknown["country"] = "QQ";
  race->live = Json::array({nowhere, unknown, server_time("Known", 900, "3")});
  const Json list = race->getOpponents();
  EXPECT_EQ(field(list, "type"), std::vector<std::string>(3, "\"live\"")) << "no author entry";
  EXPECT_FALSE(list[0].contains("image_key"));
  EXPECT_FALSE(list[1].contains("image_key"));
  EXPECT_EQ(list[2]["image_key"], "de");
}

// Tracks published without a run (the server's default tracks once carried an empty one of time 0)
// race no author: no opponent of time 0 on the pre-race view or the results.
TEST_F(RaceOpponentsTest, AnAuthorRecordWithoutATimeOrWithoutARunListsNoAuthor) {
  const struct {
    const char* what;
    Json record;
  } cases[] = {
      {"an empty run of time 0", {{"time", 0}, {"ghost", Json::object()}}},
      {"a run of time 0",
       {{"time", 0}, {"ghost", {{"checkpoints", {0}}, {"replay", Json::parse(replay_text(8))}}}}},
      {"a time without a run", {{"time", 6000}, {"ghost", Json::object()}}},
      {"a time with an empty replay", {{"time", 6000}, {"ghost", {{"checkpoints", {3000}}, {"replay", ""}}}}},
  };
  int track = 600;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case caches its track under its own id, 601 onwards, so no case reads the track of the
    // one before.
    const std::string id = std::to_string(++track);
    const Json text = {{"track_data", {{"theme", "theme1"}}}, {"author_record", c.record}};
    ASSERT_GE(Database::sharedDatabase().insertCachedTrackWithId(id, text.dump(), "Dustrek", "Ring"), 0);
    auto race = RaceViewController::createAs<TimesRace>(
        {{"race_type", 2}, {"track_type", 2}, {"track_id", id}, {"race_direction", 1}});
    // One live time keeps the list from being empty, so a wrongly added author would show up as a
    // second type.
    race->live = Json::array({server_time("Known", 900, "3")});
    EXPECT_EQ(field(race->getOpponents(), "type"), std::vector<std::string>{"\"live\""});
  }
}

TEST_F(RaceOpponentsTest, EqualTimesKeepTheirOrderAndUntimedEntriesComeLast) {
  // This race kind lists no author although the track has one, so the five live times fill the
  // list and nothing is cut.
  auto race = userTrackRace(4);
  // The two entries without a usable time come first on purpose of the check: they end up last
  // only if 0 is treated like an absent time. Both pairs, A1 with A2 and untimed with zero, must
  // keep their order, which needs a stable sort.
  race->live =
      Json::array({server_time("untimed", nullptr, "1"), server_time("zero", 0, "2"),
                   server_time("B", 300, "3"), server_time("A1", 200, "4"), server_time("A2", 200, "5")});
  EXPECT_EQ(field(race->getOpponents(), "alias"),
            (std::vector<std::string>{"\"A1\"", "\"A2\"", "\"B\"", "\"untimed\"", "\"zero\""}));
}

TEST_F(RaceOpponentsTest, ChallengesAndRallyStagesRaceNoServerTimes) {
  for (int raceType : {7, 8}) {
    SCOPED_TRACE(raceType);
    auto race = userTrackRace(raceType);
    race->live = Json::array({server_time("L", 100, "1")});
    // The result is an empty array, not null, so callers can loop over it.
    EXPECT_EQ(race->getOpponents(), Json::array());
    EXPECT_EQ(race->liveReads, 0);
  }
}

TEST_F(RaceOpponentsTest, HotSeatEntriesAreThePlayersWithATimeWithoutTimeOrType) {
  party.addPlayer("Ann", 0, 0);
  party.addPlayer("Bob", 0, 0);
  party.startRaceSession();
  // The time goes to whoever is current, here Ann, so it must be saved after the session starts
  // and before the switch to Bob. Bob never gets a time and so gives no entry.
  party.saveTimeForCurrentPlayer(5000, Json{2500}, replay_text(4),
                                 {{"model", "T1C2"}, {"paint", "works"}, {"rating", 2}});
  party.switchToNextPlayer();
  auto race = RaceViewController::createAs<TimesRace>(
      {{"race_type", 6},
       {"track_type", 1},
       {"track_id", kStageServerId},
       {"data_file", "stage_e1s1.json"},
       {"career_stage", {{"stage_key", "E1S1"}, {"event_key", "E1"}}}});
  const Json list = race->getOpponents();
  ASSERT_EQ(list.size(), 1u) << "a player without a time races no ghost";
  EXPECT_EQ(list[0]["alias"], "Ann");
  EXPECT_FALSE(list[0].contains("time"));
  EXPECT_FALSE(list[0].contains("type"));
  EXPECT_EQ(list[0]["car_dict"]["active_paint"], "works");
  EXPECT_EQ(list[0]["car_dict"]["car"], TDFleet::fleet().cars()["T1C2"]);
  // The list entry itself has no time; the time and the checkpoints come from the record asked for
  // by ghost type.
  const Json best = race->getOpponentRecordForGhostType(6, 6);
  EXPECT_EQ(best["time"], 5000.0);
  EXPECT_EQ(best["checkpoints"], (Json{2500}));
}

TEST_F(RaceOpponentsTest, ServerTimesWithoutAUsableGhostOrTakenFromFriendsAreSkippedUncounted) {
  player->setIsFacebookSignedIn(true);
  auto race = userTrackRace();
  Json noJson = server_time("NotJson", 1100, "b1");
  noJson["ghost"] = "{not json";
  Json broken = server_time("Broken", 1200, "b2");
  // This ghost parses as JSON, unlike the one before, so it has to be rejected for what is inside
  // it.
  broken["ghost"] = Json{{"checkpoints", {1}}, {"replay", "[4,99,\"AAAA\"]"}}.dump();
  Json huge = server_time("Huge", 1300, "b3");
  // 2 << 20 is 2097152 blanks, far larger than a real ghost here and with no JSON in it.
  huge["ghost"] = std::string(2 << 20, ' ');
  Json badCheckpoints = server_time("BadCheckpoints", 1400, "b4");
  // The replay is well formed, so the text in place of a checkpoint number is what rules this
  // ghost out.
  badCheckpoints["ghost"] = Json{{"checkpoints", {"x"}}, {"replay", Json::parse(replay_text(3))}}.dump();
  // The unusable times, 1000 to 1400, are all faster than the first valid one, so any that slipped
  // through would head the list.
  race->friends =
      Json::array({server_time("NoGhost", 1000, "f0", false), noJson, server_time("Friend", 2000, "shared")});
  // Dup has the friend's record id and is passed over as the same run. The friend and L1 to L4
  // make five, so L5 is not reached.
  race->live = Json::array({server_time("Dup", 2000, "shared"), broken, huge, badCheckpoints,
                            server_time("L1", 3000, "l1"), server_time("L2", 3100, "l2"),
                            server_time("L3", 3200, "l3"), server_time("L4", 3300, "l4"),
                            server_time("L5", 3400, "l5")});
  const Json list = race->getOpponents();
  EXPECT_EQ(field(list, "alias"),
            (std::vector<std::string>{"\"Friend\"", "\"L1\"", "\"L2\"", "\"L3\"", "\"L4\""}))
      << "skipped times do not count: the friend and four live times fill the five (the author at 6000 falls "
         "off)";
}

TEST_F(RaceOpponentsTest, ACareerTrackListsTheThreeOpponentsThenTheOwnBestAndKeepsTheList) {
  // The event has to be started before its opponents and stage times are loaded, and the screen
  // then shows the same rally.
  player->startRallyEvent("E1");
  const Json rally = player->loadRallyTimes("E1");
  auto race = RaceViewController::createAs<TimesRace>(
      {{"race_type", 2},
       {"track_type", 1},
       {"track_id", kStageServerId},
       {"data_file", "stage_e1s1.json"},
       {"race_direction", 1},
       {"career_stage", {{"stage_key", "E1S1"}, {"event_key", "E1"}, {"car_class_allowed", "A"}}}});
  // The fetched ghost stands in for a stored own best and gives the fourth entry its car.
  race->playerGhostFetched(
      {{"time", 7000}, {"car_data", {{"model", "T1C3"}, {"paint", "default"}, {"rating", 1}}}});
  const Json list = race->getOpponents();
  ASSERT_EQ(list.size(), 4u);
  // The career opponents have times but no runs, so all three borrow the stage's gold run.
  const Json shippedLine = test_read_bundle_json("stage_e1s1.json")["ghosts"]["gold"];
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const Json* opponent = TDCareer::career().opponentForKey(rally["opponents"][i].get<std::string>());
    ASSERT_NE(opponent, nullptr);
    EXPECT_EQ(list[i]["alias"], (*opponent)["first_name"]);
    EXPECT_EQ(list[i]["type"], "official");
    EXPECT_EQ(list[i]["picture_bg"], 2);
    EXPECT_EQ(list[i]["image_key"], "opponent_showcase_" + (*opponent)["picture"].get<std::string>());
    // Stage times are in the same order as the rally's opponents, so one index serves both.
    EXPECT_EQ(list[i]["time"], rally["stage_times"]["E1S1"][i]);
    // The stage allows class A, so the car is the one the opponent owns in that class.
    EXPECT_EQ(list[i]["car_dict"]["car"],
              TDFleet::fleet().cars()[(*opponent)["cars"]["A"]["model"].get<std::string>()]);
    // The stage's shipped line, stretched to reach the finish at the opponent's stage time.
    EXPECT_DOUBLE_EQ(list[i]["time_adjust"].get<double>(),
                     list[i]["time"].get<double>() / shippedLine["time"].get<double>());
    EXPECT_FALSE(replay_decode(list[i]["replay"].get<std::string>()).empty());
    EXPECT_EQ(list[i]["checkpoints"].size(), shippedLine["checkpoints"].size());
  }
  EXPECT_EQ(list[3]["alias"], "Your PB");
  EXPECT_EQ(list[3]["player_image"], true);
  EXPECT_EQ(list[3]["car_dict"]["car"], TDFleet::fleet().cars()["T1C3"]);
  // This time is faster than the 7000 before, yet the list must not change, unlike in a test race,
  // where the own best is looked up again.
  race->playerGhostFetched({{"time", 6000}});
  EXPECT_EQ(race->getOpponents(), list) << "the career list stays for the life of the screen";
}

TEST_F(RaceOpponentsTest, ADuelChallengerShowsAPhotoOnlyFromTheCachesFolder) {
  struct Case {
    const char* what;
    const char* pictureId;
    bool file;
    // The key is the file name without any folder steps, so ../../p3 has to become p3.jpg.
    const char* cachedKey;  // null: none
  };
  const Case cases[] = {
      {"no cached photo", "p1", false, nullptr},
      {"a cached photo", "p2", true, "p2.jpg"},
      {"an id that tries to leave the folder", "../../p3", true, "p3.jpg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    player->facebook_friends_pictures() = {{"chal/../x", {{"id", c.pictureId}}}};
    if (c.file) {
      const std::string name = std::string(c.cachedKey);
      // An empty file is enough, because only its presence decides whether the entry gets the key.
      FILE* f = std::fopen(utils_cache_path(name).value().c_str(), "wb");
      ASSERT_NE(f, nullptr);
      std::fclose(f);
    }
    Json options = {{"race_type", 3}, {"track_type", 2}, {"track_id", kTrackId}, {"race_direction", 1}};
    options["challenge"] = {{"from_player_alias", "Chal"},
                            {"from_player_fbid", "chal/../x"},
                            {"from_time", 4800},
                            {"from_ghost", ghost_text(4800)}};
    auto race = RaceViewController::createAs<TimesRace>(options);
    const Json list = race->getOpponents();
    // The challenger is alone in a duel, although the track has an author run that other race
    // kinds would list.
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["type"], "duel");
    EXPECT_EQ(list[0]["alias"], "Chal");
    EXPECT_EQ(list[0]["label"], "Chal");
    EXPECT_EQ(list[0]["time"], 4800);
    EXPECT_EQ(list[0].contains("cached_image_key"), c.cachedKey != nullptr);
    if (c.cachedKey) {
      EXPECT_EQ(list[0]["cached_image_key"], c.cachedKey);
    }
    const std::string tag = list[0]["labeltex"].get<std::string>();
    // The tag name is built from the player's id chal/../x with slashes and dots dropped, which
    // leaves chalx after duel, so the tag cannot point into another folder.
    EXPECT_NE(tag.find("duelchalx"), std::string::npos) << tag;
    EXPECT_EQ(tag.find('/'), std::string::npos);
  }
}

}  // namespace race_opponents
}  // namespace
