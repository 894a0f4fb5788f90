// The root controller's watch over the game server's reachability, against the test game server:
// each change is announced, and the way back online sends the records three races stored while the
// server could not be reached, last first, and registers the player.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/player/database.h"
#include "app/player/td_fleet.h"
#include "app/player/td_player.h"
#include "app/player/unsent_records.h"
#include "app/race/race_view_controller.h"
#include "app/shell/torvanda_controller.h"
#include "tests/support/fake_reachability.h"
#include "tests/support/online_player.h"
#include "tests/support/theme_fixture.h"
#include "ui/ui_run_loop.h"

namespace {
namespace root_reachability {

constexpr const char* kTrackText = R"({"track_data":{"theme":"theme1"},"metadata":{"length":900}})";
constexpr const char* kChanged = "kServerReachabilityChangedNotification";

class RootReachabilityTest : public OnlinePlayerTest {
 protected:
  void SetUp() override {
    OnlinePlayerTest::SetUp();
    ui_set_run_loop(&loop);
    TDFleet::resetFleetForTesting();
    ShellServices services = world->shellServices(*world->settings);
    services.reachability = [this] {
      auto monitor = std::make_unique<FakeReachability>();
      monitor->set(true);
      reachability = monitor.get();
      return monitor;
    };
    controller = TorvandaController::create(services);
  }
  void TearDown() override {
    controller.reset();
    ui_set_run_loop(nullptr);
    OnlinePlayerTest::TearDown();
  }
  // A single race on a downloaded track finished as a new record.
  void raceOn(const std::string& trackId, int time) {
    ASSERT_GE(Database::sharedDatabase().insertCachedTrackWithId(trackId, kTrackText, "Al", "Dune"), 0);
    auto race = RaceViewController::create(
        {{"race_type", 2}, {"track_type", 2}, {"track_id", trackId}, {"race_direction", 1}});
    race->raceFinished(time, Json::array(), R"([4,1,"eJw="])", 90.0f, 0, 0, true);
    settleRequests();
  }
  std::vector<std::string> sentTracks() const {
    std::vector<std::string> tracks;
    for (const auto& request : server.requestsTo("record")) tracks.push_back(request.value("track_id"));
    return tracks;
  }

  ScopedBundle bundle{DUSTREK_TEST_BUNDLE_DIR};
  std::shared_ptr<TorvandaController> controller;
  FakeReachability* reachability = nullptr;
};

TEST_F(RootReachabilityTest, BackOnlineTheRecordsOfThreeRacesGoLastFirstAndThePlayerIsAdded) {
  signIn("1001");
  addSecret(test_hashed_social_id("1001"));
  EXPECT_TRUE(controller->getNetworkReachable());
  EXPECT_TRUE(controller->isNetworkReachable());

  reachability->set(false);
  EXPECT_FALSE(controller->getNetworkReachable());
  EXPECT_EQ(world->postedCount(kChanged), 1);
  // Offline: the finish's own upload does not get through.
  server.script("POST", "record", {ScriptedAnswer::Kind::ServerError});
  raceOn("501", 5000);
  raceOn("502", 5100);
  raceOn("503", 5200);
  ASSERT_EQ(Database::sharedDatabase().getUnsentRecords().size(), 3u);
  controller->checkUnsentRecords();
  settleRequests();

  server.clearRequests();
  server.script("POST", "record", {ScriptedAnswer::Kind::Code, 0});
  reachability->set(true);
  EXPECT_EQ(world->postedCount(kChanged), 2);
  EXPECT_TRUE(controller->unsentRecords().isSending());
  // A second check while the send runs starts no other.
  controller->checkUnsentRecords();
  ASSERT_TRUE(spinUntil([&] { return !controller->unsentRecords().isSending(); }));
  settleRequests();
  EXPECT_EQ(sentTracks(), (std::vector<std::string>{"503", "502", "501"}));
  EXPECT_TRUE(Database::sharedDatabase().getUnsentRecords().empty());
  EXPECT_EQ(server.requestsTo("player/add_player").size(), 1u);

  // The same answer again is no change.
  reachability->set(true);
  EXPECT_EQ(world->postedCount(kChanged), 2);
}

TEST_F(RootReachabilityTest, SigningInSendsTheRecordsKeptBackAndChecksTheAccountOnTheServerEachTime) {
  // Signed out, the finish's upload is kept back.
  server.script("POST", "record", {ScriptedAnswer::Kind::ServerError});
  raceOn("601", 6000);
  ASSERT_EQ(Database::sharedDatabase().getUnsentRecords().size(), 1u);
  server.clearRequests();
  server.script("POST", "record", {ScriptedAnswer::Kind::Code, 0});

  signIn("1002");
  addSecret(test_hashed_social_id("1002"));
  controller->facebookLogin();
  ASSERT_TRUE(spinUntil([&] { return !controller->unsentRecords().isSending(); }));
  settleRequests();
  EXPECT_EQ(sentTracks(), std::vector<std::string>{"601"});
  EXPECT_TRUE(Database::sharedDatabase().getUnsentRecords().empty());
  EXPECT_EQ(server.requestsTo("player/check_player").size(), 1u);

  // Signed out and in again with the same account, it is checked again.
  controller->facebookLogout();
  controller->facebookLogin();
  settleRequests();
  EXPECT_EQ(server.requestsTo("player/check_player").size(), 2u);
}

}  // namespace root_reachability
}  // namespace
