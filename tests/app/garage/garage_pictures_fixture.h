#pragma once

// The garage under the root controller over the bundle's fleet, drawn with GL on the device of the
// test's parameter, with the welcome funds taken and cash to spend.
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "app/garage/garage_view_controller.h"
#include "app/player/td_fleet.h"
#include "app/player/td_player.h"
#include "app/shell/torvanda_controller.h"
#include "common/utils/device.h"
#include "tests/support/device_pictures_test.h"
#include "tests/support/game_resources_fixture.h"
#include "tests/support/picture_ink.h"
#include "ui/window.h"

namespace garage_pictures {

class GaragePicturesTest : public DevicePicturesTest {
 protected:
  void SetUp() override {
    DevicePicturesTest::SetUp();
    test_load_game_resources();
    TDFleet::installFleetForTesting();
    TDPlayer& player = TDPlayer::currentPlayer();
    player.saveCareerMilestone("gotFunds");
    player.adjustCash(50000);
    controller = TorvandaController::create(world.shellServices(settings));
    window = std::make_shared<Window>(rect_make(0, 0, w(), h()));
    window->setRootViewController(controller);
    loop.advance(2.5 + 0.6 + 0.1);  // the splash and the switch to home
  }
  void TearDown() override {
    garage.reset();
    window.reset();
    controller.reset();
    loop.advance(0.0);
    DevicePicturesTest::TearDown();
    TDFleet::resetFleetForTesting();
    test_release_game_resources();
  }

  void open() {
    controller->showGarageWithOptions({{"race_options", {{"race_type", 8}}}});
    // The switch, the labels' fades and the panel's slide.
    loop.advance(0.61 + 0.5 + 0.31);
    garage = std::dynamic_pointer_cast<GarageViewController>(controller->garage());
    ASSERT_TRUE(garage);
  }
  void showNext() {
    garage->nextCar();
    loop.advance(0.5 + 0.31);
  }
  // The picture of the whole screen, kept under the name (a notch phone's marked so).
  std::shared_ptr<UIImage> shot(const std::string& name) {
    return draw(*controller->view(), hasNotch ? name + "_notch" : name);
  }
  Rect of(const View& view) const { return pixels_of(view, *controller->view()); }

  std::shared_ptr<TorvandaController> controller;
  std::shared_ptr<Window> window;
  std::shared_ptr<GarageViewController> garage;
};

}  // namespace garage_pictures
