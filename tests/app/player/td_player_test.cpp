/*
 * Drives a real TDPlayer through balance changes, server ids and registration, and reads the
 * effects from three places: the returned value, the posted notifications and the records in the
 * settings and cloud stores. The first fixture runs on a manual clock, so a queued save reaches
 * the store only when a test settles the loop. The second one registers against a local test
 * server, and there a test must wait until the HTTP client has nothing pending before it looks at
 * the profile.
 */
#include "app/player/td_player.h"

#include <gtest/gtest.h>

#include <climits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/player/torvanda_client.h"
#include "platform/foundation/run_loop.h"
#include "tests/support/net_test.h"
#include "tests/support/player_world.h"
#include "tests/support/test_game_server.h"

namespace {

class TDPlayerTest : public testing::Test {
 protected:
  // Runs the saves queued so far.
  void settle() { loop.advance(0.0); }
  // The record of the last save that reached the settings store.
  int savedCash() { return world.storedRecord(*world.settings).value("kGameStateCash", -1); }

  // Must stand before the world, which is built from it: members are initialised in the order of
  // their declaration and destroyed in reverse.
  ManualClockLoop loop;
  PlayerWorld world{loop};
};

TEST_F(TDPlayerTest, CurrenciesChangeTheirBalancePostTheChangeAndAskForASave) {
  TDPlayer& player = world.makePlayer();
  player.adjustCash(300);
  settle();
  ASSERT_EQ(savedCash(), 300);

  // A balance never goes below zero.
  EXPECT_EQ(player.adjustCash(-500), 0);
  // The post carries the change that was asked for, not the one that took effect: 300 - 500 is cut
  // to 0, so 300 went away, yet the amount reads -500.
  EXPECT_EQ(world.posted().back(), R"(kGameCashAdjustNotification {"amount":-500})");
  settle();
  EXPECT_EQ(savedCash(), 0);

  // Without the flag the change is posted but not saved.
  EXPECT_EQ(player.adjustFame(40, false), 40);
  EXPECT_EQ(world.posted().back(), R"(kGameXPAdjustNotification {"amount":40})");
  EXPECT_EQ(player.adjustCash(7, false), 7);
  settle();
  // The balance in memory is now 7, but no save was queued, so settling leaves the 0 of the last
  // save in the record.
  EXPECT_EQ(savedCash(), 0);
  EXPECT_EQ(world.storedRecord(*world.settings)["kGameStateFame"], 0);

  EXPECT_EQ(player.adjustCoins(3), 3);
  EXPECT_EQ(world.posted().back(), R"(kGameCoinsAdjustNotification {"amount":3})");

  // Tokens post nothing, and are saved like the rest.
  size_t posts = world.posted().size();
  // Checked by the number of posts, because the last post would still be the one about the coins.
  EXPECT_EQ(player.adjustTokens(5), 5);
  EXPECT_EQ(world.posted().size(), posts);
  settle();
  EXPECT_EQ(world.storedRecord(*world.settings)["kGameStateTokens"], 5);
}

TEST_F(TDPlayerTest, CurrenciesStayBetweenZeroAndTheIntegerLimit) {
  TDPlayer& player = world.makePlayer();
  player.adjustCash(INT_MAX, false);
  // INT_MAX + 1 does not fit a signed int, so the balance stays at the limit while the post still
  // says 1.
  EXPECT_EQ(player.adjustCash(1, false), INT_MAX);
  EXPECT_EQ(world.posted().back(), R"(kGameCashAdjustNotification {"amount":1})");
  // INT_MAX + INT_MIN is -1, which is cut to 0. The second call starts from 0, reaches INT_MIN and
  // is cut to 0 as well.
  EXPECT_EQ(player.adjustCash(INT_MIN, false), 0);
  EXPECT_EQ(player.adjustCash(INT_MIN, false), 0);
  // If INT_MIN were kept as the balance, the -1 that follows would overflow.
  player.adjustTokens(INT_MIN, false);
  EXPECT_EQ(player.adjustTokens(-1, false), 0);
  player.adjustFame(INT_MAX, false);
  EXPECT_EQ(player.adjustFame(INT_MAX, false), INT_MAX);
  EXPECT_EQ(player.adjustCoins(-1, false), 0);
}

TEST_F(TDPlayerTest, ANegativeBalanceOfAnOlderSaveLoadsAsZero) {
  TDPlayer& first = world.makePlayer();
  first.saveCareerMilestone("gotFunds");
  // Starting from a record the player wrote itself keeps the other keys valid, so that the edited
  // values alone are under test.
  Json record = first.saveRecord(1234);
  record["kGameStateCash"] = -2000000000;
  record["kGameStateCoins"] = -50;
  record["kGameStateTokens"] = -1;
  record["kGameStateFame"] = -7;
  // Marks the edited record. Without it, zero balances could just as well come from a new profile
  // that never read the record.
  record["signedInFacebookAlias"] = "older";
  world.storeRecord(*world.settings, record);
  // With the cloud entry gone, the edited record in the settings is the one left to load.
  world.cloud->removeObjectForKey("sgs");
  TDPlayer& player = world.makePlayer();
  ASSERT_EQ(player.alias(), "older");
  EXPECT_EQ(player.getCash(), 0);
  EXPECT_EQ(player.getCoins(), 0);
  EXPECT_EQ(player.getTokens(), 0);
  EXPECT_EQ(player.getFame(), 0);
}

TEST_F(TDPlayerTest, ServerIdIsGroupedByFourWithEnDashes) {
  struct Case {
    std::optional<std::string> id;
    std::optional<std::string> shown;
  };
  // In the last row each letter takes two bytes in UTF-8, so a count by bytes would put the first
  // dash after the second letter instead of the fourth.
  const Case cases[] = {
      // Absent stays absent, short ids stay whole.
      {std::nullopt, std::nullopt},
      {"", ""},
      {"4711", "4711"},
      // Groups of four with a dash between them and none at the end.
      {"ABCDEFG", "ABCD\u2013EFG"},
      {"ABCDEFGH", "ABCD\u2013EFGH"},
      {"123456789", "1234\u20135678\u20139"},
      // Characters, not bytes, are counted.
      {"\u00e9\u00e9\u00e9\u00e9\u00e9", "\u00e9\u00e9\u00e9\u00e9\u2013\u00e9"},
  };
  TDPlayer& player = world.makePlayer();
  for (const auto& c : cases) {
    player.setServerID(c.id);
    // Both sides are optionals, so an absent result does not pass for an empty string.
    EXPECT_EQ(player.getHumanReadableServerID(), c.shown) << c.id.value_or("(absent)");
  }
}

TEST_F(TDPlayerTest, TheProfileIsCreatedOnceAndKeepsItsPlayerId) {
  TDPlayer& player = world.makePlayer();
  EXPECT_EQ(&TDPlayer::currentPlayer(), &player);
  // The count stays at one below: asking for the current player again returns the same object and
  // does not load a second time.
  EXPECT_EQ(world.postedCount(kGameSaveLoaded), 1);
  std::string id = player.playerID().value_or("");
  EXPECT_EQ(&TDPlayer::currentPlayer(), &player);
  EXPECT_EQ(world.postedCount(kGameSaveLoaded), 1);
  EXPECT_EQ(player.playerID(), id);
  // A random version 4 UUID per installation.
  EXPECT_EQ(id.size(), 36u);
  // The third group of a UUID starts after 8 digits, a dash, 4 digits and a dash, which is index
  // 14, and its first digit is the version.
  EXPECT_EQ(id[14], '4');
  EXPECT_NE(TDPlayer::generatePlayerId(), TDPlayer::generatePlayerId());
}

// Registration against a local server. The world is held by pointer because it needs the server's
// address, which is handed over in SetUp.
class TDPlayerServerTest : public NetTest {
 protected:
  void SetUp() override {
    world = std::make_unique<PlayerWorld>(loop, server.baseAddress());
    addSecret("issued-key-");
    addSecret("auth-SECRET");
  }
  void TearDown() override {
    // Released by hand, since members of the fixture would otherwise outlive the teardown of the
    // base class.
    world.reset();
    NetTest::TearDown();
  }

  // Asks for the registration and waits until the client has nothing pending.
  void registerPlayer(TDPlayer& player) {
    player.addPlayerOnServer();
    // If the player sent nothing, the count is zero at once, so this helper also serves tests that
    // expect no request.
    EXPECT_TRUE(spinUntil([&] { return world->client->http().pendingCount() == 0; }));
    // One more turn without waiting, so that work the reply left on the loop runs before the
    // caller checks the profile.
    loop.runOnce(0.0);
  }

  TestGameServer server;
  std::unique_ptr<PlayerWorld> world;
};

TEST_F(TDPlayerServerTest, RegistrationStoresTheIssuedIdentityAndSavesIt) {
  TDPlayer& player = world->makePlayer();
  registerPlayer(player);
  ASSERT_EQ(server.requestsTo("player/add_player").size(), 1u);
  // The number the server answers is kept as its text.
  ASSERT_TRUE(player.serverID());
  // Holds only for plain decimal text: "7.0" or "007" would both come back as "7" and differ.
  EXPECT_EQ(std::to_string(std::stoi(*player.serverID())), *player.serverID());
  EXPECT_EQ(player.serverAuth(), "issued-key-" + *player.serverID());
  EXPECT_TRUE(log.contains(*player.serverID()));
  spinFor(0.01);
  Json saved = world->storedRecord(*world->cloud);
  EXPECT_EQ(saved["signedInPlayerId"], *player.serverID());
  EXPECT_EQ(saved["signedInPlayerAuth"], *player.serverAuth());
}

TEST_F(TDPlayerServerTest, NothingIsSentWhileEitherIdentityIsPresent) {
  TDPlayer& player = world->makePlayer();
  // The two halves cover an id without a key and then a key without an id. The final check counts
  // requests over both attempts.
  player.setServerID("4242");
  registerPlayer(player);
  player.setServerID(std::nullopt);
  player.setServerAuth("auth-SECRET-2");
  registerPlayer(player);
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(TDPlayerServerTest, ALateRegistrationReplyKeepsAnIdentityTheProfileGotMeanwhile) {
  TDPlayer& player = world->makePlayer();
  player.addPlayerOnServer();
  player.setServerID("4242");  // an account restored while the request was out
  EXPECT_TRUE(spinUntil([&] { return world->client->http().pendingCount() == 0; }));
  loop.runOnce(0.0);
  ASSERT_EQ(server.requestsTo("player/add_player").size(), 1u);
  EXPECT_EQ(player.serverID(), "4242");
  // The late reply is dropped as a whole. Keeping just its key would pair the id 4242 with a key
  // issued for another id.
  EXPECT_FALSE(player.serverAuth());
}

TEST_F(TDPlayerServerTest, AnAnswerThatCannotBeReadOnlySavesTheIdentityAgain) {
  // 100,000 levels of nesting, which could exhaust the stack of a parser that recurses once per
  // level.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  const ScriptedAnswer unreadable[] = {
      {ScriptedAnswer::Kind::NotJson},
      // Far deeper than any reply, yet well under the size cap: 600 KB and 8 MiB.
      {ScriptedAnswer::Kind::Body, 0, 0.0, R"({"code":0,"server_id":7,"x":)" + deep + "}"},
      {ScriptedAnswer::Kind::Body, 0, 0.0, std::string(8u << 20, '[')},
  };
  for (const ScriptedAnswer& answer : unreadable) {
    TDPlayer& player = world->makePlayer();
    server.script("POST", "player/add_player", answer);
    registerPlayer(player);
    EXPECT_FALSE(player.serverID());
    EXPECT_FALSE(player.serverAuth());
    spinFor(0.01);
    Json saved = world->storedRecord(*world->settings);
    // The player id in the record proves that a save ran. The second answer even contains a
    // server_id of 7, which must not be picked out of a body that failed to parse.
    EXPECT_EQ(saved["kGamePlayerId"], *player.playerID());
    EXPECT_FALSE(saved.contains("signedInPlayerId"));
  }
}

TEST_F(TDPlayerServerTest, AFailedRegistrationChangesNothing) {
  TDPlayer& player = world->makePlayer();
  // Writes a record first, so that the comparison at the end has a real save to compare with.
  player.secureSavePlayerData();
  Json before = world->storedRecord(*world->settings);
  server.script("POST", "player/add_player", {ScriptedAnswer::Kind::ServerError});
  registerPlayer(player);
  EXPECT_FALSE(player.serverID());
  EXPECT_FALSE(player.serverAuth());
  EXPECT_TRUE(log.contains("add player failed"));
  EXPECT_EQ(world->storedRecord(*world->settings), before);
}

}  // namespace
