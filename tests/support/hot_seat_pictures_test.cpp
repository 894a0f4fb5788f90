/*
 * Adds the root controller and a shared party to the picture fixture, and moves time by advancing
 * the loop instead of waiting.
 */
#include "tests/support/hot_seat_pictures_test.h"

#include "app/multiplayer/party_play.h"
#include "app/shell/torvanda_controller.h"
#include "app/toolkit/td_alert.h"

void HotSeatPicturesTest::SetUp() {
  DevicePicturesTest::SetUp();
  controller = TorvandaController::create(world.shellServices(settings));
  loop.advance(3.2);  // splash, home, its cover gone
  party = &PartyPlay::installSharedInstanceForTesting(settings, world.center);
}

void HotSeatPicturesTest::TearDown() {
  // The party was installed over the fixture's settings and world, so it goes before the base
  // tears down.
  PartyPlay::resetSharedInstanceForTesting();
  DevicePicturesTest::TearDown();
}

void HotSeatPicturesTest::present(const std::shared_ptr<TDAlert>& dialog) {
  controller->showAlert(dialog, 0);
  loop.advance(TDAlert::kAnimationSeconds + 0.01);
  ASSERT_TRUE(dialog->isDisplayed());
}
