/*
 * Drives the shared GameControllers object with virtual pads. A test changes a pad, pump() passes
 * the resulting SDL events to handleEvent, and only after that do the controller's readings and
 * the notifications noted in posted reflect the change. As the object is shared by the whole
 * process, the fixture starts and stops it around each test.
 */
#include "platform/services/game_controllers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/notification_center.h"
#include "platform/services/virtual_gamepad.h"

namespace {

class GameControllersTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(controllers.start());
    // Observing begins after the start, so posted holds only what is announced from here on.
    auto note = [this](const Notification& n) { posted.push_back(n.name); };
    NotificationCenter& center = NotificationCenter::defaultCenter();
    center.addObserver(owner, kGameControllerDidConnect, nullptr, note);
    center.addObserver(owner, kGameControllerDidDisconnect, nullptr, note);
  }
  void TearDown() override { controllers.stop(); }
  void pump() {
    pump_sdl_events([this](const SDL_Event& event) { controllers.handleEvent(event); });
  }

  GameControllers& controllers = GameControllers::shared();
  std::shared_ptr<int> owner = std::make_shared<int>();
  std::vector<std::string> posted;
};

TEST_F(GameControllersTest, AControllerPluggedInWhileRunningIsOpenedAndReadUntilUnplugged) {
  pump();
  EXPECT_EQ(controllers.active(), nullptr);
  VirtualGamepad pad;
  ASSERT_TRUE(pad.attached());
  pump();
  ASSERT_EQ(controllers.controllers().size(), 1u);
  // Kept across the next pump, since the object is updated in place; it is not used again once the
  // pad is detached.
  const GameController* active = controllers.active();
  EXPECT_TRUE(active->hasExtendedProfile());
  EXPECT_EQ(posted, std::vector<std::string>{kGameControllerDidConnect});

  pad.setAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
  pad.setAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 16384);
  // The negative side has one step more than the positive. Dividing by 32767 would give about
  // -1.00003 and fail the check below, so the reading has to end at exactly -1. The left trigger's
  // 16384 comes to about 0.5.
  pad.setAxis(SDL_CONTROLLER_AXIS_LEFTX, -32768);
  pad.setButton(SDL_CONTROLLER_BUTTON_A, true);
  pad.setButton(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
  pump();
  EXPECT_FLOAT_EQ(active->rightTrigger(), 1.0f);
  EXPECT_NEAR(active->leftTrigger(), 0.5f, 0.001f);
  EXPECT_FLOAT_EQ(active->leftThumbstickX(), -1.0f);
  EXPECT_TRUE(active->buttonA());
  EXPECT_FALSE(active->buttonX());
  EXPECT_TRUE(active->dpadRight());
  EXPECT_FALSE(active->dpadLeft());

  pad.detach();
  pump();
  EXPECT_EQ(controllers.active(), nullptr);
  EXPECT_EQ(posted.back(), kGameControllerDidDisconnect);
}

TEST_F(GameControllersTest, APadWithoutTriggersAndSticksGivesOnlyItsButtons) {
  VirtualGamepad pad(false);
  pump();
  ASSERT_NE(controllers.active(), nullptr);
  pad.setButton(SDL_CONTROLLER_BUTTON_X, true);
  pump();
  EXPECT_FALSE(controllers.active()->hasExtendedProfile());
  // Axes the pad lacks read as zero, so callers need not check the profile first.
  EXPECT_EQ(controllers.active()->rightTrigger(), 0.0f);
  EXPECT_EQ(controllers.active()->leftThumbstickX(), 0.0f);
  EXPECT_TRUE(controllers.active()->buttonX());
}

TEST_F(GameControllersTest, TwoControllersComeInOrderAndTheSecondTakesOverWhenTheFirstGoes) {
  VirtualGamepad first;
  pump();
  // The pads differ in kind so that hasExtendedProfile() tells which one is active. Pumping
  // between them settles the order in which they connect.
  VirtualGamepad second(false);
  pump();
  ASSERT_EQ(controllers.controllers().size(), 2u);
  EXPECT_TRUE(controllers.active()->hasExtendedProfile());
  first.detach();
  pump();
  ASSERT_EQ(controllers.controllers().size(), 1u);
  EXPECT_FALSE(controllers.active()->hasExtendedProfile());
}

}  // namespace
