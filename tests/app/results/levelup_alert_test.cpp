// The level-up alert over the root controller on the hand-driven clock: the numbers' size by the new
// level, the timeline of its steps, the upgrade note, back before it has faded in, the caption on
// every device and the lowered music.
#include "app/results/levelup_alert.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/player/td_fleet.h"
#include "app/player/td_player.h"
#include "app/toolkit/td_zooming_button.h"
#include "common/sound/sound.h"
#include "tests/app/shell/root_controller_fixture.h"
#include "tests/support/scoped_device.h"
#include "ui/label.h"

namespace {

// Puts the alert on top of a running home screen and measures time from the moment it is shown.
// The tests move the clock themselves, so each check looks at one chosen instant of the
// animations.
class LevelupAlertTest : public RootControllerTest {
 protected:
  void SetUp() override {
    sound_init();
    reachHome();
    start = loop.now();
  }
  void TearDown() override { sound_destroy(); }

  std::shared_ptr<LevelupAlert> open(int before, int after) {
    auto alert = std::make_shared<LevelupAlert>(before, after, 2);
    controller->showAlert(alert, 0);
    // Taken again after the alert is shown, because the time set in SetUp is that of reaching the
    // home screen.
    start = loop.now();
    return alert;
  }
  // To `seconds` after the alert was shown.
  void at(double seconds) { loop.advance(start + seconds - loop.now()); }
  // Reads the value as animated at this moment, not the one the animation is heading for. The
  // matrix's first entry equals the scale only while the view is not rotated.
  static float scale_of(const View& view) { return view.presentation().transform.a; }

  double start = 0;
};

TEST_F(LevelupAlertTest, TheNumbersTakeTheirSizeFromTheNewLevel) {
  const float s = TorvandaController::iphone_scale();
  // The level reached decides the size of both numbers: from 9 to 10 even the single-digit 9 is
  // set at 70, while from 8 to 9 both are at 80.
  const struct {
    int before, after;
    float size;
  } rows[] = {{9, 10, 70}, {8, 9, 80}, {3, 12, 70}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.after);
    LevelupAlert alert(row.before, row.after, 0);
    EXPECT_FLOAT_EQ(alert.number()->levelBefore()->font().size, row.size * s);
    EXPECT_FLOAT_EQ(alert.number()->levelAfter()->font().size, row.size * s);
    EXPECT_EQ(alert.number()->levelBefore()->text(), std::to_string(row.before));
    EXPECT_EQ(alert.number()->levelAfter()->text(), std::to_string(row.after));
    // Unlike the font size, the kerning is not multiplied by the device scale.
    EXPECT_FLOAT_EQ(alert.number()->levelBefore()->kerning(), -8);
    EXPECT_TRUE(alert.number()->container()->clipsToBounds());
  }
}

TEST_F(LevelupAlertTest, TheStepsFollowTheirTimelineAndBackWaitsForTheFadeIn) {
  TDPlayer& player = TDPlayer::currentPlayer();
  ASSERT_TRUE(player.savePurchasedCarToGarage("T1C1", static_cast<int64_t>(world.now)));
  ASSERT_TRUE(player.activateCar("T1C1"));
  player.adjustFame(100000);
  // The upgrade note depends on this, so the car and the fame above are set up first, and the test
  // stops here if they are not enough.
  ASSERT_TRUE(player.areNewGroupsAvailableForCar(player.getActiveCar()));
  auto alert = open(4, 5);
  const LevelupNumber& badge = *alert->number();
  // Taken from the bounds, which a scale transform leaves alone, so the height serves as a unit
  // for the positions below even while the badge is zooming.
  const float h = badge.bounds().size.height;

  at(0.29);
  EXPECT_GT(alert->presentation().alpha, 0.5f);
  EXPECT_FALSE(alert->isDisplayed());
  // Called before the alert counts as displayed, so it must have no effect; the checks at 0.31 s
  // show the alert still there.
  alert->back();
  at(0.31);
  EXPECT_TRUE(alert->isDisplayed()) << "back before the fade-in changed nothing";
  EXPECT_FLOAT_EQ(alert->presentation().alpha, 1);
  // The zoom has only just begun at this point, so the scale is still close to its starting value
  // of 2.
  EXPECT_GT(scale_of(badge), 1.5f) << "the badge comes in from twice its size";

  at(0.61);
  EXPECT_FLOAT_EQ(badge.presentation().alpha, 1);
  EXPECT_NEAR(scale_of(badge), 1, 0.01);
  // A centre at 1.5 heights is one full height below the resting place at half a height. The
  // tolerance of 2 leaves room for the movement in the first hundredth of a second.
  EXPECT_NEAR(badge.levelAfter()->presentation().center.y, 1.5f * h, 2) << "the swap starts now";
  ASSERT_TRUE(alert->upgradesNote());
  EXPECT_EQ(alert->upgradesNote()->text(), "NEW UPGRADE OPTIONS AVAILABLE FOR YOUR CAR!");

  at(0.91);
  // The old number now rests half a height above the top edge, out of sight because the container
  // clips, and the new one has taken the middle.
  EXPECT_NEAR(badge.levelBefore()->presentation().center.y, -h / 2, 0.5f);
  EXPECT_NEAR(badge.levelAfter()->presentation().center.y, h / 2, 0.5f);
  EXPECT_FLOAT_EQ(alert->upgradesNote()->presentation().alpha, 1);
  EXPECT_FLOAT_EQ(alert->closeButton()->presentation().alpha, 1);
  at(1.2);
  // The new number swells to 1.3 times its size around 1.2 s and is back to normal by 1.5 s.
  EXPECT_NEAR(scale_of(*badge.levelAfter()), 1.3f, 0.02f);
  at(1.51);
  EXPECT_NEAR(scale_of(*badge.levelAfter()), 1, 0.001f);

  // The same call that was ignored during the fade-in now closes the alert, which has left its
  // parent view by 1.8 s.
  alert->back();
  at(1.8);
  EXPECT_EQ(alert->superview(), nullptr);
}

TEST_F(LevelupAlertTest, WithoutNewUpgradeGroupsThereIsNoNoteAndSuperStillComes) {
  TDPlayer& player = TDPlayer::currentPlayer();
  const std::string car = player.getActiveCar();
  const Json& groups = TDFleet::fleet().upgradeGroupsOnCar(car);
  // Buying all groups of the active car leaves nothing new to offer, which the assertion after the
  // loop confirms before the alert is opened.
  for (size_t group = 0; group < groups.size(); ++group)
    player.savePurchasedGroup(static_cast<int>(group), car);
  ASSERT_FALSE(player.areNewGroupsAvailableForCar(car));
  auto alert = open(1, 2);
  at(0.91);
  EXPECT_FALSE(alert->upgradesNote());
  EXPECT_FLOAT_EQ(alert->closeButton()->presentation().alpha, 1);
  // Closes through a real tap on the button, where the timeline test calls back() directly.
  tap(middleOf(*alert->closeButton()));
  at(1.3);
  EXPECT_EQ(alert->superview(), nullptr);
}

TEST_F(LevelupAlertTest, TheCaptionShowsOnEveryDeviceTabletsAroundTheBadge) {
  for (const char* model : {"iPhone8,1", "iPhone4,1", "iPad6,3", "AppleTV5,3"}) {
    SCOPED_TRACE(model);
    // Has to come before the scale, the height and the alert, since all three are worked out for
    // the device in force.
    ScopedDevice device(model);
    const float s = TorvandaController::iphone_scale();
    const float h = static_cast<float>(TorvandaController::h());
    // Built but not shown: the layout has to be complete once the constructor returns.
    LevelupAlert alert(1, 2, 0);
    ASSERT_TRUE(alert.captionLabel());
    EXPECT_EQ(alert.captionLabel()->text(), "LEVEL UP!");
    EXPECT_EQ(alert.captionLabel()->superview(), &alert);
    const Rect badge = alert.number()->frame();
    EXPECT_FLOAT_EQ(badge.size.width, 130 * s);
    // On tablets the caption and the button are placed from the badge's edges, 40 above and 80
    // below in scaled units. Elsewhere they keep to the screen: the caption 50 scaled units from
    // the top, the button 35 unscaled ones from the bottom. Positions are cut to whole numbers, so
    // the expected values are truncated as well.
    if (std::string(model).rfind("iPad", 0) == 0) {
      EXPECT_FLOAT_EQ(alert.captionLabel()->center().y,
                      std::trunc(badge.midY() - badge.size.height / 2 - 40 * s));
      EXPECT_FLOAT_EQ(alert.closeButton()->center().y,
                      std::trunc(badge.midY() + badge.size.height / 2 + 80 * s));
    } else {
      EXPECT_FLOAT_EQ(alert.captionLabel()->center().y, static_cast<float>(static_cast<int>(50 * s)));
      EXPECT_FLOAT_EQ(alert.closeButton()->center().y, std::trunc(h - 35));
    }
  }
}

TEST_F(LevelupAlertTest, ThePresenterLowersTheMusicForFourSeconds) {
  sound_set_music_volume(0.6f);
  controller->showLevelupAlertWithTokens(0, 0, 0, 9, 10, 1);
  // Checked with no time passed, so the drop from 0.6 to 0.15 has to be immediate.
  EXPECT_FLOAT_EQ(sound_bank.music_volume, 0.15f);
  loop.advance(3.9);
  EXPECT_FLOAT_EQ(sound_bank.music_volume, 0.15f);
  loop.advance(3);
  // By now 6.9 s have passed since the alert. The tolerance accepts a volume that ends up just
  // short of the original 0.6.
  EXPECT_NEAR(sound_bank.music_volume, 0.6f, 0.011f);
}

}  // namespace
