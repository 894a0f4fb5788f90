#pragma once

#include <memory>

#include "app/player/td_player.h"
#include "app/toolkit/td_alert.h"
#include "common/sound/sound.h"
#include "tests/app/shell/root_controller_fixture.h"
#include "tests/support/fake_game_center.h"
#include "tests/support/fake_reachability.h"

// The root controller of RootControllerTest with the game server's reachability in the test's hand
// (reachable at first) and the sound started; restart() launches it again over the same settings.
class ReachableRootTest : public RootControllerTest {
 protected:
  void SetUp() override {
    sound_init();
    restart();
  }
  void TearDown() override {
    window.reset();
    controller.reset();
    sound_destroy();
  }

  // A new root controller (a new run) in a new window, at home.
  void restart() {
    window.reset();
    controller.reset();
    ShellServices services = world.shellServices(settings);
    services.reachability = [this] {
      auto monitor = std::make_unique<FakeReachability>();
      monitor->set(reachable);
      reachability = monitor.get();
      return monitor;
    };
    controller = TorvandaController::create(services);
    window = std::make_shared<Window>(rect_make(0, 0, static_cast<float>(TorvandaController::w()),
                                                static_cast<float>(TorvandaController::h())));
    window->setRootViewController(controller);
    reachHome();
  }
  void setReachable(bool value) {
    reachable = value;
    reachability->set(value);
  }

  // The alerts of the alert layer of a kind, bottom first.
  template <typename Alert>
  std::vector<std::shared_ptr<Alert>> alertsOf() const {
    std::vector<std::shared_ptr<Alert>> found;
    if (!controller->alertsView()) return found;
    for (const auto& view : controller->alertsView()->subviews())
      if (auto alert = std::dynamic_pointer_cast<Alert>(view)) found.push_back(alert);
    return found;
  }
  template <typename Alert>
  std::shared_ptr<Alert> topAlertOf() const {
    auto all = alertsOf<Alert>();
    return all.empty() ? nullptr : all.back();
  }

  bool reachable = true;
  FakeReachability* reachability = nullptr;
};

// ReachableRootTest whose player has the test's game centre, signed in as "Ace".
class GameCentreRootTest : public ReachableRootTest {
 protected:
  void SetUp() override {
    ReachableRootTest::SetUp();
    PlayerServices services = world.services();
    services.gameCenter = &gameCenter;
    TDPlayer::installCurrentPlayerForTesting(services);
    gameCenter.signIn("Ace");
  }

  FakeGameCenter gameCenter{world.center};
};

// Counts what a dialog tells its delegate.
class CountingDelegate : public TDAlertDelegate {
 public:
  void alertConfirmed(TDAlert&) override { ++confirmed; }
  void alertDismissed(TDAlert&) override { ++dismissed; }
  int confirmed = 0;
  int dismissed = 0;
};
