#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/shell/alert_back_target.h"
#include "app/shell/torvanda_controller.h"
#include "app/toolkit/td_alert.h"
#include "app/toolkit/td_screen.h"
#include "tests/support/player_world.h"
#include "tests/support/recording_settings.h"
#include "tests/support/ui_screen_test.h"
#include "ui/label.h"
#include "ui/window.h"

// The root controller as the launch makes it, in a window of the screen's size, on the test's
// hand-driven clock.
class RootControllerTest : public UiScreenTest {
 public:
  // A cover's fade, and the splash from its start to its request for home.
  static constexpr double kFade = 0.3;
  static constexpr double kSplash = 2.5;

 protected:
  RootControllerTest() {
    world.makePlayer();
    controller = TorvandaController::create(world.shellServices(settings));
    window = std::make_shared<Window>(rect_make(0, 0, static_cast<float>(TorvandaController::w()),
                                                static_cast<float>(TorvandaController::h())));
    window->setRootViewController(controller);
  }
  ~RootControllerTest() override {
    window.reset();
    controller.reset();
  }

  // The splash's time, the switch to home and home's fade-out of the cover: home is shown and idle.
  void reachHome() {
    loop.advance(kSplash + 2 * kFade + 0.01);
    ASSERT_EQ(controller->getActiveScreen(), TorvandaController::kScreenHome);
    ASSERT_FALSE(controller->transitionActive());
  }
  // A request's fade-in, its switch and the new screen's fade-out.
  void finishSwitch() { loop.advance(2 * kFade + 0.01); }
  // Home is shown again after another screen.
  void showHomeAgain() {
    controller->showMultiplayer();
    finishSwitch();
    controller->back();
    finishSwitch();
    ASSERT_EQ(controller->getActiveScreen(), TorvandaController::kScreenHome);
  }

  template <typename Screen>
  std::shared_ptr<Screen> active() const {
    return std::dynamic_pointer_cast<Screen>(controller->active_screen());
  }

  // The middle of a view of the window, in the window's points.
  static Point middleOf(const View& view) {
    const Rect bounds = view.bounds();
    return view.convertPointToView({bounds.midX(), bounds.midY()}, nullptr);
  }

  // The alert of the container with the caption, if it is there.
  std::shared_ptr<TDAlert> alertCaptioned(const std::string& caption) const {
    if (!controller->alertsView()) return nullptr;
    for (const auto& view : controller->alertsView()->subviews()) {
      auto alert = std::dynamic_pointer_cast<TDAlert>(view);
      if (alert && alert->captionLabel() && alert->captionLabel()->text() == caption) return alert;
    }
    return nullptr;
  }

  // A tap at the point of the window, down and up.
  void tap(Point point) {
    window->touchBegan(1, point);
    window->touchEnded(1, point);
  }

  PlayerWorld world{loop};
  RecordingSettings settings{loop};
  std::shared_ptr<TorvandaController> controller;
  std::shared_ptr<Window> window;
};

// An alert of the container that records the back actions it gets.
class RecordingAlert : public View, public AlertBackTarget {
 public:
  void back() override { ++backs; }
  int backs = 0;
};

// A screen that answers the back action as told and counts it.
class BackHandlingScreen : public TDScreen {
 public:
  explicit BackHandlingScreen(bool handles) : handles_(handles) {}
  bool back() override {
    ++backs;
    return handles_;
  }
  int backs = 0;

 private:
  bool handles_;
};
