/*
 * Drives a LocalGameCenter through sign-in, achievements, its catalogue and its leaderboards. The
 * fixture owns the data folder, the loop and the notification centre, and make() builds a service
 * over them. A second make() in one test therefore stands for a restart of the program: it shares
 * the files and the fixture's counters with the first service, but no state in memory. A service
 * goes through signIn() before its reports and loads are expected to succeed, and the handlers
 * write their answers into locals that the test then checks.
 */
#include "platform/services/local_game_center.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/base/paths.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/run_loop.h"
#include "tests/support/temp_dir.h"

namespace {
namespace local_game_center_test {

constexpr const char* kRally = "grp.test.FirstRally";
constexpr const char* kWinner = "grp.test.StageWinner";
constexpr const char* kBoard = "grp.test.E1";

// A game centre over a temporary data folder with a two-achievement, one-leaderboard catalogue, the
// player named `alias`; the banners it presents and the changes it posts are counted.
class LocalGameCenterTest : public testing::Test {
 protected:
  void SetUp() override {
    // Time stands still until a test advances it, so what the loop posts does not depend on how
    // fast the machine runs.
    loop.useManualClock();
    center.addObserver(owner, kGameCenterAuthenticationDidChange, nullptr,
                       [this](const Notification&) { ++changes; });
    // A short known text stands in the picture file, so the image test can compare the bytes it
    // gets back.
    picture = home.path() + "/rally.png";
    ASSERT_TRUE(path_write_file_atomic(picture, "PNG bytes"));
  }

  // Each call gives a new service over the same folder. The callbacks capture the fixture, so a
  // service must not outlive it, and the alias is read when asked for: a test can rename the
  // player under a running service.
  std::unique_ptr<LocalGameCenter> make() {
    auto service = std::make_unique<LocalGameCenter>(
        home.path() + "/game_center", [this] { return alias; },
        [this] {
          // Only the first achievement has a picture. The empty path of the second gives the image
          // test a load that has to fail.
          return GameCenterCatalogue{{{kRally, "First Rally", "Done.", "Finish a rally.", picture},
                                      {kWinner, "Stage Winner", "Won.", "Win a stage.", ""}},
                                     {kBoard}};
        },
        center, loop);
    service->setBannerPresenter(
        [this](const AchievementDescription& shown) { banners.push_back(shown.title); });
    return service;
  }

  // Signs the service in as the program does, and lets the loop post what it posts.
  std::vector<GameCenterError> signIn(LocalGameCenter& service) {
    std::vector<GameCenterError> heard;
    service.setAuthenticateHandler([&](const GameCenterError& error) { heard.push_back(error); });
    // The clock moves before the turn, so that work due within 0.1 s is ripe when runOnce looks
    // for it.
    loop.advance(0.1);
    loop.runOnce(0);
    return heard;
  }

  std::vector<AchievementProgress> progress(LocalGameCenter& service) {
    std::vector<AchievementProgress> out;
    // The list is returned without turning the loop, so this helper counts on the answer coming
    // within the call.
    service.loadAchievements(
        [&](const std::vector<AchievementProgress>& achievements, const GameCenterError& error) {
          EXPECT_FALSE(error);
          out = achievements;
        });
    return out;
  }

  GameCenterError report(LocalGameCenter& service, std::vector<AchievementProgress> reports) {
    // The result starts as an error. If the handler does not run, a test that expects success
    // fails instead of passing on an empty value.
    GameCenterError result = std::string("no answer");
    service.reportAchievements(reports, [&](const GameCenterError& error) { result = error; });
    return result;
  }

  TempDir home{"local_game_center"};
  RunLoop loop;
  NotificationCenter center;
  // The observer in SetUp is registered under this object; the number in it is not read here.
  std::shared_ptr<int> owner = std::make_shared<int>(0);
  std::string alias = "Ann";
  std::string picture;
  int changes = 0;
  std::vector<std::string> banners;
};

// Installing the handler signs the local player in, as a device signed in to its game centre does,
// with an id made once and the player's name; the change is posted once.
TEST_F(LocalGameCenterTest, TheLocalPlayerSignsInWithAnIdKeptInTheDataFolder) {
  std::unique_ptr<LocalGameCenter> service = make();
  EXPECT_FALSE(service->isAuthenticated());
  EXPECT_EQ(service->alias(), "") << "nobody before the sign-in";
  // The whole list is compared, so the handler must have been called exactly once and with no
  // error.
  EXPECT_EQ(signIn(*service), std::vector<GameCenterError>{std::nullopt});
  EXPECT_TRUE(service->isAuthenticated());
  EXPECT_EQ(service->alias(), "Ann");
  const std::string id = service->playerID();
  // rfind from position 0 can match only at the very start, which makes this a test of the prefix.
  EXPECT_EQ(id.rfind("L:", 0), 0u) << id;
  EXPECT_EQ(changes, 1);
  signIn(*service);
  EXPECT_EQ(changes, 1) << "a second handler meets the same player: no change";

  // The first service is still alive, but the two share only the folder, so an equal id must have
  // come from there.
  std::unique_ptr<LocalGameCenter> restarted = make();
  signIn(*restarted);
  EXPECT_EQ(restarted->playerID(), id) << "the id is made once";
  alias = "Annie";
  // No new sign-in lies between the rename and this check.
  EXPECT_EQ(restarted->alias(), "Annie") << "the alias follows the player's name";
}

// Progress is kept and never lowered; a completion that asks for the banner shows it once, also
// after a restart; a reset forgets the progress.
TEST_F(LocalGameCenterTest, AchievementsAreKeptAndTheirBannerShowsOnce) {
  std::unique_ptr<LocalGameCenter> service = make();
  signIn(*service);
  // Both reports ask for a banner, but only the one at 100 percent gets it; 40 percent is kept
  // silently.
  EXPECT_FALSE(report(*service, {{kRally, 100.0, true}, {kWinner, 40.0, true}}));
  // A report below the kept 40 percent is accepted without an error, yet leaves the 40 in place.
  EXPECT_FALSE(report(*service, {{kWinner, 20.0, false}}));
  EXPECT_EQ(banners, std::vector<std::string>{"First Rally"});

  std::unique_ptr<LocalGameCenter> restarted = make();
  signIn(*restarted);
  std::vector<AchievementProgress> kept = progress(*restarted);
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0].identifier, kRally);
  EXPECT_TRUE(kept[0].completed());
  EXPECT_EQ(kept[1].percentComplete, 40.0) << "progress only grows";
  // The first rally was completed before the restart, so asking for its banner again adds nothing.
  // The stage winner goes from 40 to 100 here and adds the second title.
  EXPECT_FALSE(report(*restarted, {{kRally, 100.0, true}, {kWinner, 100.0, true}}));
  EXPECT_EQ(banners, (std::vector<std::string>{"First Rally", "Stage Winner"}));

  EXPECT_TRUE(report(*restarted, {{"grp.test.Unknown", 100.0, true}})) << "not in the catalogue";
  bool reset = false;
  // The flag turns true only if the handler runs and brings no error.
  restarted->resetAchievements([&](const GameCenterError& error) { reset = !error; });
  EXPECT_TRUE(reset);
  EXPECT_TRUE(progress(*restarted).empty());
}

// Descriptions are expected in catalogue order, a picture as the raw bytes of its file, and an
// achievement without a picture as an error.
TEST_F(LocalGameCenterTest, TheCatalogueAndItsPicturesAreWhatTheGameRegistered) {
  std::unique_ptr<LocalGameCenter> service = make();
  signIn(*service);
  std::vector<AchievementDescription> descriptions;
  service->loadAchievementDescriptions(
      [&](const std::vector<AchievementDescription>& all, const GameCenterError&) { descriptions = all; });
  ASSERT_EQ(descriptions.size(), 2u);
  EXPECT_EQ(descriptions[0].unachievedDescription, "Finish a rally.");
  std::optional<std::string> bytes;
  service->loadAchievementImage(
      descriptions[0], [&](const std::optional<std::string>& got, const GameCenterError&) { bytes = got; });
  EXPECT_EQ(bytes, "PNG bytes");
  GameCenterError missing;
  service->loadAchievementImage(descriptions[1], [&](const std::optional<std::string>&,
                                                     const GameCenterError& error) { missing = error; });
  EXPECT_TRUE(missing);
  std::vector<std::string> boards;
  service->loadLeaderboards(
      [&](const std::vector<std::string>& all, const GameCenterError&) { boards = all; });
  EXPECT_EQ(boards, std::vector<std::string>{kBoard});
}

// A leaderboard keeps the scores reported on this machine, the lowest time best, each ranked, the
// player's own the best of them.
TEST_F(LocalGameCenterTest, LeaderboardsRankTheScoresReportedHere) {
  std::unique_ptr<LocalGameCenter> service = make();
  signIn(*service);
  // The best time is reported second, so neither the first nor the last report can pass for it.
  // Sorted, the board reads 7500, 8200, 9000, with 9000 at rank 3.
  for (int64_t value : {9000, 7500, 8200}) {
    GameCenterError error = std::string("no answer");
    service->reportScore(kBoard, value, [&](const GameCenterError& e) { error = e; });
    EXPECT_FALSE(error);
  }
  GameCenterError unknown;
  service->reportScore("grp.test.E99", 1, [&](const GameCenterError& e) { unknown = e; });
  EXPECT_TRUE(unknown);

  LeaderboardScores scores;
  // This service lives for one statement and skips signIn(), although the folder already holds
  // three scores.
  make()->loadScores(kBoard, [](const LeaderboardScores&, const GameCenterError& error) {
    EXPECT_TRUE(error) << "a service not signed in answers nothing";
  });
  std::unique_ptr<LocalGameCenter> restarted = make();
  signIn(*restarted);
  restarted->loadScores(kBoard, [&](const LeaderboardScores& got, const GameCenterError& error) {
    EXPECT_FALSE(error);
    // The scores are copied out, so they can be checked after the handler has returned.
    scores = got;
  });
  ASSERT_EQ(scores.scores.size(), 3u);
  EXPECT_EQ(scores.scores[0].value, 7500);
  EXPECT_EQ(scores.scores[2].rank, 3);
  EXPECT_EQ(scores.scores[1].alias, "Ann");
  ASSERT_TRUE(scores.localPlayerScore);
  EXPECT_EQ(scores.localPlayerScore->value, 7500);
}

}  // namespace local_game_center_test
}  // namespace
