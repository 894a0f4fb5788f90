#pragma once

#include <initializer_list>
#include <memory>
#include <string>

#include "app/multiplayer/hot_seat_view.h"
#include "app/multiplayer/multiplayer_screen.h"
#include "app/multiplayer/party_play.h"
#include "app/player/td_player.h"
#include "app/shell/app_shell.h"
#include "app/toolkit/td_alert.h"
#include "tests/app/shell/root_controller_fixture.h"
#include "tests/support/fake_app_shell.h"
#include "tests/support/scoped_device.h"

// The device, set before the root controller takes the screen's metrics.
struct LobbyDevice {
  explicit LobbyDevice(const char* model) : device(model) {}
  ScopedDevice device;
};

// A multiplayer screen of its own in the root controller's window at home, over the shared party of
// the test's settings, its requests going to the world's shell fake on the hand-driven clock. The
// profile has unlocked E2 and E6 besides what every profile has.
class HotSeatLobbyTest : private LobbyDevice, public RootControllerTest {
 protected:
  explicit HotSeatLobbyTest(const char* model = "iPhone8,1") : LobbyDevice(model) {}

  void SetUp() override {
    reachHome();
    AppShell::setSharedInstance(world.shell);
    party = &PartyPlay::installSharedInstanceForTesting(settings, world.center);
    TDPlayer::currentPlayer().saveEventUnlock("E2");
    TDPlayer::currentPlayer().saveEventUnlock("E6");
  }
  void TearDown() override {
    if (screen) screen->removeFromSuperview();
    screen.reset();
    PartyPlay::resetSharedInstanceForTesting();
  }

  // The screen made and shown, its lobby faded in.
  MultiplayerScreen& openScreen() {
    screen = std::make_shared<MultiplayerScreen>(controller->screen_view()->bounds());
    controller->screen_view()->addSubview(screen);
    screen->show();
    loop.advance(HotSeatView::kFadeSeconds + 0.01);
    return *screen;
  }
  HotSeatView& lobby() { return *screen->hotseatView(); }
  FakeAppShell& shell() { return *world.shell; }

  void addPlayers(std::initializer_list<const char*> aliases) {
    for (const char* alias : aliases) party->addPlayer(alias, 0, 0);
  }
  void addPlayers(int count) {
    for (int i = 0; i < count; ++i) party->addPlayer("Driver " + std::to_string(i + 1), 0, 0);
  }
  // Lets a dialog's show or hide run to its end.
  void settle() { loop.advance(TDAlert::kAnimationSeconds + 0.01); }
  void tapOn(const View& view) {
    tap(middleOf(view));
    settle();
  }
  // The cell of the row, scrolled into view.
  std::shared_ptr<ListCell> rowCell(int row) {
    lobby().table()->scrollToItemAtIndexPath({0, row}, ListScrollPosition::Center, false);
    lobby().table()->layoutIfNeeded();
    return lobby().table()->cellForItemAtIndexPath({0, row});
  }
  // The alert shown on top, null when none.
  std::shared_ptr<TDAlert> topAlert() const {
    if (!controller->alertsView() || controller->alertsView()->subviews().empty()) return nullptr;
    return std::dynamic_pointer_cast<TDAlert>(controller->alertsView()->subviews().back());
  }
  int alertCount() const {
    return controller->alertsView() ? static_cast<int>(controller->alertsView()->subviews().size()) : 0;
  }

  PartyPlay* party = nullptr;
  std::shared_ptr<MultiplayerScreen> screen;
};
