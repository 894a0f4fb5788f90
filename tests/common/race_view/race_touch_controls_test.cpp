/*
 * Checks the touch controls by numbers and recorded calls, without drawing. Tables cover the plain
 * functions first: which circle a point hits, how a split screen maps a touch, and the wheel's
 * angle. The button tests then drive one set of controls through touches beginning, moving and
 * ending, with hold steps between, and read the outcome from its flags, the fake host's call log
 * and two static counters. The device flags and the race state are globals, so the fixtures save
 * them and put them back.
 */
#include "common/race_view/race_touch_controls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "common/race/race_state.h"
#include "common/utils/device.h"
#include "tests/support/fake_race_host.h"
#include "tests/support/test_touch.h"

namespace {

TEST(ControlsHitCircle, NearestStrictlyInsideWinsAndTiesKeepTheEarlier) {
  // The first two circles overlap between x = -2 and x = 10, with x = 4 halfway between their
  // centres, so both the nearest and the tie rule can be seen there.
  const ControlCircle circles[] = {{0, 0, 10}, {8, 0, 10}, {100, 0, 5}};
  struct Case {
    float x, y;
    int32_t expected;
  };
  const Case cases[] = {
      {1, 0, 0},                     // nearer the first centre
      {7, 0, 1},                     // nearer the second
      {4, 0, 0},                     // equal distances: the earlier circle
      {105, 0, -1},                  // exactly on the edge misses
      {104.9f, 0, 2}, {50, 50, -1},  // nowhere
  };
  for (const Case& c : cases) {
    EXPECT_EQ(controls_hit_circle(circles, 3, c.x, c.y), c.expected) << c.x << ", " << c.y;
  }
}

// Lets a test change the global device flags, which are put back even when an assertion ends it
// early.
class ControlsDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = {isPhoneEarly, isPhoneMid, isPhoneLate, screen3x}; }
  void TearDown() override {
    isPhoneEarly = saved_[0];
    isPhoneMid = saved_[1];
    isPhoneLate = saved_[2];
    screen3x = saved_[3];
  }
  std::array<uint8_t, 4> saved_{};
};

TEST_F(ControlsDeviceTest, SplitsTakeTheirHalfTurnedByAQuarter) {
  isPhoneEarly = isPhoneMid = isPhoneLate = 0;
  struct Case {
    int32_t split;
    double x, y;
    bool taken;
    float mx, my;
  };
  // A 1024 x 768 screen: each half's HUD is 768 wide and 512 high.
  const Case cases[] = {
      {0, 700, 300, true, 700, 300}, {1, 512, 0, true, 0, 0},      {1, 512.5, 0, false, 0, 0},
      {1, 300, 200, true, 200, 212}, {2, 512, 0, false, 0, 0},     {2, 513, 300, true, 468, 1},
      {1, 0, 768, true, 768, 512},   {2, 1024, 0, true, 768, 512},
  };
  for (const Case& c : cases) {
    float x = -1, y = -1;
    ASSERT_EQ(controls_map_touch(c.split, 768, 512, c.x, c.y, &x, &y), c.taken) << c.split << " " << c.x;
    // For a touch that belongs to the other half only the refusal is checked, not what x and y
    // hold.
    if (!c.taken) continue;
    EXPECT_NEAR(x, c.mx, 1e-3f);
    EXPECT_NEAR(y, c.my, 1e-3f);
  }
}

TEST(ControlsWheel, AngleFollowsTheFingerAroundTheCentre) {
  struct Case {
    float x, y, expected;
  };
  // The angle is measured from straight up, positive to the right, and limited to 55 either way.
  // Below the centre the side decides: (101, 200) is almost 180 degrees round and gives 55, (99,
  // 200) gives -55. Only the last row lies within the limit and keeps its own value.
  const Case cases[] = {
      {100, 0, 0},                      // straight above (y down)
      {200, 100, 55},                   // right of the centre
      {0, 100, -55},                    // left
      {101, 200, 55},                   // below, leaning right
      {99, 200, -55},                   // below, leaning left
      {100 + 50, 100 - 86.60254f, 30},  // 30 degrees right of straight up
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(controls_wheel_angle(100, 100, c.x, c.y), c.expected, 1e-3f) << c.x << ", " << c.y;
  }
}

// Declared ahead because SetUp takes their addresses, while their bodies need the class's counters
// and so must follow it.
void fake_from_checkpoint(uint32_t slot);
void fake_whole_race();

// Controls of a prepared race with the HUD's pause and restart buttons as plain rectangles: pause at
// (0, 0), restart at (200, 0), both 100 wide.
class ControlsButtonsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_state_ = race_state.state_code;
    // Restart is only taken while the race runs, so the tests start from that state.
    race_state.state_code = RACE_RUNNING;
    controls_create(&controls_, 0, RaceHostRef(host_));
    ControlsHud hud;
    // Each button is a pair of nodes, here on the same rectangle, so a finger position means the
    // same whichever of the two is looked at.
    hud.pause[0] = hud_create_group_node(0, 0, 100, 100);
    hud.pause[1] = hud_create_group_node(0, 0, 100, 100);
    hud.restart[0] = hud_create_group_node(200, 0, 100, 100);
    hud.restart[1] = hud_create_group_node(200, 0, 100, 100);
    for (HudRef* node : {&hud.pause[0], &hud.pause[1], &hud.restart[0], &hud.restart[1]})
      hud_animate_node(node->get(), hud_identity_transform, 0);
    controls_attach_hud(&controls_, hud);
    // With the type unset the controls would ignore touches altogether.
    controls_.control_type = CONTROL_CLASSIC;
    // The restart actions are replaced by functions that only count, so no real race has to be
    // prepared.
    controls_.restarts = {fake_from_checkpoint, fake_whole_race};
    // Static, so the counts of the test before would otherwise carry over.
    checkpoint_restarts = whole_restarts = 0;
  }
  void TearDown() override {
    controls_destroy(&controls_);
    race_state.state_code = saved_state_;
  }

  void press(const RaceTouchRef& touch) { controls_touches_began(&controls_, {touch}); }
  void release(const RaceTouchRef& touch) { controls_touches_ended(&controls_, {touch}); }
  // One call stands for one step of the race with the finger still down, so the tests need no
  // clock.
  void hold_steps(int n) {
    for (int i = 0; i < n; ++i) controls_update_restart_hold(&controls_);
  }
  // Compares whole entries, arguments included, so "pause" does not count longer calls that merely
  // contain the word.
  int count(const std::string& name) const {
    return static_cast<int>(std::count(host_->calls.begin(), host_->calls.end(), name));
  }

  std::shared_ptr<FakeRaceHost> host_ = std::make_shared<FakeRaceHost>();
  RaceTouchControls controls_;
  int32_t saved_state_ = 0;
  RaceTouchRef restart_finger_ = std::make_shared<TestTouch>(250, 50);
  RaceTouchRef pause_finger_ = std::make_shared<TestTouch>(50, 50);

 public:
  // Static and public because the restart actions are plain function pointers, which cannot carry
  // the fixture with them.
  static int checkpoint_restarts, whole_restarts;
};
int ControlsButtonsTest::checkpoint_restarts = 0;
int ControlsButtonsTest::whole_restarts = 0;
void fake_from_checkpoint(uint32_t) { ++ControlsButtonsTest::checkpoint_restarts; }
void fake_whole_race() { ++ControlsButtonsTest::whole_restarts; }

TEST_F(ControlsButtonsTest, ATapGoesBackToTheLastCheckpoint) {
  press(restart_finger_);
  EXPECT_EQ(controls_.restart, 1);
  // The press alone shows nothing; the progress appears with the first held step.
  EXPECT_EQ(count("showRestartProgress"), 0);
  hold_steps(1);
  EXPECT_EQ(count("showRestartProgress"), 1);
  release(restart_finger_);
  EXPECT_EQ(checkpoint_restarts, 1);
  EXPECT_EQ(controls_.hold_counter, 0);
  EXPECT_EQ(count("hideRestartProgressDelayed(1)"), 1);
}

TEST_F(ControlsButtonsTest, FortyFourHeldStepsStillRestartFromTheCheckpoint) {
  // Under this rule a full hold restarts the whole race, so a checkpoint restart here proves that
  // 44 steps still count as a tap.
  host_->restart_rule = 1;
  press(restart_finger_);
  hold_steps(44);
  EXPECT_EQ(count("raceRestarted"), 0);
  release(restart_finger_);
  EXPECT_EQ(checkpoint_restarts, 1);
  EXPECT_EQ(whole_restarts, 0);
}

TEST_F(ControlsButtonsTest, TheFortyFifthHeldStepAsksTheRestartRule) {
  struct Case {
    int32_t rule;
    bool button_x;
    int checkpoint, whole, forbidden;
  };
  const Case cases[] = {
      {2, false, 1, 0, 0},  // back to the checkpoint
      {1, false, 0, 1, 0},  // back to the start
      {1, true, 1, 0, 0},   // back to the start, the controller's X held
      {3, false, 0, 0, 1},  // forbidden: asks for confirmation
  };
  for (const Case& c : cases) {
    // The cases share one fixture, so the log and the counters start again for each.
    host_->calls.clear();
    checkpoint_restarts = whole_restarts = 0;
    host_->restart_rule = c.rule;
    host_->button_x = c.button_x;
    press(restart_finger_);
    // The finger is still down at this point: the restart comes from the 45th step itself, not
    // from the release.
    hold_steps(45);
    EXPECT_EQ(count("raceRestarted"), 1) << "rule " << c.rule;
    EXPECT_EQ(count("updateRestartProgress(1.000000)"), 2) << "rule " << c.rule;  // the 45th and the close
    EXPECT_EQ(checkpoint_restarts, c.checkpoint) << "rule " << c.rule;
    EXPECT_EQ(whole_restarts, c.whole) << "rule " << c.rule;
    EXPECT_EQ(count("confirmRestartForbidden"), c.forbidden) << "rule " << c.rule;
    // Cleared with the finger still on the button, which keeps the release below from counting as
    // a tap.
    EXPECT_EQ(controls_.restart, 0);
    EXPECT_EQ(controls_.hold_counter, 0);
    release(restart_finger_);
    EXPECT_EQ(checkpoint_restarts, c.checkpoint) << "the release after a hold does nothing more";
  }
}

TEST_F(ControlsButtonsTest, WithRestartsForbiddenAReleaseDoesNothing) {
  host_->restart_rule = 3;
  press(restart_finger_);
  // Well short of 45 steps, so this is the tap's path: the rule must block that too, not just the
  // full hold.
  hold_steps(10);
  release(restart_finger_);
  EXPECT_EQ(checkpoint_restarts, 0);
  EXPECT_EQ(whole_restarts, 0);
}

TEST_F(ControlsButtonsTest, SlidingOffRestartHidesTheProgressAndRestartsNothing) {
  press(restart_finger_);
  hold_steps(5);
  // The finger object is changed in place. The moved call takes no touches, so the controls must
  // read the new position from the ones they already track.
  static_cast<TestTouch*>(restart_finger_.get())->move_to(500, 500);
  controls_touches_moved(&controls_);
  EXPECT_EQ(controls_.hold_counter, 0);
  EXPECT_EQ(count("hideRestartProgressDelayed(0)"), 1);
  release(restart_finger_);
  EXPECT_EQ(checkpoint_restarts, 0);
}

TEST_F(ControlsButtonsTest, PauseActsOnReleaseOnTheButtonOnly) {
  press(pause_finger_);
  EXPECT_EQ(controls_.pause, 1);
  EXPECT_EQ(count("pause"), 0);
  release(pause_finger_);
  EXPECT_EQ(count("pause"), 1);

  // The log is not cleared, so a count that stays at 1 shows the second press added nothing.
  press(pause_finger_);
  static_cast<TestTouch*>(pause_finger_.get())->move_to(500, 500);
  controls_touches_moved(&controls_);
  release(pause_finger_);
  EXPECT_EQ(count("pause"), 1);
}

TEST_F(ControlsButtonsTest, PauseAfterTheFinishAndRestartOutsideTheRaceAreIgnored) {
  for (int32_t state : {RACE_COUNTDOWN, RACE_FINISHED}) {
    race_state.state_code = state;
    press(restart_finger_);
    EXPECT_EQ(controls_.restart, 0) << "state " << state;
    // More than the 45 steps of a full hold, so neither the tap nor the hold can restart outside
    // the race.
    hold_steps(50);
    release(restart_finger_);
    EXPECT_EQ(checkpoint_restarts + whole_restarts, 0) << "state " << state;
    EXPECT_EQ(count("raceRestarted"), 0);
  }
  race_state.state_code = RACE_FINISHED;
  press(pause_finger_);
  release(pause_finger_);
  EXPECT_EQ(count("pause"), 0);
}

TEST_F(ControlsButtonsTest, UnsetControlTypeIgnoresTouches) {
  controls_.control_type = CONTROL_UNSET;
  press(restart_finger_);
  // The finger is not even recorded, so nothing is left over to act on later.
  EXPECT_TRUE(controls_.touches.empty());
  EXPECT_EQ(controls_.restart, 0);
}

TEST_F(ControlsButtonsTest, AFingerIsTrackedOnceAndTheLastTakesTheRemovedPlace) {
  // All three lie away from the pause and restart buttons, so only the tracking is exercised.
  RaceTouchRef a = std::make_shared<TestTouch>(900, 700), b = std::make_shared<TestTouch>(901, 700),
               c = std::make_shared<TestTouch>(902, 700);
  controls_touches_began(&controls_, {a, b, a});
  controls_touches_began(&controls_, {c});
  ASSERT_EQ(controls_.touches.size(), 3u);
  // Removal moves the last finger into the gap: a, b, c becomes c, b. The list therefore does not
  // keep the order of the presses.
  release(a);
  ASSERT_EQ(controls_.touches.size(), 2u);
  EXPECT_EQ(controls_.touches[0], c);
  EXPECT_EQ(controls_.touches[1], b);
}

}  // namespace
