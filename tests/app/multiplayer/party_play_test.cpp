// The hot-seat party on a settings store in a temporary folder: places and points, the orders of
// play, the race session, loading a stored party (also a malformed one), the rules and the profile's
// view of the party.
#include "app/multiplayer/party_play.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <numeric>
#include <set>

#include "app/multiplayer/party_player_record.h"
#include "app/player/td_player.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "tests/support/child_process.h"
#include "tests/support/fake_game_center.h"
#include "tests/support/log_capture.h"
#include "tests/support/player_world.h"
#include "tests/support/temp_dir.h"

namespace {

// The tests only store this text and compare it whole, so its content has no effect on them. It
// has to be a string, because a stored player whose replay is no text is dropped on loading.
constexpr const char* kReplay = "[4,1,\"eJw=\"]";

std::vector<std::string> aliases_of(const std::vector<PartyPlayer>& players) {
  std::vector<std::string> aliases;
  // A record without an alias makes at() throw, so a nameless player cannot slip through a
  // comparison.
  for (const PartyPlayer& player : players) aliases.push_back(player->at("alias").get<std::string>());
  return aliases;
}

std::vector<int> ints_of(const std::vector<PartyPlayer>& players, const char* key) {
  std::vector<int> values;
  // A missing key reads as -1, which is neither a place, a score nor a position, so it shows up as
  // a mismatch in the compared lists.
  for (const PartyPlayer& player : players) values.push_back(player->value(key, -1));
  return values;
}

// Tests build a party with partyWithScores or load, drive it through race or by single calls, and
// read the records. The records are shared, so a change made by the party shows in players() at
// once. To see what was really stored, a test calls openSettings and then load.
class PartyPlayTest : public testing::Test {
 protected:
  PartyPlayTest() { openSettings(); }

  // The store read afresh from its file, as at the next launch.
  void openSettings() {
    // Pending changes are written out and the old store is dropped before the new one reads the
    // file; the other order would read an outdated file. In the constructor there is no store yet,
    // hence the check. A party made earlier was built on the old store, so load has to follow
    // before it is used again.
    if (settings) settings->synchronize();
    settings.reset();
    settings = std::make_unique<UserDefaults>(dir.path() + "/settings.json", loop);
  }
  PartyPlay& load() {
    // The new party takes its players and rules from the store as it is now. Records held from the
    // former party no longer belong to it.
    party = std::make_unique<PartyPlay>(*settings, center);
    return *party;
  }
  // A party of players "P0", "P1" ... with these scores, in a store holding nothing else.
  PartyPlay& partyWithScores(const std::vector<int>& scores) {
    // The tests that run through a table call this once per row in one store, so the players and
    // rules of the row before must go before the party loads.
    for (const char* key : {kTorvandaPartyPlayersSetting, kTorvandaPartyRulesOrderSetting,
                            kTorvandaPartyRulesRestartsSetting}) {
      settings->removeObjectForKey(key);
    }
    load();
    for (size_t i = 0; i < scores.size(); ++i) {
      // The new player is the last in the list, which is how back() finds the record to give the
      // score to. The score is written into the record only; it reaches the store when the party
      // is next saved.
      party->addPlayer("P" + std::to_string(i), 0, 0);
      (*party->players().back())["score"] = scores[i];
    }
    return *party;
  }
  // One race in the order of play, each player driving the time of his party position (0: none).
  void race(const std::vector<int>& times) {
    // The rule decides who drives first, but the times are looked up by each player's index, so a
    // test can list them without knowing the order. With {6100, 0, 5900} P2 gets 5900 whenever his
    // turn comes.
    party->startRaceSession();
    // The loop ends because the party returns null once the last player has been passed, so the
    // switch at the end of the body must happen for untimed players as well.
    while (PartyPlayer player = party->getCurrentPlayer()) {
      const int time = times.at(player->at("index").get<size_t>());
      // A time of 0 saves nothing, but the player's turn is still used up.
      if (time > 0)
        party->saveTimeForCurrentPlayer(static_cast<float>(time), Json::array({time / 2}), kReplay,
                                        Json{{"car", "T1C1"}});
      party->switchToNextPlayer();
    }
    party->finishRaceSession();
  }
  int changes() const { return changes_; }

  // The order of these members matters. The store needs the loop and the folder, and the party
  // needs the store and the notification centre; destruction runs backwards, so the party goes
  // first.
  ManualClockLoop loop;
  TempDir dir{"party"};
  NotificationCenter center;
  std::unique_ptr<UserDefaults> settings;
  std::unique_ptr<PartyPlay> party;

 private:
  std::shared_ptr<int> observer_ = std::make_shared<int>(0);
  int changes_ = 0;
  // The token comes last so that the counter and the observer exist when the callback is
  // registered, and so that it is destroyed before either of them.
  ObserverToken token_ = center.addObserver(observer_, kGamePartyPlayChangedNotification, nullptr,
                                            [this](const Notification&) { ++changes_; });
};

// The three lists run by party position, not by finish, so entry 0 belongs to P0 in each of them.
struct RaceRow {
  const char* name;
  std::vector<int> times;  // hundredths by party position; 0 no time
  std::vector<int> places;
  std::vector<int> points;
};

// The rows follow from 10, 5, 2 and 1 points for the first four places and none after. Players who
// tie take the sum for the places they cover, divided by their number and rounded down: two firsts
// get (10 + 5) / 2 = 7, four get 18 / 4 = 4, eight get 18 / 8 = 2, and two fourths get 1 / 2 = 0.
// The place after a tie skips ahead, as in 1, 1, 3.
TEST_F(PartyPlayTest, PlacesAndPointsOfARace) {
  const RaceRow rows[] = {
      {"one of two without a time", {6100, 0}, {1, 5}, {10, 0}},
      {"two share the first of three", {6100, 6100, 6350}, {1, 1, 3}, {7, 7, 2}},
      // Shared places split the points of the places they cover.
      {"first shared by 2", {100, 100}, {1, 1}, {7, 7}},
      {"first shared by 3", {100, 100, 100}, {1, 1, 1}, {5, 5, 5}},
      {"first shared by 4", {100, 100, 100, 100}, {1, 1, 1, 1}, {4, 4, 4, 4}},
      {"first shared by 8", std::vector<int>(8, 100), std::vector<int>(8, 1), std::vector<int>(8, 2)},
      {"second shared by 2", {100, 200, 200}, {1, 2, 2}, {10, 3, 3}},
      {"second shared by 3", {100, 200, 200, 200}, {1, 2, 2, 2}, {10, 2, 2, 2}},
      {"third shared by 2", {100, 200, 300, 300}, {1, 2, 3, 3}, {10, 5, 1, 1}},
      {"fourth shared by 2", {100, 200, 300, 400, 400}, {1, 2, 3, 4, 4}, {10, 5, 2, 0, 0}},
      // Place 5 is also the place of a player without a time.
      {"nobody timed", {0, 0, 0}, {5, 5, 5}, {0, 0, 0}},
      {"seven timed, one not",
       {300, 100, 700, 0, 200, 500, 400, 600},
       {3, 1, 7, 5, 2, 5, 4, 6},
       {2, 10, 0, 0, 5, 0, 1, 0}},
      {"the faster time wins, not the party order", {6350, 6100}, {2, 1}, {5, 10}},
  };
  for (const RaceRow& row : rows) {
    SCOPED_TRACE(row.name);
    // Starting from 0 points makes the total after one race equal to what that race gave, so the
    // same column serves for both checks.
    partyWithScores(std::vector<int>(row.times.size(), 0));
    race(row.times);
    EXPECT_EQ(ints_of(party->players(), "place"), row.places);
    EXPECT_EQ(ints_of(party->players(), "score_increment"), row.points);
    EXPECT_EQ(ints_of(party->players(), "score"), row.points);
    // Finishing the race also ends the session, and -1 is the index outside of one.
    EXPECT_EQ(party->getCurrentPlayerIndex(), -1);
    const bool anyTime = std::any_of(row.times.begin(), row.times.end(), [](int t) { return t > 0; });
    // The best player by time is null when nobody has a time, so callers must check before reading
    // from it.
    EXPECT_EQ(party->getBestPlayerByTime() != nullptr, anyTime);
    // By place: the places rise, the players without a time among the fifth places.
    const std::vector<int> byPlace = ints_of(party->getPlayersOrderedByPlace(), "place");
    EXPECT_TRUE(std::is_sorted(byPlace.begin(), byPlace.end()));
    // The race is saved with the party.
    EXPECT_EQ(settings->objectForKey(kTorvandaPartyPlayersSetting), party->getPlayers());
  }
}

TEST_F(PartyPlayTest, PointsAddUpOverRacesAndTheBestTimeLeadsTheTimeOrder) {
  partyWithScores({0, 0, 0});
  // The first race gives P2 10 points and P0 5. The second gives P0 10 and P1 5, which makes 15, 5
  // and 10.
  race({6100, 0, 5900});
  race({6000, 6200, 0});
  EXPECT_EQ(ints_of(party->players(), "score"), (std::vector<int>{15, 5, 10}));
  // Only the times of the last race count. P2's 5900 from the first would otherwise beat P0's
  // 6000, but without a time in the second he comes last.
  EXPECT_EQ(aliases_of(party->getPlayersOrderedByTime()), (std::vector<std::string>{"P0", "P1", "P2"}));
  EXPECT_EQ(party->getBestPlayerByTime()->at("alias"), "P0");
  EXPECT_EQ(party->getBestPlayerByTime()->at("replay"), kReplay);
}

// The order column names the players turn by turn, while the overall column goes by party
// position, so the two cannot be compared entry by entry.
struct OrderRow {
  const char* name;
  std::vector<int> scores;
  int rule;
  std::vector<std::string> order;  // of play
  std::vector<int> overall;        // from the descending ordering, by party position
};

TEST_F(PartyPlayTest, TheOrderOfPlayFollowsTheRuleAndEqualScoresKeepThePartyOrder) {
  // Equal scores share a rank and the next rank skips: 5, 10, 0, 5 gives 2, 1, 4, 2. With
  // everybody at 0 there is no ranking yet and the rank is 0. P0 and P3, both with 5 points, play
  // in party order under either rule.
  const OrderRow rows[] = {
      {"all at 0, best last", {0, 0, 0}, 2, {"P0", "P1", "P2"}, {0, 0, 0}},
      {"all at 0, best first", {0, 0, 0}, 1, {"P0", "P1", "P2"}, {0, 0, 0}},
      {"best first", {5, 10, 0, 5}, 1, {"P1", "P0", "P3", "P2"}, {2, 1, 4, 2}},
      {"best last", {5, 10, 0, 5}, 2, {"P2", "P0", "P3", "P1"}, {2, 1, 4, 2}},
      {"a stored rule outside both plays best first", {5, 10}, 7, {"P1", "P0"}, {2, 1}},
  };
  for (const OrderRow& row : rows) {
    SCOPED_TRACE(row.name);
    partyWithScores(row.scores);
    party->setPlayOrderRule(row.rule);
    // The call is made for what it writes: it puts overall_place into the records. These must be
    // read before the next ordering, which may count from the other end and replace them.
    party->getPlayersOrderedByScoreAscending(false);
    EXPECT_EQ(ints_of(party->players(), "overall_place"), row.overall);
    // The list of the turn view and the turns themselves agree, call after call.
    const std::vector<PartyPlayer> listed = party->getPlayersOrderedByScoreAscending(row.rule == 2);
    party->startRaceSession();
    std::vector<std::string> turns;
    for (size_t turn = 0; turn < row.scores.size(); ++turn) {
      // Asking twice must give the same record; only switchToNextPlayer moves the turn on.
      EXPECT_EQ(party->getCurrentPlayer(), party->getCurrentPlayer());
      EXPECT_EQ(party->getCurrentPlayer(), listed[turn]);
      turns.push_back(party->getCurrentPlayer()->at("alias").get<std::string>());
      party->switchToNextPlayer();
    }
    EXPECT_EQ(turns, row.order);
    // After as many switches as there are players the turns are over, and the party does not begin
    // again with the first.
    EXPECT_EQ(party->getCurrentPlayer(), nullptr);
  }
}

TEST_F(PartyPlayTest, TheAscendingRanksCountFromTheLowestScore) {
  partyWithScores({20, 10, 10, 5});
  EXPECT_EQ(aliases_of(party->getPlayersOrderedByScoreAscending(true)),
            (std::vector<std::string>{"P3", "P1", "P2", "P0"}));
  // The lowest score ranks first here: P3 with 5 is 1, the two with 10 share 2, and P0 with 20 is
  // 4, since rank 3 is skipped.
  EXPECT_EQ(ints_of(party->players(), "overall_place"), (std::vector<int>{4, 2, 2, 1}));
  // This reads the ranks from the returned list, not by party position. Ordering the other way has
  // overwritten the ranks of the line before, with P0 now 1 and P3 now 4.
  EXPECT_EQ(ints_of(party->getPlayersOrderedByScoreAscending(false), "overall_place"),
            (std::vector<int>{1, 2, 2, 4}));
}

struct RunRow {
  const char* name;
  float second;
  float kept;
  std::string replay;
};

// Both runs are saved without a switch between them, so they belong to the same player, P0. Time,
// replay and car have to be kept or replaced together, or the replay would not fit the time. On an
// equal time the first run stays.
TEST_F(PartyPlayTest, ASecondRunReplacesTheFirstOnlyWhenFaster) {
  const RunRow rows[] = {
      {"slower", 6200, 6100, "first"},
      {"faster", 6000, 6000, "second"},
      {"equal", 6100, 6100, "first"},
  };
  for (const RunRow& row : rows) {
    SCOPED_TRACE(row.name);
    partyWithScores({0, 0});
    party->startRaceSession();
    party->saveTimeForCurrentPlayer(6100, Json::array({3000}), "first", Json{{"car", "T1C1"}});
    party->saveTimeForCurrentPlayer(row.second, Json::array({2900}), "second", Json{{"car", "T1C2"}});
    const Json& player = *party->players()[0];
    EXPECT_EQ(player.at("time").get<float>(), row.kept);
    EXPECT_EQ(player.at("replay"), row.replay);
    EXPECT_EQ(player.at("car_data").at("car"), row.replay == "first" ? "T1C1" : "T1C2");
    // A player who has not driven has a time of 0 and no replay key at all, so code must test for
    // the key before reading a replay.
    EXPECT_EQ(party->players()[1]->at("time").get<double>(), 0.0);
    EXPECT_FALSE(party->players()[1]->contains("replay"));
  }
}

TEST_F(PartyPlayTest, NoCurrentPlayerOutsideASessionAndATimeThenIsKeptNowhere) {
  partyWithScores({0, 0});
  EXPECT_EQ(party->getCurrentPlayerIndex(), -1);
  EXPECT_EQ(party->getCurrentPlayer(), nullptr);
  // With no session there is no one to take the time, and the call must leave the party as it is.
  party->saveTimeForCurrentPlayer(5000, Json::array(), kReplay, {});
  EXPECT_EQ(party->getBestPlayerByTime(), nullptr);

  party->startRaceSession();
  EXPECT_EQ(party->getCurrentPlayer()->at("alias"), "P0");
  party->switchToNextPlayer();
  party->switchToNextPlayer();
  // After the last turn the index equals the number of players, not -1. Both values mean that
  // nobody is driving, so getCurrentPlayer returns null and a time is ignored as before.
  EXPECT_EQ(party->getCurrentPlayerIndex(), 2);
  EXPECT_EQ(party->getCurrentPlayer(), nullptr);
  party->saveTimeForCurrentPlayer(5000, Json::array(), kReplay, {});
  EXPECT_EQ(party->getBestPlayerByTime(), nullptr);
}

TEST_F(PartyPlayTest, AnAbortedSessionDropsTheRaceAndKeepsTheScores) {
  partyWithScores({10, 5, 0});
  // This gives the party places 1, 2 and 5 and scores 20, 10 and 0, so there are results that the
  // abort could damage.
  race({6000, 6100, 0});
  const std::vector<int> places = ints_of(party->players(), "place");
  const std::vector<int> scores = ints_of(party->players(), "score");
  // The count is taken after the finished race, so only the notifications of the aborted session
  // are compared.
  const int before = changes();

  // With the best playing last, P2 is first to drive. His 5000 is the only time in the session and
  // has to vanish again.
  party->startRaceSession();
  party->saveTimeForCurrentPlayer(5000, Json::array({2500}), kReplay, {});
  party->switchToNextPlayer();
  party->abortRaceSession();

  EXPECT_EQ(ints_of(party->players(), "score"), scores);
  EXPECT_EQ(ints_of(party->players(), "place"), places);
  EXPECT_EQ(ints_of(party->players(), "score_increment"), (std::vector<int>{0, 0, 0}));
  // Untimed players must look as if they had never driven: time back to 0 and the three keys of a
  // run removed, not emptied.
  for (const PartyPlayer& player : party->players()) {
    EXPECT_EQ(player->at("time").get<double>(), 0.0);
    EXPECT_FALSE(player->contains("replay") || player->contains("checkpoints") ||
                 player->contains("car_data"));
  }
  EXPECT_EQ(party->getCurrentPlayerIndex(), -1);
  EXPECT_EQ(party->getBestPlayerByTime(), nullptr);
  // Starting, saving, switching and aborting together send a single notification.
  EXPECT_EQ(changes(), before + 1);
  EXPECT_EQ(settings->objectForKey(kTorvandaPartyPlayersSetting), party->getPlayers());
}

// Each row pairs a stored value with the players that should survive loading it and with the words
// expected in the log.
struct StoredRow {
  const char* name;
  Json stored;
  std::vector<std::string> aliases;  // of the party that loads
  std::string logged;                // a part of the log line; empty: none
};

// The extra fields are laid over a valid record, so a row names only what it wants to be wrong:
// {"index", 99} replaces the 0 and leaves the rest. Without an override the records share index 0,
// and that is how the row with a repeated index comes about.
Json stored_player(const std::string& alias, Json extra = Json::object()) {
  Json record = {{"index", 0}, {"alias", alias}, {"controls_type", 1}, {"controller_orientation", 0},
                 {"score", 7}, {"time", 0.0}};
  record.update(extra);
  return record;
}

// The record is a copy, so removing the key does not touch the caller's.
Json stored_without(Json record, const char* key) {
  record.erase(key);
  return record;
}

TEST_F(PartyPlayTest, AMalformedStoredPartyLoadsItsSoundPlayers) {
  Json twelve = Json::array();
  for (int i = 0; i < 12; ++i) twelve.push_back(stored_player("P" + std::to_string(i)));
  // A player with one bad field is dropped whole, and those after him still load. Numbers stored
  // as text are not converted, so a score of "10" is as bad as none. The index is the exception:
  // it is assigned anew and cannot make a player invalid. Of twelve entries the first eight stay.
  const StoredRow rows[] = {
      {"not a list", Json{{"alias", "A"}}, {}, "not a list"},
      {"entries that are not dictionaries",
       Json::array({1, "B", stored_player("A"), Json::array()}),
       {"A"},
       "not a dictionary"},
      // The party numbers its players itself.
      {"index missing",
       Json::array({stored_without(stored_player("A"), "index"), stored_player("B")}),
       {"A", "B"},
       ""},
      {"index repeated",
       Json::array({stored_player("A"), stored_player("B"), stored_player("C")}),
       {"A", "B", "C"},
       ""},
      {"index negative and 99",
       Json::array({stored_player("A", {{"index", -1}}), stored_player("B", {{"index", 99}})}),
       {"A", "B"},
       ""},
      {"alias missing",
       Json::array({stored_without(stored_player("A"), "alias"), stored_player("B")}),
       {"B"},
       "no nickname"},
      {"alias empty", Json::array({stored_player(""), stored_player("B")}), {"B"}, "no nickname"},
      {"alias not text",
       Json::array({stored_player("A", {{"alias", 12}}), stored_player("B")}),
       {"B"},
       "no nickname"},
      {"controls 7",
       Json::array({stored_player("A", {{"controls_type", 7}}), stored_player("B")}),
       {"B"},
       "control scheme"},
      {"controls as text",
       Json::array({stored_player("A", {{"controls_type", "2"}}), stored_player("B")}),
       {"B"},
       "control scheme"},
      {"score as text",
       Json::array({stored_player("A", {{"score", "10"}}), stored_player("B")}),
       {"B"},
       "no score"},
      {"time as text",
       Json::array({stored_player("A", {{"time", "6100"}}), stored_player("B")}),
       {"B"},
       "a bad time"},
      {"a replay that is no text",
       Json::array({stored_player("A", {{"replay", 4}}), stored_player("B")}),
       {"B"},
       "a bad replay"},
      {"twelve entries", twelve, {"P0", "P1", "P2", "P3", "P4", "P5", "P6", "P7"}, "more than 8"},
  };
  for (const StoredRow& row : rows) {
    SCOPED_TRACE(row.name);
    settings->setObject(row.stored, kTorvandaPartyPlayersSetting);
    // The capture starts just before loading and is made anew for each row, so a line logged by
    // one row cannot satisfy another.
    LogCapture log;
    load();
    EXPECT_EQ(aliases_of(party->players()), row.aliases);
    // Whatever was stored, the players that load are numbered from 0 without gaps: when A is
    // dropped, B becomes 0.
    EXPECT_EQ(ints_of(party->players(), "index"), [&] {
      std::vector<int> positions(row.aliases.size());
      std::iota(positions.begin(), positions.end(), 0);
      return positions;
    }());
    if (row.logged.empty()) {
      // Rows that only repair the index must log nothing at all.
      EXPECT_TRUE(log.lines().empty());
    } else {
      EXPECT_TRUE(log.contains(row.logged)) << (log.lines().empty() ? "" : log.lines()[0]);
    }
    // Loading writes nothing back.
    EXPECT_EQ(settings->objectForKey(kTorvandaPartyPlayersSetting), row.stored);
  }
}

TEST_F(PartyPlayTest, ARecordNotAtItsIndexRemovesNobody) {
  partyWithScores({1, 2, 3});
  // This copy equals P1 in each field, index included, but is another object. A player is removed
  // only if the party holds this very record.
  const PartyPlayer outsider = std::make_shared<Json>(*party->players()[1]);
  // P2's own record then gets three wrong indexes: 0, where P0 sits; 99, past the end; and "2",
  // the right number but as text. None of them may remove P2, nor P0 in his place.
  const PartyPlayer wrongIndex = party->players()[2];
  party->removePlayer(outsider);
  (*wrongIndex)["index"] = 0;
  party->removePlayer(wrongIndex);
  (*wrongIndex)["index"] = 99;
  party->removePlayer(wrongIndex);
  (*wrongIndex)["index"] = "2";
  party->removePlayer(wrongIndex);
  EXPECT_EQ(aliases_of(party->players()), (std::vector<std::string>{"P0", "P1", "P2"}));
}

TEST_F(PartyPlayTest, RemovingTheMiddleOfThreeRenumbersAndSaves) {
  partyWithScores({0, 0, 0});
  EXPECT_EQ(ints_of(party->players(), "index"), (std::vector<int>{0, 1, 2}));
  const int before = changes();
  // P2 moves from position 2 to 1 and must be renumbered along with it, since a record whose index
  // does not match its position could no longer be removed.
  party->removePlayer(party->players()[1]);
  EXPECT_EQ(aliases_of(party->players()), (std::vector<std::string>{"P0", "P2"}));
  EXPECT_EQ(ints_of(party->players(), "index"), (std::vector<int>{0, 1}));
  EXPECT_EQ(changes(), before + 1);
  // The test does not save by itself, so the shorter list can come back only if the removal was
  // stored by the party.
  openSettings();
  load();
  EXPECT_EQ(aliases_of(party->players()), (std::vector<std::string>{"P0", "P2"}));
  EXPECT_EQ(ints_of(party->players(), "index"), (std::vector<int>{0, 1}));
}

TEST_F(PartyPlayTest, NicknamesAreComparedExactly) {
  load();
  party->addPlayer("Rally Ace", 2, 0);
  EXPECT_FALSE(party->isAliasValid("Rally Ace"));
  EXPECT_TRUE(party->isAliasValid("rally ace"));
  EXPECT_TRUE(party->isAliasValid("Rally Ace "));
  // The whole record is compared, so a new player has exactly these six keys. There is no place
  // and no replay until a race has set them.
  EXPECT_EQ(*party->players()[0], (Json{{"index", 0},
                                        {"alias", "Rally Ace"},
                                        {"controls_type", 2},
                                        {"controller_orientation", 0},
                                        {"score", 0},
                                        {"time", 0.0}}));
}

TEST_F(PartyPlayTest, TheFirstLaunchHasTheDefaultRulesWithoutWritingThem) {
  load();
  EXPECT_TRUE(party->players().empty());
  EXPECT_EQ(party->getPlayOrderRule(), PartyPlay::kBestPlayerLast);
  EXPECT_EQ(party->getRestartRule(), PartyPlay::kRestartToStart);
  EXPECT_EQ(party->getCurrentPlayerIndex(), -1);
  EXPECT_EQ(party->getCurrentPlayer(), nullptr);
  // Reading a default rule must not store it: after the getters above, the store is still empty.
  EXPECT_EQ(settings->dictionaryRepresentation(), Json::object());

  party->setPlayOrderRule(PartyPlay::kBestPlayerFirst);
  party->setRestartRule(PartyPlay::kRestartsForbidden);
  // The rules are stored without a notification, unlike removing a player or resetting the score,
  // so an observer of party changes will not hear of them.
  EXPECT_EQ(changes(), 0);
  openSettings();
  load();
  EXPECT_EQ(party->getPlayOrderRule(), PartyPlay::kBestPlayerFirst);
  EXPECT_EQ(party->getRestartRule(), PartyPlay::kRestartsForbidden);
}

TEST_F(PartyPlayTest, APartySavedByAnotherProcessLoadsEqual) {
  Json saved;
  // What the child changes in memory does not reach this process; only the settings file carries
  // over. That is why the child writes the store out before it ends.
  ASSERT_TRUE(run_in_child([&] {
    partyWithScores({0, 0, 0});
    race({6100, 0, 5900});
    party->startRaceSession();
    party->saveTimeForCurrentPlayer(6000, Json::array({3000}), kReplay, Json{{"car", "T1C1"}});
    // The session is finished after one turn, with two players still to come. They count as
    // untimed and get no points.
    party->finishRaceSession();
    party.reset();
    settings->synchronize();
  }));
  openSettings();
  load();
  ASSERT_EQ(party->players().size(), 3u);
  // The second race had only the player with the fewest points timed, who drove first.
  EXPECT_EQ(ints_of(party->players(), "score"), (std::vector<int>{5, 10, 10}));
  EXPECT_EQ(party->players()[1]->at("replay"), kReplay);
  EXPECT_EQ(party->players()[1]->at("car_data"), (Json{{"car", "T1C1"}}));
  // Saving the loaded party again changes nothing.
  const Json stored = settings->objectForKey(kTorvandaPartyPlayersSetting);
  // Loading and writing out again must give the same value, or a saved party would drift a little
  // with each launch.
  EXPECT_EQ(party->getPlayers(), stored);
  party->savePlayers();
  EXPECT_EQ(settings->objectForKey(kTorvandaPartyPlayersSetting), stored);
}

TEST_F(PartyPlayTest, AScoreResetIsSavedAndSurvivesARestart) {
  partyWithScores({0, 0});
  race({6000, 6100});
  // The race has sent notifications of its own, so the count is taken after it and covers the
  // reset alone.
  const int before = changes();
  party->resetScore();
  EXPECT_EQ(ints_of(party->players(), "score"), (std::vector<int>{0, 0}));
  EXPECT_EQ(changes(), before + 1);
  // The scores were 10 and 5 in the store before. Finding 0 after a restart shows that the reset
  // saved itself, and the aliases show that the players stayed.
  openSettings();
  load();
  EXPECT_EQ(ints_of(party->players(), "score"), (std::vector<int>{0, 0}));
  EXPECT_EQ(aliases_of(party->players()), (std::vector<std::string>{"P0", "P1"}));
}

TEST_F(PartyPlayTest, TheProfileCountsThePartyForItsHotSeatAchievements) {
  PlayerWorld world{loop};
  FakeGameCenter gameCenter{world.center};
  PartyPlay hotSeat(*world.settings, world.center);
  PlayerServices services = world.services();
  // The services hold plain pointers to the two local objects, so these have to be filled in
  // before the player is installed and must live as long as he is used here.
  services.gameCenter = &gameCenter;
  services.hotSeat = &hotSeat;
  TDPlayer& player = TDPlayer::installCurrentPlayerForTesting(services);
  const auto completed = [&] {
    std::set<std::string> keys;
    const std::string prefix = player.getAchievementPrefix() + ".";
    // The value gets a name of its own because items() refers to it for the whole loop.
    const Json saved = player.getSavedAchievements();
    for (const auto& [identifier, percent] : saved.items()) {
      // Only achievements at exactly 100 percent count as completed. The prefix, with its dot, is
      // cut off so that the expected names do not depend on it.
      if (percent == 100.0) keys.insert(identifier.substr(prefix.size()));
    }
    return keys;
  };
  for (const char* alias : {"A", "B", "C"}) hotSeat.addPlayer(alias, 0, 0);
  player.evaluateAchievementsAfterHotSeatRace();
  // The loop gets a turn before the achievements are read, so work queued for now is done by then.
  loop.advance(0.0);
  EXPECT_TRUE(completed().empty());
  // Three players complete nothing and the fourth makes the difference, so the test fixes the
  // limit at four from both sides.
  hotSeat.addPlayer("D", 0, 0);
  player.evaluateAchievementsAfterHotSeatRace();
  loop.advance(0.0);
  EXPECT_EQ(completed(), (std::set<std::string>{"4Cylinder"}));
}

}  // namespace
