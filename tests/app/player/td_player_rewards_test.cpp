/*
 * Checks how a server reply turns into cash, coins, fame, team changes and alerts. The first group
 * hands reply objects straight to rewardsOnServerLoaded and reads the outcome from the player, the
 * recorded shell calls, the posted notifications and the saved record. The last test goes the
 * longer way, from checkRewardsOnServer through a scripted server to the player. Saves and the
 * status bar update run later on the loop, so tests advance or settle it before looking at them.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/player/td_player.h"
#include "tests/support/garage_world.h"
#include "tests/support/log_capture.h"
#include "tests/support/online_player.h"

namespace {

// The shell calls that show something, in order: "alert <caption>: <message>" and "levelup [...]".
std::vector<std::string> shown(const FakeAppShell& shell) {
  std::vector<std::string> out;
  for (const std::string& call : shell.calls) {
    if (call.rfind("showAlert(", 0) == 0) {
      // Cuts the recorded call down to its JSON argument: "showAlert(" has 10 characters and the
      // closing bracket is one more, hence size - 11.
      Json alert = Json::parse(call.substr(10, call.size() - 11));
      EXPECT_EQ(alert["cancel"], "OK");
      EXPECT_EQ(alert["figure"], 4);
      out.push_back("alert " + alert["caption"].get<std::string>() + ": " +
                    alert["message"].get<std::string>());
    } else if (call.rfind("showLevelupAlertWithTokens(", 0) == 0) {
      // This prefix has 27 characters, so size - 28 drops the closing bracket as well. The
      // argument stays raw text.
      out.push_back("levelup " + call.substr(27, call.size() - 28));
    }
  }
  return out;
}

class ServerRewardsTest : public testing::Test {
 protected:
  // Must stay the first member: the two references below are bound to its parts, and members are
  // initialized in the order they are declared.
  GarageWorld garage;
  TDPlayer& player = garage.player;
  FakeAppShell& shell = *garage.world.shell;
};

// Coins need fame or cash beside them: with xp and cash both 0 the 50 coins are dropped, without
// an alert or a status bar.
TEST_F(ServerRewardsTest, CoinsAloneCreditNothing) {
  player.rewardsOnServerLoaded({{"code", 0}, {"xp", 0}, {"cash", 0}, {"coins", 50}});
  EXPECT_EQ(player.getCoins(), 0);
  EXPECT_EQ(player.getCash(), 0);
  EXPECT_TRUE(shown(shell).empty());
  EXPECT_EQ(shell.count("showStatusBarAnimated"), 0);
}

// The 100 XP take fame from 0 to 100 and bring a level up, so the coins have two sources: the 50
// of the reply and whatever rewardsForLevelup(0, 1) grants.
TEST_F(ServerRewardsTest, FameWithCoinsCreditsTheCoinsAfterTheLevelUpAlert) {
  player.rewardsOnServerLoaded({{"code", 0}, {"xp", 100}, {"coins", 50}});
  const Json levelup = TDPlayer::rewardsForLevelup(0, 1);
  EXPECT_EQ(player.getFame(), 100);
  EXPECT_EQ(player.getCoins(), 50 + levelup.value("coins", 0));
  EXPECT_EQ(player.getCash(), 0);
  const std::vector<std::string> alerts = shown(shell);
  ASSERT_EQ(alerts.size(), 2u);
  EXPECT_EQ(alerts[0].rfind("levelup [", 0), 0u);
  EXPECT_EQ(alerts[1],
            "alert REWARDS: You have received 50 COINS and 100 XP for your success in online rallies.");
  // The bar is shown once for the whole reply, though fame and coins both changed.
  EXPECT_EQ(shell.count("showStatusBarAnimated"), 1);
  // The status bar follows half a second later.
  EXPECT_EQ(shell.count("updateStatusBar"), 0);
  garage.loop.advance(0.5);
  EXPECT_EQ(shell.count("updateStatusBar"), 1);
  EXPECT_EQ(garage.saved()["kGameStateFame"], 100);
}

// Without fame in the reply the text for duels and track creation is used, and the missing xp is
// printed as 0. The 5 coins are credited although the text does not name them.
TEST_F(ServerRewardsTest, CashWithCoinsCreditsBothWithTheCashText) {
  player.rewardsOnServerLoaded({{"code", 0}, {"cash", 10}, {"coins", 5}});
  EXPECT_EQ(player.getCash(), 10);
  EXPECT_EQ(player.getCoins(), 5);
  EXPECT_EQ(shown(shell), (std::vector<std::string>{
                              "alert REWARDS: You have received $10 and 0 XP for your success in duels and "
                              "track creation."}));
}

// Three replies reach the same player, so the count of posted team notifications builds up from
// step to step: 0, 1, 2.
TEST_F(ServerRewardsTest, TheTeamIsComparedAsTextAndChangesShowTheirAlertsInOrder) {
  player.setTeamID("7");
  // The number 7 equals the stored text "7", so this is no change of team even though the reply
  // also brings a name.
  player.rewardsOnServerLoaded({{"code", 0}, {"team_id", 7}, {"team_name", "Seven"}});
  EXPECT_TRUE(shown(shell).empty());
  EXPECT_EQ(garage.world.postedCount(kGameTeamChangedNotification), 0);

  // The reward of 10 and the refund of 20 add up to the 30 cash below, yet each has its own alert,
  // with the team's alert between them.
  player.rewardsOnServerLoaded(
      {{"code", 0}, {"cash", 10}, {"team_id", "3"}, {"team_name", "Three"}, {"refund_cash", 20}});
  EXPECT_EQ(player.teamID(), "3");
  EXPECT_EQ(player.teamName(), "Three");
  EXPECT_EQ(player.getCash(), 30);
  EXPECT_EQ(
      shown(shell),
      (std::vector<std::string>{
          "alert REWARDS: You have received $10 and 0 XP for your success in duels and track creation.",
          "alert TEAM CHANGED: Your team membership has changed. Please check TEAMS to verify your new team.",
          "alert REFUND: You have received 20 credits as refund from DUSTREK support."}));
  EXPECT_EQ(garage.world.postedCount(kGameTeamChangedNotification), 1);
  garage.settle();
  EXPECT_EQ(garage.saved()["signedInPlayerTeamId"], "3");

  shell.calls.clear();
  // A reply without team_id means no team: the id and name are dropped, and the next save loses
  // its key instead of keeping "3".
  player.rewardsOnServerLoaded({{"code", 0}});
  EXPECT_FALSE(player.teamID());
  EXPECT_FALSE(player.teamName());
  EXPECT_EQ(shown(shell),
            (std::vector<std::string>{"alert TEAM CHANGED: Your team membership has changed. You "
                                      "are no longer member of a team."}));
  EXPECT_EQ(garage.world.postedCount(kGameTeamChangedNotification), 2);
  garage.settle();
  EXPECT_FALSE(garage.saved().contains("signedInPlayerTeamId"));
}

// Each amount is judged by itself, so a refused one does not spoil the rest of the reply: with xp
// 1, cash -2000000000 and coins -50, fame becomes 1 while cash and coins stay 0.
TEST_F(ServerRewardsTest, ValuesOfTheWrongKindReadAsAbsentAndNegativeCreditsAreRefused) {
  struct Case {
    const char* name;
    Json reply;
    int cash, coins, fame;
    // Set for the negative numbers, which leave a line in the log; values of the wrong type are
    // passed over without that line.
    bool refusalLogged;
  };
  const Case cases[] = {
      // Texts, flags and containers are no amounts.
      {"cash as text", {{"cash", "1e9"}}, 0, 0, 0, false},
      {"fame as text", {{"xp", "1e9"}, {"coins", "50"}}, 0, 0, 0, false},
      {"refund as text", {{"refund_cash", "500"}}, 0, 0, 0, false},
      {"cash as a flag", {{"cash", true}}, 0, 0, 0, false},
      {"cash as a list", {{"cash", {100}}}, 0, 0, 0, false},
      // Negative amounts take nothing away.
      {"negative cash and coins", {{"xp", 1}, {"cash", -2000000000}, {"coins", -50}}, 0, 0, 1, true},
      {"negative fame", {{"xp", -500}, {"cash", 10}}, 10, 0, 0, true},
      {"negative refund", {{"refund_cash", -300}}, 0, 0, 0, true},
  };
  for (const Case& c : cases) {
    // A new world for each case keeps the amounts of one from adding to the next.
    GarageWorld world;
    LogCapture log;
    Json reply = c.reply;
    reply["code"] = 0;
    world.player.rewardsOnServerLoaded(reply);
    EXPECT_EQ(world.player.getCash(), c.cash) << c.name;
    EXPECT_EQ(world.player.getCoins(), c.coins) << c.name;
    EXPECT_EQ(world.player.getFame(), c.fame) << c.name;
    EXPECT_EQ(log.contains("check rewards: negative"), c.refusalLogged) << c.name;
    world.settle();
    const Json saved = world.saved();
    // An amount missing from the save reads as 0 here and passes; the check is against a negative
    // one being stored.
    for (const char* key : {"kGameStateCash", "kGameStateCoins", "kGameStateFame"})
      EXPECT_GE(saved.value(key, 0), 0) << c.name << " " << key;
  }
}

class ServerRewardsOnlineTest : public OnlinePlayerTest {};

TEST_F(ServerRewardsOnlineTest, TheServersRewardsAreCreditedOnceAndARefusalShowsItsMessage) {
  // Nothing identifies the player yet: nothing is sent.
  player->checkRewardsOnServer();
  settleRequests();
  EXPECT_TRUE(server.requests().empty());

  signIn("1001");
  player->setServerID("5001");
  server.setPendingRewards({{"cash", 25}});
  player->checkRewardsOnServer();
  settleRequests();
  // The second request must not credit the same 25 again: two requests are counted below, but the
  // cash stays at 25.
  player->checkRewardsOnServer();
  settleRequests();
  ASSERT_EQ(server.requestsTo("player/check_stats_and_rewards").size(), 2u);
  EXPECT_EQ(server.requestsTo("player/check_stats_and_rewards")[0].value("fbt"), "tok-SECRET-1");
  EXPECT_EQ(player->getCash(), 25);

  // Code 9 makes the server refuse, so the new 25 must not arrive; the player sees the refusal's
  // message, here "ok".
  server.script("GET", "player/check_stats_and_rewards", {ScriptedAnswer::Kind::Code, 9});
  server.setPendingRewards({{"cash", 25}});
  player->checkRewardsOnServer();
  settleRequests();
  EXPECT_EQ(player->getCash(), 25);
  EXPECT_EQ(world->shell->calls.back(), "showErrorMessage(ok)");
  EXPECT_TRUE(log.contains("check rewards error: ok"));

  server.script("GET", "player/check_stats_and_rewards", {ScriptedAnswer::Kind::ServerError});
  player->checkRewardsOnServer();
  settleRequests();
  // The refusal's line reads "check rewards error: ok" and does not contain this text, so it
  // cannot satisfy the check.
  EXPECT_TRUE(log.contains("check rewards: "));
  EXPECT_EQ(player->getCash(), 25);
}

}  // namespace
