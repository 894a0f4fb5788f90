// Ghosts in a race (headless GL): a single race on a downloaded track against the author's run and
// a friend's ghost from the game server; both ghost cars are made with their name tags and reach
// the finish at their times.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>

#include "app/player/database.h"
#include "app/player/td_player.h"
#include "app/shell/settings_keys.h"
#include "common/race/race_loop.h"
#include "common/race/race_state.h"
#include "common/race/replay.h"
#include "common/race_car/race_car.h"
#include "common/road/road.h"
#include "common/utils/files.h"
#include "common/utils/json.h"
#include "platform/foundation/user_defaults.h"
#include "tests/app/race/race_screen_gl_test.h"
#include "tests/support/race_start.h"

namespace {
namespace race_ghosts {

constexpr double kTick = 1.0 / 60;
constexpr const char* kTrackId = "808";

// The race screen with a friend's time of the game server at hand.
class FriendRace : public RaceViewController {
 public:
  using RaceViewController::RaceViewController;
  Json friends = Json::array();

 protected:
  Json loadedFriendsTimes() override { return friends; }
  Json loadedLiveTimes() override { return Json::array(); }
};

struct GhostRun {
  std::string replay;  // the record's text
  Json checkpoints;
  double seconds;  // when its last sample, on the finish, is reached
};

class RaceGhostsGlTest : public RaceScreenGlTest<FriendRace> {
 protected:
  void SetUp() override {
    RaceScreenGlTest::SetUp();
    UserDefaults::standardUserDefaults().setInteger(0, kControlTypeSetting);
    document = utils_json_from_string(utils_read_bundle_text("default_track.json")).value();
  }

  // A run along the race road from the start gate to the finish in `samples` samples (three a
  // second), read from the engine's road of the document.
  GhostRun runAlongTheRoad(int samples) {
    show({{"race_type", 2}, {"track_type", 1}, {"race_direction", 1}, {"track_data", document}});
    run(kTick);
    const Road& road = *race_state.roads[0];
    MicroVector<ReplaySample> run;
    for (int i = 0; i < samples; ++i) {
      const float t =
          road.start + (road.finish - road.start) * static_cast<float>(i) / static_cast<float>(samples - 1);
      const Vec2 p = road.eval(t);
      run.append({{p.x, p.y, 1}, {0, 0, 0, 1}});
    }
    finishPoint = road.eval(road.finish);
    Json checkpoints = Json::array();
    for (uint32_t i = 0; i < road.checkpoints.size; ++i) checkpoints.push_back(1000 * (i + 1));
    race.reset();
    frames->setRootViewController(nullptr);
    return {replay_encode(run), checkpoints, (samples - 1) / 3.0};
  }

  double distanceToFinish(const GhostCar& ghost) const {
    return std::hypot(ghost.current_position.x - finishPoint.x, ghost.current_position.y - finishPoint.y);
  }

  Json document;
  Vec2 finishPoint{};
};

TEST_F(RaceGhostsGlTest, TheAuthorAndAFriendDriveAsGhostsWithNameTagsToTheFinishAtTheirTimes) {
  const GhostRun author = runAlongTheRoad(31);  // 10 s
  const GhostRun mate = runAlongTheRoad(25);    // 8 s
  const int authorTime = 1000;
  const Json track = {
      {"track_data", document},
      {"metadata", {{"title", "Ghost Run"}}},
      {"author_record",
       {{"time", authorTime},
        {"ghost", {{"checkpoints", author.checkpoints}, {"replay", Json::parse(author.replay)}}}}}};
  ASSERT_GE(Database::sharedDatabase().insertCachedTrackWithId(kTrackId, track.dump(), "Auth", "Ghost Run"),
            0);
  TDPlayer::currentPlayer().setIsFacebookSignedIn(true);

  race = RaceViewController::createAs<FriendRace>(
      {{"race_type", 2}, {"track_type", 2}, {"track_id", kTrackId}, {"race_direction", 1}});
  race->friends.push_back(
      {{"alias", "Mate"},
       {"time", 800},
       {"record_id", "r1"},
       {"fb_id", "fbMate"},
       {"ghost", Json{{"time", 800},
                      {"checkpoints", mate.checkpoints},
                      {"replay", Json::parse(mate.replay)},
                      {"car_data", {{"model", "T2C1"}, {"paint", "default"}, {"rating", 3}}}}
                     .dump()}});
  frames->setRootViewController(race);
  run(kTick);

  ASSERT_EQ(ghost_list.size, 2u) << "the author and the friend";
  const Json opponents = race->getOpponents();
  ASSERT_EQ(opponents.size(), 2u);
  EXPECT_EQ(opponents[0]["alias"], "Mate") << "faster first";
  EXPECT_EQ(opponents[1]["alias"], "Auth");
  for (uint32_t i = 0; i < ghost_list.size; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NE(ghost_list[i]->label_texture, 0u) << "a name tag";
    EXPECT_DOUBLE_EQ(ghost_list[i]->time_factor, 1.0);
    EXPECT_TRUE(utils_cache_file_exists(opponents[i]["labeltex"].get<std::string>()));
  }

  ASSERT_TRUE(press_start(*race));
  for (int i = 0; i < 400 && race_state.state_code != RACE_RUNNING; ++i) race_step(kTick);
  ASSERT_EQ(race_state.state_code, RACE_RUNNING);
  // The ghosts in list order follow the opponents: Mate, then the author.
  const double finishTimes[] = {mate.seconds, author.seconds};
  double reached[] = {-1, -1};
  for (int step = 0; step < 12 * 60; ++step) {
    race_step(kTick);
    for (uint32_t i = 0; i < 2; ++i) {
      if (reached[i] < 0 && distanceToFinish(*ghost_list[i]) < 0.2) reached[i] = race_state.race_time;
    }
    if (step % 30 == 0) frames->drawFrameIfNeeded();
  }
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(reached[i], finishTimes[i], 2 * kTick) << "the ghost crosses the finish at its time";
  }
}

}  // namespace race_ghosts
}  // namespace
