// The profile's achievements: reporting or keeping progress, the evaluations after its updates, and
// the loads at game centre sign-in.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <set>

#include "app/player/picture_download.h"
#include "app/player/td_player.h"
#include "platform/base/paths.h"
#include "platform/foundation/key_value_store.h"
#include "tests/support/fake_game_center.h"
#include "tests/support/fake_hot_seat_party.h"
#include "tests/support/garage_world.h"
#include "tests/support/log_capture.h"
#include "tests/support/online_player.h"
#include "tests/support/player_world.h"
#include "tests/support/rally_world.h"

namespace {

constexpr const char* kWinner = "com.dustrek.StageWinner";

using Keys = std::set<std::string>;

// The achievements the profile keeps complete, by key.
Keys completedKeys(TDPlayer& player) {
  Keys keys;
  const std::string prefix = player.getAchievementPrefix() + ".";
  const Json saved = player.getSavedAchievements();
  for (const auto& [identifier, percent] : saved.items()) {
    // Only an exact 100 under the current prefix counts. The prefix includes its final dot, so
    // "grp.com.dustrek.dustrek.WeekendDriver" becomes "WeekendDriver"; identifiers outside the
    // prefix are left out.
    if (percent == 100.0 && identifier.rfind(prefix, 0) == 0) keys.insert(identifier.substr(prefix.size()));
  }
  return keys;
}

class TDPlayerAchievementsTest : public testing::Test {
 protected:
  // Takes the world's services, swaps in the fake game centre and party, and installs a new
  // current player. Sign-in state and settings live outside the player, so tests may prepare them
  // before this call.
  TDPlayer& makePlayer() {
    PlayerServices services = world.services();
    services.gameCenter = &gameCenter;
    services.hotSeat = &party;
    return TDPlayer::installCurrentPlayerForTesting(services);
  }
  // Runs the loop tasks that are due without moving the clock. Saves and evaluations are queued,
  // so their results are checked after this.
  void settle() { loop.advance(0.0); }
  // Counts matching lines, where LogCapture::contains only tells whether there is one; needed to
  // prove that something was not logged twice.
  int logged(const LogCapture& log, const std::string& text) {
    return static_cast<int>(
        std::count_if(log.lines().begin(), log.lines().end(),
                      [&](const std::string& line) { return line.find(text) != std::string::npos; }));
  }
  // Records the names of the two load notifications as they are posted.
  void observeLoads() {
    // Both names feed one list, so the order between the two notifications can be checked as well
    // as their number.
    for (const char* name : {kGameLoadedAchievementsMetadata, kGameLoadedPlayerAchievements}) {
      world.center.addObserver(observer, name, nullptr,
                               [this](const Notification& note) { loads.push_back(note.name); });
    }
  }

  // The order matters: the world is built on the loop and the fake game centre on the world's
  // notification centre, so each must exist before the next.
  ManualClockLoop loop;
  PlayerWorld world{loop};
  FakeGameCenter gameCenter{world.center};
  FakeHotSeatParty party;
  std::shared_ptr<int> observer = std::make_shared<int>(0);
  std::vector<std::string> loads;
};

TEST_F(TDPlayerAchievementsTest, ReportedOnceWhileSignedIn) {
  gameCenter.signIn("Ace");
  TDPlayer& player = makePlayer();
  world.settings->setObject(Json("ev1"), "kGameLastVisitedEventKey");
  player.reportAchievementIdentifier(kWinner, 100);
  // The second identical call must add neither a request to the game centre nor another event in
  // the shell.
  player.reportAchievementIdentifier(kWinner, 100);
  // The outer list holds requests, the inner one the achievements sent together in a request.
  ASSERT_EQ(gameCenter.achievementReports.size(), 1u);
  ASSERT_EQ(gameCenter.achievementReports[0].size(), 1u);
  EXPECT_EQ(gameCenter.achievementReports[0][0].identifier, kWinner);
  EXPECT_EQ(gameCenter.achievementReports[0][0].percentComplete, 100);
  EXPECT_TRUE(gameCenter.achievementReports[0][0].showsCompletionBanner);
  EXPECT_TRUE(player.getAchievementForIdentifier(kWinner).completed());
  EXPECT_EQ(player.getSavedAchievements(), (Json{{kWinner, 100.0}}));
  EXPECT_EQ(world.shell->count("registerEventCategory"), 1);
}

TEST_F(TDPlayerAchievementsTest, FailedReportIsLoggedAndKeptForLater) {
  gameCenter.signIn("Ace");
  // Set after the sign-in, so that only the report fails. The progress is still saved, which is
  // what allows a later retry.
  gameCenter.failRequests = true;
  TDPlayer& player = makePlayer();
  LogCapture log;
  player.reportAchievementIdentifier(kWinner, 100);
  EXPECT_TRUE(log.contains("Error in reporting achievements: request failed"));
  EXPECT_EQ(player.getSavedAchievements(), (Json{{kWinner, 100.0}}));
}

TEST_F(TDPlayerAchievementsTest, SavedWhileSignedOutAndReportedAtTheNextSignIn) {
  TDPlayer& player = makePlayer();
  // Authentication starts while nobody is signed in; the sign-in further down then triggers the
  // loads and the missed report.
  player.authenticateLocalPlayer();
  player.reportAchievementIdentifier(kWinner, 100);
  settle();
  EXPECT_TRUE(gameCenter.achievementReports.empty());
  EXPECT_EQ(player.getSavedAchievements(), (Json{{kWinner, 100.0}}));
  EXPECT_EQ(world.shell->count("registerEventCategory"), 0);

  // Observed only from here, so the list holds just what the sign-in posts.
  observeLoads();
  gameCenter.signIn("Ace");
  ASSERT_EQ(gameCenter.achievementReports.size(), 1u);
  ASSERT_EQ(gameCenter.achievementReports[0].size(), 1u);
  EXPECT_EQ(gameCenter.achievementReports[0][0].identifier, kWinner);
  EXPECT_EQ(gameCenter.achievementReports[0][0].percentComplete, 100);
  // The player's progress loaded, then the missed report done.
  EXPECT_EQ(loads, (std::vector<std::string>{kGameLoadedAchievementsMetadata, kGameLoadedPlayerAchievements,
                                             kGameLoadedPlayerAchievements}));

  // Nothing left to report.
  player.checkSavedAchievements();
  EXPECT_EQ(gameCenter.achievementReports.size(), 1u);
}

TEST_F(TDPlayerAchievementsTest, SamePercentSavedTwiceSavesOnce) {
  TDPlayer& player = makePlayer();
  LogCapture log;
  player.saveAchievement(kWinner, 100);
  settle();
  player.saveAchievement(kWinner, 100);
  settle();
  EXPECT_EQ(logged(log, "saving achievement"), 1);
  // Read from the stored record rather than the player, which proves that the save reached the
  // settings and that the second call left it intact.
  EXPECT_EQ(world.storedRecord(*world.settings)["kGameStateCareer"]["achievements"],
            (Json{{kWinner, 100.0}}));
  // A lower percent still counts as a change: 50 after 100 is logged as a second save, since only
  // an equal value is skipped.
  player.saveAchievement(kWinner, 50);
  EXPECT_EQ(logged(log, "saving achievement"), 2);
}

TEST_F(TDPlayerAchievementsTest, SignInLoadsDescriptionsPicturesAndProgressWithTheirNotifications) {
  gameCenter.descriptions = {{"g.A", "A", "", "", "a.png"}, {"g.B", "B", "", "", "b.png"}};
  // Only a.png has data. The missing picture of g.B is logged and leaves a gap in the images, but
  // both descriptions are kept and the load is still announced.
  gameCenter.pictures = {{"a.png", "PNG-A"}};
  gameCenter.achievements = {{"g.A", 100.0, false}};
  TDPlayer& player = makePlayer();
  player.authenticateLocalPlayer();
  observeLoads();
  LogCapture log;
  gameCenter.signIn("Ace");
  EXPECT_EQ(loads,
            (std::vector<std::string>{kGameLoadedAchievementsMetadata, kGameLoadedPlayerAchievements}));
  EXPECT_EQ(player.achievement_descriptions().size(), 2u);
  EXPECT_EQ(player.achievement_descriptions().at("g.B").title, "B");
  EXPECT_EQ(player.achievement_images(), (std::map<std::string, std::string>{{"g.A", "PNG-A"}}));
  EXPECT_TRUE(log.contains("error: no picture"));
  EXPECT_TRUE(player.getAchievementForIdentifier("g.A").completed());
  // The completed g.A came from the game centre and nothing was saved locally, so there is nothing
  // to send back.
  EXPECT_TRUE(gameCenter.achievementReports.empty());
}

TEST_F(TDPlayerAchievementsTest, FailedLoadsAtSignInAnnounceNothing) {
  gameCenter.descriptions = {{"g.A", "A", "", "", "a.png"}};
  TDPlayer& player = makePlayer();
  player.authenticateLocalPlayer();
  observeLoads();
  // Switched on after authentication has begun and before the sign-in, so the failure hits the
  // loads that the sign-in starts.
  gameCenter.failRequests = true;
  LogCapture log;
  gameCenter.signIn("Ace");
  EXPECT_TRUE(log.contains("Failed to load achievement descriptions because of error: request failed"));
  EXPECT_TRUE(loads.empty());
  EXPECT_TRUE(player.achievement_descriptions().empty());
}

TEST_F(TDPlayerAchievementsTest, ResetReloadsFromTheGameCentreAndKeepsTheSavedProgress) {
  gameCenter.signIn("Ace");
  TDPlayer& player = makePlayer();
  player.reportAchievementIdentifier(kWinner, 100);
  player.resetAchievements();
  // The reload reports the saved progress again.
  EXPECT_EQ(gameCenter.achievementReports.size(), 2u);
  EXPECT_EQ(player.getSavedAchievements(), (Json{{kWinner, 100.0}}));

  gameCenter.failRequests = true;
  LogCapture log;
  player.resetAchievements();
  EXPECT_TRUE(log.contains("Could not reset achievements due to request failed"));
  // The loaded progress is empty after a failed reset too; it is separate from the saved progress
  // checked above.
  EXPECT_TRUE(player.player_achievements().empty());
}

TEST_F(TDPlayerAchievementsTest, PrefixFromTheBundleIdAndTheStoreBuildSetting) {
  const struct {
    std::optional<std::string> storeSetting;
    std::string prefix;
  } cases[] = {{std::nullopt, "grp.com.dustrek.dustrek"}, {"com.dustrek.Other", "com.dustrek.Dustrek"}};
  // The order of the rows matters: a setting written for one row stays for the next, so the row
  // without it must come first. The second prefix ends in "Dustrek", not "Other", so the setting's
  // text is not simply copied.
  for (const auto& row : cases) {
    if (row.storeSetting) world.settings->setObject(Json(*row.storeSetting), "kGameStoreBundleIdentifier");
    EXPECT_EQ(makePlayer().getAchievementPrefix(), row.prefix);
  }
}

TEST_F(TDPlayerAchievementsTest, EvaluationsRunAsLoopTasksThatSeeTheCallersWholeUpdate) {
  TDPlayer& player = makePlayer();
  // Asked for before the stats are saved, yet it must see them: the evaluation waits in the loop
  // until settle(). By then the two cars have 15000 + 5000 = 20000 of distance and a best speed of
  // 210.
  player.evaluateAchievementsAfterStatsChange(120.0, 80.0);
  player.saveStats(Json{{"dist", 15000.0}, {"race_restart_count", 100}, {"speed", 199.0}}, "T1C1");
  player.saveStats(Json{{"dist", 5000.0}, {"speed", 210.0}}, "T1C2");
  // Still empty here, since no loop task has run since the call.
  EXPECT_TRUE(completedKeys(player).empty());
  settle();
  EXPECT_EQ(completedKeys(player), (Keys{"WeekendDriver", "RestartsAreFun", "2K"}));
}

TEST_F(TDPlayerAchievementsTest, HotSeatOfThreeReportsNothingAndOfFourOnlyFourCylinder) {
  TDPlayer& player = makePlayer();
  party.players = Json::array({Json::object(), Json::object(), Json::object()});
  player.evaluateAchievementsAfterHotSeatRace();
  settle();
  EXPECT_TRUE(completedKeys(player).empty());
  // The same party grows from three to four, so the number of players is the only difference
  // between the two evaluations.
  party.players.push_back(Json::object());
  player.evaluateAchievementsAfterHotSeatRace();
  settle();
  EXPECT_EQ(completedKeys(player), (Keys{"4Cylinder"}));
}

TEST_F(TDPlayerAchievementsTest, APurchaseReadsTheBoughtCarsClassFromTheCatalogue) {
  TDPlayer& player = makePlayer();
  for (const char* car : {"T1C1", "T1C2", "T1C3"}) player.savePurchasedCarToGarage(car, 0);
  // The garage is the same for both evaluations and only the key of the bought car changes, so its
  // class alone decides the outcome.
  player.evaluateAchievementsAfterCarPurchase("T1C2");  // class "B" in the test fleet
  settle();
  EXPECT_TRUE(completedKeys(player).empty());
  player.evaluateAchievementsAfterCarPurchase("T1C1");  // class "A"
  settle();
  EXPECT_EQ(completedKeys(player), (Keys{"ACollector"}));
}

TEST(AchievementsAfterRace, TheSeasonTwoChampionshipWonReportsItsAchievements) {
  RallyWorld rally;
  rally.player.evaluateAchievementsAfterRace(Json{{"event_key", "E8"}}, 8, 0, 0, true, 0, false);
  rally.settle();
  // The whole set is compared, so one achievement too many fails the test just as one too few
  // does.
  EXPECT_EQ(completedKeys(rally.player), (Keys{"FirstRally", "StageWinner", "FirstGold", "FirstSilver",
                                               "FirstBronze", "VeniVidiVici", "ProChampion"}));
}

TEST(AchievementsAfterRace, TheRallyFinishUnlockingASeasonsFirstEventReportsItsLicence) {
  // Edits the catalogue source so that E5 leads on to E6. The test calls no evaluation itself;
  // finishing the rally at position 0 has to start it.
  RallyWorld rally([](Json& source) { source["events"]["E5"]["next_event"] = "E6"; });
  rally.player.startRallyEvent("E5");
  rally.player.finishRallyInProgressPosition(0, true);
  rally.settle();
  EXPECT_EQ(completedKeys(rally.player), (Keys{"AmateurLicense"}));
}

TEST(AchievementsAfterUpgrade, BuyingTheLastGroupOfACarReportsMaximalist) {
  GarageWorld garage;
  garage.own("A1");
  garage.player.savePurchasedGroup(0, "A1");
  garage.player.savePurchasedGroup(1, "A1");
  garage.settle();
  // Two of the three groups are not enough. Each purchase starts its own evaluation, so settling
  // here proves that the early ones report nothing.
  EXPECT_TRUE(completedKeys(garage.player).empty());
  garage.player.savePurchasedGroup(2, "A1");
  garage.settle();
  EXPECT_EQ(completedKeys(garage.player), (Keys{"Maximalist"}));
}

TEST(PlayerPhoto, TheCachedSocialPictureOnlyWhileSignedInAndStored) {
  RallyWorld rally;
  rally.world.settings->setString(kTestSocialIdFormat, kSocialIdFormatKey);
  rally.social.signIn("1001", "token");
  // Signed in to the social service, but no picture is stored yet, so the default is returned.
  EXPECT_EQ(rally.player.getPlayerPhoto(), kDefaultPlayerPhoto);

  const std::string file = *picture_cache_file(test_hashed_social_id("1001"));
  // The cache directory has to exist before the file can be written into it.
  ASSERT_TRUE(path_make_dirs(path_cache_dir()));
  ASSERT_TRUE(path_write_file_atomic(file, "JPEG"));
  EXPECT_EQ(rally.player.getPlayerPhoto(), kDefaultPlayerPhoto);  // the flag is not set
  rally.player.setIsFacebookSignedIn(true);
  // The file and the flag are now both present, and the result is the path of the cached file, not
  // its content.
  EXPECT_EQ(rally.player.getPlayerPhoto(), file);
}

}  // namespace
