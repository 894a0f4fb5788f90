// The root controller's analytics against the test game server: nothing without the player's own
// consent, the fixed parameters with the profile's figures, per-hit overrides, no player id, failures.
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "app/player/td_player.h"
#include "app/shell/app_shell.h"
#include "tests/app/shell/root_server_fixture.h"

namespace {

using Params = std::multimap<std::string, std::string>;

// Compares what the test server received at "collect" with the parameters a hit should carry.
// Params is a multimap, so the order of the parameters does not matter, but one sent twice makes
// the comparison fail.
class RootAnalyticsTest : public RootServerTest {
 protected:
  // The twelve fixed parameters of an event hit of the player as the profile stands now.
  Params fixedParams(const std::string& category, const std::string& action) const {
    // The figures are read when this is called and not when the hit was sent, so a test must not
    // change the player between the two.
    const TDPlayer& player = TDPlayer::currentPlayer();
    return {{"v", "1"},
            {"tid", kTrackingId},
            {"cid", player.playerID().value_or("")},
            {"an", "Dustrek"},
            {"cd", "Dustrek"},
            {"t", "event"},
            {"av", controller->versionString()},
            {"ec", category},
            {"ea", action},
            {"cm1", std::to_string(player.getPlayerLevel())},
            {"cm2", std::to_string(player.getSessionLength())},
            {"cm3", std::to_string(player.getRetentionTotal())}};
  }
  // Counts what reached the server since its requests were last cleared, failed hits included.
  // Call settleRequests() first, or a hit still on its way is missed.
  size_t hits() const { return server.requestsTo("collect").size(); }
};

TEST_F(RootAnalyticsTest, AFreshProfileSendsNothingThroughTenHomeShowsAndARace) {
  // With a player id in place, the silence that follows can be put down to the missing consent and
  // not to a missing id.
  ASSERT_TRUE(TDPlayer::currentPlayer().playerID().has_value());
  reachHome();
  // Reaching home was the first show, so nine more make ten.
  for (int show = 1; show < 10; ++show) showHomeAgain();
  shell_answer(&AppShell::registerEventCategory, std::string("gameplay"), std::string("race_started"),
               Json{{"cd1", "E1S1"}});
  shell_answer(&AppShell::logNamedEvent, std::string("Rally Attempt"), std::string("Rally Key"),
               std::string("E1"), Json::object());
  settleRequests();
  EXPECT_EQ(hits(), 0u);
  EXPECT_FALSE(controller->canUseAnalytics());
  EXPECT_FALSE(settings.boolForKey("iTermsAccepted"));
  EXPECT_FALSE(settings.boolForKey("iTermsAgeMet"));
  EXPECT_FALSE(log.contains("Fuse Event"));
}

// Goes through all four combinations of the two stored answers. After each seeding
// homeShownTermsCheck() runs, as it would on a home show, before the permission is asked for.
TEST_F(RootAnalyticsTest, OnlyBothStoredAnswersAllowAnalytics) {
  const struct {
    bool accepted, ageMet, allowed;
  } rows[] = {{false, false, false}, {true, false, false}, {false, true, false}, {true, true, true}};
  for (const auto& row : rows) {
    settings.seed({{"iTermsAccepted", row.accepted}, {"iTermsAgeMet", row.ageMet}});
    controller->homeShownTermsCheck();
    EXPECT_EQ(controller->canUseAnalytics(), row.allowed) << row.accepted << row.ageMet;
  }
  // The last row left both answers true. Failing the age check takes back the age answer alone,
  // and that is enough to withdraw the permission.
  controller->ageVerificationCriteriaNotMet();
  EXPECT_FALSE(controller->canUseAnalytics());
  EXPECT_TRUE(settings.boolForKey("iTermsAccepted"));
  EXPECT_FALSE(settings.boolForKey("iTermsAgeMet"));
}

TEST_F(RootAnalyticsTest, WithConsentEachHomeShowAnnouncesTheLaunch) {
  giveConsent();
  reachHome();
  settleRequests();
  // Exactly one hit: the launch is announced once per home show, and the second show below brings
  // the total to two.
  ASSERT_EQ(hits(), 1u);
  EXPECT_EQ(server.requestsTo("collect")[0].params, fixedParams("gameplay", "app_launch"));
  showHomeAgain();
  settleRequests();
  EXPECT_EQ(hits(), 2u);
}

TEST_F(RootAnalyticsTest, MetricsReplaceFixedParametersInTheirOwnHitOnly) {
  giveConsent();
  // Fame of 5000 lifts the player above level 0, which is asserted below, so that cm1 carries a
  // real figure that the override of 77 visibly replaces.
  TDPlayer::currentPlayer().adjustFame(5000, false);
  reachHome();
  settleRequests();
  // Drops the launch hit of the home show, so that the three events below are the requests 0, 1
  // and 2.
  server.clearRequests();
  ASSERT_GT(TDPlayer::currentPlayer().getPlayerLevel(), 0);

  controller->registerEventCategory("gameplay", "race_finished", nullptr);
  // Settling after each event keeps the hits in the order they were registered, which the indexes
  // below rely on.
  settleRequests();
  controller->registerEventCategory("gameplay", "car_purchase",
                                    Json{{"cd", "Garage"}, {"cm1", 77}, {"cd2", "buggy"}});
  settleRequests();
  controller->registerEventCategory("gameplay", "levelup", nullptr);
  settleRequests();

  const auto received = server.requestsTo("collect");
  ASSERT_EQ(received.size(), 3u);
  EXPECT_EQ(received[0].params, fixedParams("gameplay", "race_finished"));
  EXPECT_EQ(received[0].method, "GET");
  Params overridden = fixedParams("gameplay", "car_purchase");
  // The fixed values have to go first, since a multimap would keep both the old and the new. "cd"
  // and "cm1" are replaced, "cd2" is simply added, and the number 77 arrives as the text "77".
  overridden.erase("cd");
  overridden.erase("cm1");
  overridden.insert({{"cd", "Garage"}, {"cm1", "77"}, {"cd2", "buggy"}});
  EXPECT_EQ(received[1].params, overridden);
  // The third hit has the fixed values again, so the overrides of the second did not stick.
  EXPECT_EQ(received[2].params, fixedParams("gameplay", "levelup"));
}

TEST_F(RootAnalyticsTest, WithoutAPlayerIdNothingIsSentAndAFailedHitIsNotRepeated) {
  giveConsent();
  reachHome();
  settleRequests();
  server.clearRequests();

  // Kept so that the id can be put back for the second half, where a hit must really be sent in
  // order to fail.
  const std::optional<std::string> id = TDPlayer::currentPlayer().playerID();
  TDPlayer::currentPlayer().setPlayerID(std::nullopt);
  controller->registerEventCategory("gameplay", "race_finished", nullptr);
  settleRequests();
  EXPECT_EQ(hits(), 0u);
  EXPECT_TRUE(log.contains("player id is nil, cannot register event"));
  TDPlayer::currentPlayer().setPlayerID(id);

  server.script("GET", "collect", ScriptedAnswer{.kind = ScriptedAnswer::Kind::ServerError});
  controller->registerEventCategory("gameplay", "race_finished", nullptr);
  settleRequests();
  // Half a minute on the loop's clock gives a repeat the time to show itself. The one hit counted
  // below is the failed one.
  loop.advance(30);
  settleRequests();
  EXPECT_EQ(hits(), 1u);
  EXPECT_TRUE(log.contains("analytics hit failed"));
}

TEST_F(RootAnalyticsTest, FuseEventsAreOnlyLoggedAndOnlyWithConsent) {
  // The same event is registered before and after consent, so the log line can be tied to the
  // consent alone.
  controller->registerFuseEvent("Track Created", "Cumulative Tracks Created", "3", Json{{"k", 1}});
  EXPECT_FALSE(log.contains("Fuse Event"));
  giveConsent();
  reachHome();
  settleRequests();
  server.clearRequests();
  shell_answer(&AppShell::logNamedEvent, std::string("Track Created"),
               std::string("Cumulative Tracks Created"), std::string("3"), Json{{"k", 1}});
  settleRequests();
  EXPECT_TRUE(log.contains("Fuse Event: Track Created -> Cumulative Tracks Created = 3"));
  EXPECT_TRUE(log.contains("Vars: {\"k\":1}"));
  // The event went to the log and nowhere else: "collect" saw nothing of it.
  EXPECT_EQ(hits(), 0u);
}

}  // namespace
