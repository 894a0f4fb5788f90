// The profile with the car catalogue and the career: the fleet loaded when the profile is made, new
// events and open seasons, and the career following the profile's progress.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>

#include "app/player/td_career.h"
#include "app/player/td_fleet.h"
#include "app/player/td_player.h"
#include "platform/foundation/notification_center.h"
#include "tests/support/catalogue_bundle.h"
#include "tests/support/player_world.h"

namespace {

class PlayerCataloguesTest : public testing::Test {
 protected:
  void SetUp() override {
    player = &world.makePlayer();
    CatalogueBundle bundle;
    career =
        &TDCareer::installCareerForTesting(CareerServices::ofCurrentPlayer(*world.settings, world.center));
  }

  ManualClockLoop loop;
  PlayerWorld world{loop};
  TDPlayer* player = nullptr;
  TDCareer* career = nullptr;
};

TEST_F(PlayerCataloguesTest, AnEventIsNewUntilItsFirstStageHasARecord) {
  EXPECT_TRUE(player->isEventNew("E1"));
  // "E1S3" is listed before "E1S1" by key but comes second by its index.
  player->saveMedal(0, 9000, "E1S3");
  EXPECT_TRUE(player->isEventNew("E1"));
  player->saveMedal(0, 9000, "E1S1");
  EXPECT_FALSE(player->isEventNew("E1"));
  // No first stage, no record.
  EXPECT_TRUE(player->isEventNew("E9"));
  EXPECT_TRUE(player->isEventNew("E99"));
}

TEST_F(PlayerCataloguesTest, ASeasonIsOpenWhenItsFirstEventIsUnlocked) {
  EXPECT_FALSE(player->isSeasonUnlocked(1));
  player->saveEventUnlock("E6");
  EXPECT_TRUE(player->isSeasonUnlocked(1));
  EXPECT_FALSE(player->isSeasonUnlocked(0));
  for (int index : {4, -1}) EXPECT_FALSE(player->isSeasonUnlocked(index)) << index;
}

TEST_F(PlayerCataloguesTest, TheCareerFollowsTheProfilesTagsAndMedals) {
  EXPECT_FALSE(career->events()["E2"]["unlocked"].get<bool>());
  for (const Json* stage : career->sortedStagesForEventKey("E1"))
    player->saveMedal(1, 9000, (*stage)["stage_key"]);
  const std::vector<const Json*> opened = career->refreshEventsUnlock();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ((*opened[0])["event_key"], "E2");

  player->saveEventUnlock("E8");
  world.center.postNotificationName(kGameSaveLoaded);
  EXPECT_TRUE(career->events()["E8"]["unlocked"].get<bool>());
}

TEST(PlayerCreation, LoadsTheFleetBeforeTheSave) {
  ManualClockLoop loop;
  PlayerWorld world{loop};
  const PlayerServices services = world.services();
  TDFleet::resetFleetForTesting();
  {
    CatalogueBundle bundle;
    TDPlayer::installCurrentPlayerForTesting(services);
  }
  // Loaded while the bundle was there: asking again reads no file.
  EXPECT_EQ(TDFleet::fleet().cars().size(), 3u);
}

TEST(PlayerCreation, ThoseToldOfTheFirstLoadFindTheProfileBeingLoaded) {
  ManualClockLoop loop;
  PlayerWorld world{loop};
  CatalogueBundle bundle;
  TDPlayer::resetCurrentPlayerForTesting();
  // As the career does: it refreshes from the current player when a save is loaded.
  const TDPlayer* seen = nullptr;
  auto owner = std::make_shared<int>(0);
  world.center.addObserver(owner, kGameSaveLoaded, nullptr,
                           [&](const Notification&) { seen = &TDPlayer::currentPlayer(); });
  const TDPlayer& loaded = world.makePlayer();
  EXPECT_EQ(seen, &loaded) << "not a second profile made while the first loads";
}

}  // namespace
