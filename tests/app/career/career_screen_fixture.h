#pragma once

#include <memory>
#include <string>

#include "app/career/career_screen.h"
#include "app/career/career_screen_cell.h"
#include "app/career/career_screen_season_cell.h"
#include "app/shell/app_shell.h"
#include "tests/app/shell/root_controller_fixture.h"
#include "tests/support/scoped_device.h"

// A phone, set before the root controller takes the screen's metrics.
struct CareerPhone {
  ScopedDevice device{"iPhone8,1"};
};

// A career screen of its own over the bundle's career, in the root controller's window at home, its
// requests going to the world's shell fake on the hand-driven clock.
class CareerScreenTest : private CareerPhone, public RootControllerTest {
 public:
  // A faded reload: out, reload, in.
  static constexpr double kReload = 0.61;

 protected:
  void SetUp() override {
    reachHome();
    AppShell::setSharedInstance(world.shell);
  }
  void TearDown() override {
    if (screen) screen->removeFromSuperview();
    screen.reset();
  }

  CareerScreen& makeScreen() {
    screen = std::make_shared<CareerScreen>(controller->screen_view()->bounds(), settings, world.center);
    controller->screen_view()->addSubview(screen);
    return *screen;
  }
  FakeAppShell& shell() { return *world.shell; }

  template <typename Cell>
  std::shared_ptr<Cell> cellAt(int item) {
    screen->colView()->layoutIfNeeded();
    return std::dynamic_pointer_cast<Cell>(screen->colView()->cellForItemAtIndexPath({0, item}));
  }
  // A tap in the middle of the item's card (the item scrolled into view first).
  void tapItem(int item) {
    screen->colView()->scrollToItemAtIndexPath({0, item}, ListScrollPosition::Center, false);
    screen->colView()->layoutIfNeeded();
    std::shared_ptr<ListCell> cell = screen->colView()->cellForItemAtIndexPath({0, item});
    ASSERT_TRUE(cell) << "item " << item << " has no cell";
    tap(middleOf(*cell));
  }
  // The item shown in the middle of the list.
  int centredItem() {
    screen->colView()->layoutIfNeeded();
    const Rect bounds = screen->colView()->bounds();
    auto path = screen->colView()->indexPathForItemAtPoint({bounds.midX(), bounds.midY()});
    return path ? path->item : -1;
  }

  std::shared_ptr<CareerScreen> screen;
};
