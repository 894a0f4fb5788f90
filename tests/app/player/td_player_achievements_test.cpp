#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "app/player/td_player.h"
#include "platform/foundation/key_value_store.h"
#include "tests/support/fake_achievement_center.h"
#include "tests/support/log_capture.h"
#include "tests/support/player_world.h"

namespace {

constexpr const char* kWinner = "com.dustrek.StageWinner";

class TDPlayerAchievementsTest : public testing::Test {
 protected:
  TDPlayer& makePlayer() {
    PlayerServices services = world.services();
    services.achievements = &center;
    return TDPlayer::installCurrentPlayerForTesting(services);
  }
  void settle() { loop.advance(0.0); }
  int logged(const LogCapture& log, const std::string& text) {
    return static_cast<int>(
        std::count_if(log.lines().begin(), log.lines().end(),
                      [&](const std::string& line) { return line.find(text) != std::string::npos; }));
  }

  ManualClockLoop loop;
  PlayerWorld world{loop};
  FakeAchievementCenter center;
};

TEST_F(TDPlayerAchievementsTest, ReportedOnceWhileSignedIn) {
  center.signedIn = true;
  TDPlayer& player = makePlayer();
  world.settings->setObject(Json("ev1"), "kGameLastVisitedEventKey");
  player.reportAchievementIdentifier(kWinner, 100);
  player.reportAchievementIdentifier(kWinner, 100);
  ASSERT_EQ(center.reports.size(), 1u);
  ASSERT_EQ(center.reports[0].size(), 1u);
  EXPECT_EQ(center.reports[0][0].identifier, kWinner);
  EXPECT_EQ(center.reports[0][0].percentComplete, 100);
  EXPECT_TRUE(center.reports[0][0].showsCompletionBanner);
  EXPECT_TRUE(player.getAchievementForIdentifier(kWinner).completed());
  EXPECT_EQ(player.getSavedAchievements(), (Json{{kWinner, 100.0}}));
  EXPECT_EQ(world.shell->count("registerEventCategory"), 1);
}

TEST_F(TDPlayerAchievementsTest, FailedReportIsLoggedAndKeptForLater) {
  center.signedIn = true;
  center.failure = "offline";
  TDPlayer& player = makePlayer();
  LogCapture log;
  player.reportAchievementIdentifier(kWinner, 100);
  EXPECT_TRUE(log.contains("Error in reporting achievements: offline"));
  EXPECT_EQ(player.getSavedAchievements(), (Json{{kWinner, 100.0}}));
}

TEST_F(TDPlayerAchievementsTest, SavedWhileSignedOutAndReportedAtTheNextSignIn) {
  TDPlayer& player = makePlayer();
  std::vector<std::string> loaded;
  auto observer = std::make_shared<int>(0);
  world.center.addObserver(observer, kGameLoadedPlayerAchievements, nullptr,
                           [&](const Notification& note) { loaded.push_back(note.name); });
  player.reportAchievementIdentifier(kWinner, 100);
  settle();
  EXPECT_TRUE(center.reports.empty());
  EXPECT_EQ(player.getSavedAchievements(), (Json{{kWinner, 100.0}}));
  EXPECT_EQ(world.shell->count("registerEventCategory"), 0);

  center.signedIn = true;
  player.checkSavedAchievements();
  ASSERT_EQ(center.reports.size(), 1u);
  ASSERT_EQ(center.reports[0].size(), 1u);
  EXPECT_EQ(center.reports[0][0].identifier, kWinner);
  EXPECT_EQ(center.reports[0][0].percentComplete, 100);
  EXPECT_EQ(loaded.size(), 1u);

  // Nothing left to report.
  player.checkSavedAchievements();
  EXPECT_EQ(center.reports.size(), 1u);
}

TEST_F(TDPlayerAchievementsTest, SamePercentSavedTwiceSavesOnce) {
  TDPlayer& player = makePlayer();
  LogCapture log;
  player.saveAchievement(kWinner, 100);
  settle();
  player.saveAchievement(kWinner, 100);
  settle();
  EXPECT_EQ(logged(log, "saving achievement"), 1);
  EXPECT_EQ(world.storedRecord(*world.settings)["kGameStateCareer"]["achievements"],
            (Json{{kWinner, 100.0}}));
  player.saveAchievement(kWinner, 50);
  EXPECT_EQ(logged(log, "saving achievement"), 2);
}

}  // namespace
